#include "standin/model/ChangeScope.h"

namespace standin::model {

namespace {

thread_local bool t_readOnly = false;
thread_local bool t_changeRefused = false;

}  // namespace

ReadOnlyScope::ReadOnlyScope() : m_outer(t_readOnly), m_outerRefused(t_changeRefused)
{
    t_readOnly = true;
    t_changeRefused = false;
}

ReadOnlyScope::~ReadOnlyScope()
{
    t_readOnly = m_outer;
    t_changeRefused = m_outerRefused || t_changeRefused;
}

void ReadOnlyScope::RefuseChange()
{
    if (!t_readOnly) return;
    t_changeRefused = true;
    throw ChangeNeeded{};
}

bool ReadOnlyScope::changeRefused() const
{
    return t_changeRefused;
}

}  // namespace standin::model
