// Every label, button, tab and cue text of the purchase page and of the correction dialog reads
// whole at the size the program gives them.
#include "CorrectionFixture.h"
#include "PurchasePageFixture.h"

#include "invoicecapture/CDlgBillInputModify.h"
#include "support/TextFit.h"
#include "support/Waits.h"

#include <QTest>

using purchasetest::PurchasePageTest;

TEST_F(PurchasePageTest, EveryTextOfThePageFitsItsControl)
{
    open();
    QCoreApplication::processEvents();
    const QStringList cut = testsupport::CutTexts(page.get());
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}

using CorrectionDialogTexts = correctiontest::CorrectionFixture;

TEST_F(CorrectionDialogTexts, EveryTextOfTheDialogFitsItsControl)
{
    const int invoice = add([](correctiontest::Invoice&) {});
    CDlgBillInputModify dialog;
    dialog.m_invoice = record(invoice);
    dialog.m_vecInvoices = {dialog.m_invoice};
    dialog.show();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return dialog.PendingPictures() == 0; }));
    const QStringList cut = testsupport::CutTexts(&dialog);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}
