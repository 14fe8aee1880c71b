/*
 * Per-thread state decides what RefuseChange() does: inside a ReadOnlyScope it notes the refusal
 * and throws, otherwise it runs the start function of the innermost hook. Scopes and hooks
 * remember the state around them and bring it back when destroyed, so nested ones must end in
 * reverse order.
 */
#include "standin/model/ChangeScope.h"

#include <utility>

namespace standin::model {

namespace {

thread_local bool t_readOnly = false;
thread_local bool t_changeRefused = false;
thread_local FirstChangeHook* t_firstChange = nullptr;

}  // namespace

ReadOnlyScope::ReadOnlyScope() : m_outer(t_readOnly), m_outerRefused(t_changeRefused)
{
    t_readOnly = true;
    t_changeRefused = false;
}

ReadOnlyScope::~ReadOnlyScope()
{
    t_readOnly = m_outer;
    // A refusal in a nested scope also counts for the scope around it.
    t_changeRefused = m_outerRefused || t_changeRefused;
}

void ReadOnlyScope::RefuseChange()
{
    if (!t_readOnly) {
        // The function is taken out of the hook before it is called, so a change made by start
        // itself can't run it a second time.
        if (t_firstChange && t_firstChange->m_start) std::exchange(t_firstChange->m_start, nullptr)();
        return;
    }
    t_changeRefused = true;
    throw ChangeNeeded{};
}

bool ReadOnlyScope::changeRefused() const
{
    return t_changeRefused;
}

}  // namespace standin::model

namespace standin::model {

FirstChangeHook::FirstChangeHook(std::function<void()> start) : m_start(std::move(start)), m_outer(t_firstChange)
{
    t_firstChange = this;
}

FirstChangeHook::~FirstChangeHook()
{
    t_firstChange = m_outer;
}

}  // namespace standin::model
