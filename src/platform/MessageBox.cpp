/*
 * Passes each message to the presenter installed at that moment, or without one logs it and picks
 * the default answer. The presenter sits in one slot guarded by a mutex.
 */
#include "platform/MessageBox.h"

#include <QDebug>
#include <mutex>

namespace platform {
namespace {
std::mutex g_presenterMutex;
MessagePresenter& presenterSlot()
{
    static MessagePresenter presenter;
    return presenter;
}
}  // namespace

int DefaultAnswer(unsigned flags)
{
    // The mask drops the icon bits: MsgYesNo | MsgIconWarning is 0x34, which leaves 0x4 and so
    // AnswerNo.
    switch (flags & MsgButtonMask) {
    case MsgYesNo: return AnswerNo;
    case MsgOkCancel:
    case MsgYesNoCancel: return AnswerCancel;
    default: return AnswerOk;
    }
}

int ShowMessage(const QString& text, unsigned flags, const QString& caption)
{
    MessagePresenter presenter;
    {
        std::lock_guard lock(g_presenterMutex);
        presenter = presenterSlot();
    }
    // Called on a copy after the lock is released, so a presenter that blocks or installs another
    // doesn't hold up the mutex.
    if (presenter)
        return presenter(MessageRequest{text, caption, flags});
    qWarning().noquote() << caption << ":" << text;
    return DefaultAnswer(flags);
}

MessagePresenter SetMessagePresenter(MessagePresenter presenter)
{
    std::lock_guard lock(g_presenterMutex);
    std::swap(presenterSlot(), presenter);
    return presenter;
}

}  // namespace platform
