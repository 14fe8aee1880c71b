/*
 * Asks which kinds of files to take (invoice, attachments, voucher) and accepts only when at least
 * one is ticked. The constructor builds the widgets, while the first showing applies the caption,
 * the button text and the voucher setting, so texts assigned after construction still count.
 * HasChoice copies the boxes into the result members for both the click and the button handler.
 */
#include "export/CDlgBillManagePrint.h"

#include "export/ChoiceMessageLine.h"
#include "foundation/CGlobalConfig.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

CDlgBillManagePrint::CDlgBillManagePrint(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("选择界面"));
    auto* group = new QGroupBox(QStringLiteral("选择信息"), this);
    auto* boxes = new QHBoxLayout(group);
    m_checkInvoice = new QCheckBox(QStringLiteral("发票"), group);
    m_checkAnnex = new QCheckBox(QStringLiteral("附件"), group);
    m_checkVoucher = new QCheckBox(QStringLiteral("凭证"), group);
    for (QCheckBox* box : {m_checkInvoice, m_checkAnnex, m_checkVoucher}) {
        boxes->addWidget(box);
        // One slot serves all three boxes, as HasChoice reads them all anyway.
        connect(box, &QCheckBox::clicked, this, &CDlgBillManagePrint::OnBnClickedChoice);
    }
    m_staticMessage = new ChoiceMessageLine(this);
    m_buttonAction = new QPushButton(m_strButtonText, this);
    m_buttonAction->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取  消"), this);
    connect(m_buttonAction, &QPushButton::clicked, this, &CDlgBillManagePrint::OnBnClickedAction);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_buttonAction);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(m_staticMessage);
    layout->addLayout(buttons);
}

void CDlgBillManagePrint::showEvent(QShowEvent* event)
{
    // Done once, so a dialog shown again keeps the ticks it had.
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

void CDlgBillManagePrint::OnInitDialog()
{
    m_initialised = true;
    m_checkInvoice->setChecked(true);
    m_buttonAction->setText(m_strButtonText);
    setWindowTitle(m_strCaption);
    // Hiding does not untick: HasChoice still reads this box, which starts out unticked.
    m_checkVoucher->setVisible(theConfig.m_InvoiceSetups.returnVoucher == 1);
    m_staticMessage->hide();
}

bool CDlgBillManagePrint::HasChoice()
{
    // All three are stored before the test, so a ticked first box does not leave the others out of
    // date.
    m_bInvoice = m_checkInvoice->isChecked();
    m_bAnnex = m_checkAnnex->isChecked();
    m_bVoucher = m_checkVoucher->isChecked();
    return m_bInvoice || m_bAnnex || m_bVoucher;
}

void CDlgBillManagePrint::OnBnClickedChoice()
{
    if (HasChoice()) m_staticMessage->hide();
}

void CDlgBillManagePrint::OnBnClickedAction()
{
    // Reads the boxes afresh, so the preset 发票 tick is stored even if no box was clicked.
    if (HasChoice()) {
        accept();
        return;
    }
    m_staticMessage->ShowNothingChosen();
}

QLabel* CDlgBillManagePrint::MessageLine() const
{
    return m_staticMessage;
}
