#pragma once
// Answers the next modal dialog of a class once it is shown: the action gets the dialog and
// decides how it ends (tick boxes, then accept or reject).

#include "export/CDlgBillManageModifySelect.h"

#include <QApplication>
#include <QCheckBox>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

template <class Dialog>
void AnswerNextModal(std::function<void(Dialog&)> action)
{
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        action(*dialog);
    });
    poll->start();
}

// Ticks the voucher (when offered) and the given attachments (counted from 0; all of them
// without a list) in the next "选择应用项", and confirms.
inline void ChooseFiles(bool voucher, std::optional<std::vector<int>> attachments = std::nullopt)
{
    AnswerNextModal<CDlgBillManageModifySelect>([voucher, attachments](CDlgBillManageModifySelect& choice) {
        if (voucher && choice.VoucherBox()) choice.VoucherBox()->setChecked(true);
        for (size_t i = 0; i < choice.AnnexBoxes().size(); ++i)
            if (!attachments || std::find(attachments->begin(), attachments->end(), int(i)) != attachments->end())
                choice.AnnexBoxes()[i]->setChecked(true);
        choice.OnBnClickedOk();
    });
}
