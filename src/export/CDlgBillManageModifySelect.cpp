/*
 * Lets the user tick which files of one invoice to take, and stays open on 确定 until at least one
 * is ticked. The boxes are made at the first showing rather than in the constructor, because they
 * depend on m_invoice, which has to be set in between. Each click and 确定 run NoChoice, which
 * copies the boxes into the members that GetSelection hands out.
 */
#include "export/CDlgBillManageModifySelect.h"

#include "export/ChoiceMessageLine.h"
#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

CDlgBillManageModifySelect::CDlgBillManageModifySelect(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("选择应用项"));
    setFont(QFont(QStringLiteral("宋体"), 9));
    // Left empty here to hold the place above the buttons; CreateChoiceBoxes fills it.
    m_boxLayout = new QVBoxLayout;
    m_buttonOk = new QPushButton(QStringLiteral("确定"), this);
    m_buttonOk->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    m_staticMessage = new ChoiceMessageLine(this);
    connect(m_buttonOk, &QPushButton::clicked, this, &CDlgBillManageModifySelect::OnBnClickedOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_staticMessage, 1);
    buttons->addWidget(m_buttonOk);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 10, 20, 20);
    layout->addLayout(m_boxLayout);
    layout->addSpacing(20);
    layout->addLayout(buttons);
}

void CDlgBillManageModifySelect::showEvent(QShowEvent* event)
{
    // A dialog can be shown more than once; the flag prevents a second set of boxes. A change to
    // m_invoice after the first showing has no effect on them.
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

void CDlgBillManageModifySelect::OnInitDialog()
{
    m_initialised = true;
    m_staticMessage->hide();
    CreateChoiceBoxes();
    // The boxes were added after construction, so the size is worked out again.
    adjustSize();
}

QCheckBox* CDlgBillManageModifySelect::AddChoiceBox(const QString& text, bool ticked)
{
    auto* box = new QCheckBox(text, this);
    box->setChecked(ticked);
    connect(box, &QCheckBox::clicked, this, &CDlgBillManageModifySelect::OnChoiceClicked);
    m_boxLayout->addWidget(box);
    return box;
}

void CDlgBillManageModifySelect::CreateChoiceBoxes()
{
    m_pInvoiceCheck = AddChoiceBox(QStringLiteral("发票"), true);
    // Otherwise m_pVoucherCheck stays null, which NoChoice reads as not ticked.
    if (!m_invoice.voucherPath.isEmpty() && theConfig.m_InvoiceSetups.returnVoucher == 1)
        m_pVoucherCheck = AddChoiceBox(QStringLiteral("查验凭证"), false);
    // An empty id list is handled apart, so it gives no attachment box whatever SplitString makes
    // of an empty text.
    const std::vector<QString> ids = m_invoice.annexid.isEmpty()
                                         ? std::vector<QString>{}
                                         : theCommonTool.SplitString(QStringLiteral(","), m_invoice.annexid);
    // Ids "a,b" give 附件1 and 附件2; box i belongs to id i, and GetSelection relies on that order.
    for (size_t i = 0; i < ids.size(); ++i)
        m_vecAnnexChecks.push_back(AddChoiceBox(QStringLiteral("附件%1").arg(i + 1), false));
}

bool CDlgBillManageModifySelect::NoChoice()
{
    m_bInvoice = m_pInvoiceCheck && m_pInvoiceCheck->isChecked();
    m_bVoucher = m_pVoucherCheck && m_pVoucherCheck->isChecked();
    // Rebuilt at each call, or the entries of earlier clicks would pile up. With the second of
    // three attachments ticked it holds false, true, false.
    m_vecAnnex.clear();
    for (const QCheckBox* box : m_vecAnnexChecks) m_vecAnnex.push_back(box->isChecked());
    return !m_bInvoice && !m_bVoucher && std::find(m_vecAnnex.begin(), m_vecAnnex.end(), true) == m_vecAnnex.end();
}

void CDlgBillManageModifySelect::OnChoiceClicked()
{
    if (!NoChoice()) m_staticMessage->hide();
}

void CDlgBillManageModifySelect::OnBnClickedOk()
{
    // Read again here: a user who accepts the preset 发票 without clicking a box has not yet run
    // NoChoice.
    if (NoChoice()) {
        m_staticMessage->ShowNothingChosen();
        return;
    }
    accept();
}

void CDlgBillManageModifySelect::GetSelection(bool* invoice, bool* voucher, std::vector<bool>* attachments) const
{
    *invoice = m_bInvoice;
    *voucher = m_bVoucher;
    attachments->clear();
    *attachments = m_vecAnnex;
}

QLabel* CDlgBillManageModifySelect::MessageLine() const
{
    return m_staticMessage;
}
