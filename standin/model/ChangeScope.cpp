#include "standin/model/ChangeScope.h"

namespace standin::model {

namespace {

thread_local bool t_readOnly = false;

}  // namespace

ReadOnlyScope::ReadOnlyScope() : m_outer(t_readOnly)
{
    t_readOnly = true;
}

ReadOnlyScope::~ReadOnlyScope()
{
    t_readOnly = m_outer;
}

void ReadOnlyScope::RefuseChange()
{
    if (t_readOnly) throw ChangeNeeded{};
}

}  // namespace standin::model
