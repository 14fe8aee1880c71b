#include "standin/ChangeUndo.h"

namespace standin {

ChangeUndo::ChangeUndo(ServiceContext& context)
    : m_context(context), m_before(context.model.read([](const model::ModelData& data) { return data; }))
{
    m_context.files.startUndo();
}

ChangeUndo::~ChangeUndo()
{
    m_context.files.stopUndo();
}

void ChangeUndo::undo()
{
    m_context.model.write([this](model::ModelData& data) {
        model::Sessions now = std::move(data.sessions);
        data = m_before;
        data.sessions = std::move(now);
    });
    m_context.files.undo();
}

}  // namespace standin
