/*
 * Has the model and the file store note changes while it lives, so a failed change can be put
 * back.
 */
#include "standin/ChangeUndo.h"

namespace standin {

ChangeUndo::ChangeUndo(ServiceContext& context) : m_context(context)
{
    m_context.model.startUndo();
    m_context.files.startUndo();
}

ChangeUndo::~ChangeUndo()
{
    m_context.model.stopUndo();
    m_context.files.stopUndo();
}

void ChangeUndo::undo()
{
    m_context.model.undo();
    m_context.files.undo();
}

}  // namespace standin
