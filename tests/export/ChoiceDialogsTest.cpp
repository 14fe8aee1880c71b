/*
 * Drives the print and file choice dialogs without a user: a test sets the invoice setups and the
 * dialog's inputs, shows it, clicks its boxes and buttons, then reads back the result code and the
 * choices. The inputs go in before show(), because visibility and the boxes on offer are checked
 * right after it. The tests share the global theConfig, so the fixture puts its invoice setups
 * back afterwards.
 */
#include "export/CDlgBillManageModifySelect.h"
#include "export/CDlgBillManagePrint.h"
#include "foundation/CGlobalConfig.h"
#include "support/TextFit.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// theConfig outlives a test; without the saved copy, a returnVoucher set here would decide whether
// a later test finds a voucher box.
class ChoiceDialogs : public ::testing::Test {
protected:
    void SetUp() override { saved = theConfig.m_InvoiceSetups; }
    void TearDown() override { theConfig.m_InvoiceSetups = saved; }
    InvoiceSetups saved;
};

TEST_F(ChoiceDialogs, PrintChoiceTakesCaptionButtonAndVoucherSwitch)
{
    const struct {
        const char* caption;
        const char* button;
        int returnVoucher;
    } uses[] = {
        {"打印选择项界面", "打  印", 1},
        {"图片选择项界面", "导  出", 0},
        {"PDF选择项界面", "导  出", 1},
    };
    // A child widget counts as visible only once its dialog is shown, so show() comes before the
    // voucher check. The second use, with returnVoucher 0, expects the box hidden.
    for (const auto& use : uses) {
        theConfig.m_InvoiceSetups.returnVoucher = use.returnVoucher;
        CDlgBillManagePrint dialog;
        dialog.SetCaption(QString::fromUtf8(use.caption));
        dialog.SetButtonText(QString::fromUtf8(use.button));
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(use.caption));
        EXPECT_EQ(dialog.ActionButton()->text(), QString::fromUtf8(use.button));
        EXPECT_EQ(dialog.VoucherBox()->isVisible(), use.returnVoucher == 1) << use.caption;
        EXPECT_TRUE(dialog.InvoiceBox()->isChecked());
        EXPECT_FALSE(dialog.MessageLine()->isVisible());
        // Confirmed at once: the invoice images only.
        dialog.ActionButton()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(dialog.m_bInvoice);
        EXPECT_FALSE(dialog.m_bAnnex);
        EXPECT_FALSE(dialog.m_bVoucher);
    }
}

TEST_F(ChoiceDialogs, EveryTextOfThePrintChoiceFitsItsControl)
{
    theConfig.m_InvoiceSetups.returnVoucher = 1;
    for (const char* caption : {"打印选择项界面", "图片选择项界面"}) {
        CDlgBillManagePrint dialog;
        dialog.SetCaption(QString::fromUtf8(caption));
        dialog.SetButtonText(QStringLiteral("打  印"));
        dialog.show();
        const QStringList cut = testsupport::CutTexts(&dialog);
        EXPECT_TRUE(cut.isEmpty()) << caption << ":\n" << cut.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(ChoiceDialogs, PrintChoiceRefusesNothingTickedUntilABoxIsTicked)
{
    CDlgBillManagePrint dialog;
    dialog.show();
    // The invoice box starts ticked, so this click clears it and leaves nothing to confirm. The
    // refusal keeps the dialog open, and the annex alone is enough to confirm it afterwards.
    dialog.InvoiceBox()->click();
    dialog.ActionButton()->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.MessageLine()->isVisible());
    EXPECT_EQ(dialog.MessageLine()->text(), QStringLiteral("请选择要操作的数据"));
    EXPECT_EQ(dialog.MessageLine()->palette().color(QPalette::WindowText), QColor(255, 0, 0));

    dialog.AnnexBox()->click();
    EXPECT_FALSE(dialog.MessageLine()->isVisible());
    dialog.ActionButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.m_bInvoice);
    EXPECT_TRUE(dialog.m_bAnnex);
}

TEST_F(ChoiceDialogs, FileChoiceBoxesFollowTheInvoice)
{
    // With /v.jpg the voucher box depends on returnVoucher: absent at 0, present at 1. Attachment
    // boxes are numbered by position, not by id, so "5" gives 附件1, and the trailing comma of
    // "1,2," adds no third box.
    const struct {
        const char* voucherPath;
        int returnVoucher;
        const char* annexid;
        bool voucherBox;
        QStringList annexBoxes;
    } cases[] = {
        {"", 1, "", false, {}},
        {"/v.jpg", 0, "", false, {}},
        {"/v.jpg", 1, "", true, {}},
        {"", 1, "1,2,", false, {"附件1", "附件2"}},
        {"/v.jpg", 1, "5", true, {"附件1"}},
    };
    for (const auto& c : cases) {
        theConfig.m_InvoiceSetups.returnVoucher = c.returnVoucher;
        CDlgBillManageModifySelect dialog;
        dialog.m_invoice.voucherPath = QString::fromUtf8(c.voucherPath);
        dialog.m_invoice.annexid = QString::fromUtf8(c.annexid);
        dialog.show();
        ASSERT_NE(dialog.InvoiceBox(), nullptr);
        EXPECT_TRUE(dialog.InvoiceBox()->isChecked());
        EXPECT_EQ(dialog.VoucherBox() != nullptr, c.voucherBox) << c.annexid;
        QStringList texts;
        for (const QCheckBox* box : dialog.AnnexBoxes()) texts << box->text();
        EXPECT_EQ(texts, c.annexBoxes);

        dialog.OkButton()->click();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        // The outputs start opposite to what is expected, with four attachments where at most two
        // exist, so GetSelection passes only if it writes both flags and resizes the vector.
        bool invoice = false;
        bool voucher = true;
        std::vector<bool> attachments{true, true, true, true};
        dialog.GetSelection(&invoice, &voucher, &attachments);
        EXPECT_TRUE(invoice);
        EXPECT_FALSE(voucher);
        EXPECT_EQ(attachments, std::vector<bool>(size_t(c.annexBoxes.size()), false));
    }
}

TEST_F(ChoiceDialogs, FileChoiceRefusesNothingTicked)
{
    CDlgBillManageModifySelect dialog;
    dialog.m_invoice.annexid = QStringLiteral("4,8");
    dialog.show();
    dialog.InvoiceBox()->click();
    dialog.OkButton()->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.MessageLine()->isVisible());
    EXPECT_EQ(dialog.MessageLine()->text(), QStringLiteral("请选择要操作的数据"));

    // "4,8" gives two boxes; ticking the second one comes back as {false, true}, in box order.
    dialog.AnnexBoxes()[1]->click();
    EXPECT_FALSE(dialog.MessageLine()->isVisible());
    dialog.OkButton()->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    bool invoice = true;
    bool voucher = true;
    std::vector<bool> attachments;
    dialog.GetSelection(&invoice, &voucher, &attachments);
    EXPECT_FALSE(invoice);
    EXPECT_EQ(attachments, (std::vector<bool>{false, true}));
}

}  // namespace
