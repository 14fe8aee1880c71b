#pragma once
// Answers the next print choice of a bill (CDlgReimbursePrint) once it is shown: the count of
// rows it lists is kept, then the answer runs on the dialog.

#include "reimburse/CDlgReimbursePrint.h"

#include <QApplication>
#include <QTimer>

#include <functional>

namespace reimbtest {

inline void AnswerPrintChoice(int* listed, std::function<void(CDlgReimbursePrint&)> answer)
{
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [=] {
        auto* choice = qobject_cast<CDlgReimbursePrint*>(QApplication::activeModalWidget());
        if (!choice || !choice->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        *listed = int(choice->Records().size());
        answer(*choice);
    });
    poll->start();
}

}  // namespace reimbtest
