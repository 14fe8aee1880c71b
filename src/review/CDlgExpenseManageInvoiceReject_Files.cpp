#include "review/CDlgExpenseManageInvoiceReject.h"

#include "review/ReviewInvoiceFiles.h"
#include "uikit/CGdipButton.h"
#include "uikit/KeyboardReturn.h"

#include <QLineEdit>
#include <QPointer>

// 另存为 and 打印 of the shown invoice's files; attachments only in the browse review.

void CDlgExpenseManageInvoiceReject::OnBnClickedSaveAs()
{
    KeepKeyboardAcross([this] { ReviewInvoiceFiles(this).OnSaveAs(m_invoice, m_nReviewMode); });
}

void CDlgExpenseManageInvoiceReject::OnBnClickedPrint()
{
    KeepKeyboardAcross([this] { ReviewInvoiceFiles(this).OnPrint(m_invoice, m_nReviewMode); });
}

void CDlgExpenseManageInvoiceReject::KeepKeyboardAcross(const std::function<void()>& command)
{
    // The choice, folder and printer dialogs are modal: when they close the desktop may leave no
    // window with the keyboard, and the window disabled while the files come drops its focused
    // control. Without both back, Esc, Enter and PgDn would reach nothing until a click.
    const QPointer<QWidget> focused = focusWidget();
    bool mayActivate = false;
    {
        const ActivationWatch watch(this);
        command();
        mayActivate = watch.ProgramHoldsActivation();
    }
    if (!isVisible()) return;
    QWidget* target = focused && focused->isVisible() && focused->isEnabled() ? focused.data() : Button(Pass);
    if (!target->isEnabled()) target = m_reason;
    KeyboardReturn::GiveTo(target, mayActivate);
}
