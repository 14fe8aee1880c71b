#pragma once
// What the service's state was when a change began, so a change whose handler fails leaves the
// state as it was: the model's data (sessions included), and every stored file the change puts,
// replaces or removes. Lives while the change holds the context's change lock alone.

#include "standin/ServiceContext.h"

namespace standin {

class ChangeUndo {
public:
    explicit ChangeUndo(ServiceContext& context);
    ~ChangeUndo();
    ChangeUndo(const ChangeUndo&) = delete;
    ChangeUndo& operator=(const ChangeUndo&) = delete;

    // Puts the model and the files back as they were when this object was made.
    void undo();

private:
    ServiceContext& m_context;
    model::ModelData m_before;
};

}  // namespace standin
