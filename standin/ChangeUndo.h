#pragma once
// What the service's state was when a change began, so a change whose handler fails leaves the
// state as it was: the model's business data, and every stored file the change puts, replaces or
// removes. The sessions are not put back: sign-ins and sign-outs change them beside a change
// (without a data folder they run while a change holds the context's change lock), so a sign-in
// made meanwhile stays; so does a session the failed change itself opened or ended. Lives while
// the change holds the change lock alone. It notes only what the change touches of the tables that
// grow (see ServiceModel::startUndo), so a change costs the same however much the service holds.

#include "standin/ServiceContext.h"

namespace standin {

class ChangeUndo {
public:
    explicit ChangeUndo(ServiceContext& context);
    ~ChangeUndo();
    ChangeUndo(const ChangeUndo&) = delete;
    ChangeUndo& operator=(const ChangeUndo&) = delete;

    // Puts the model's business data and the files back as they were when this object was made;
    // the sessions stay as they are now.
    void undo();

private:
    ServiceContext& m_context;
};

}  // namespace standin
