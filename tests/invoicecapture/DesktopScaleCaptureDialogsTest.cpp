// The capture dialogs on the screen the test runs on and (through ctest) on a 1366 x 768 laptop
// screen and a 1600 x 1000 screen with the desktop at 100, 150 and 200 %: each keeps to the work
// area, its buttons whole and taking the click at their centres, its words whole, and the fields
// of a dialog taller than the screen brought in by scrolling.

#include "CorrectionFixture.h"
#include "invoicecapture/CDlgBillInputManualInput.h"
#include "invoicecapture/CDlgBillInput_ExcelInput.h"
#include "support/DialogOnScreen.h"
#include "uikit/CGdipButton.h"
#include "webservice/CWebServiceClient.h"

#include <QComboBox>
#include <QLabel>

using correctiontest::CorrectionFixture;

namespace {

class DesktopScaleCaptureDialogs : public CorrectionFixture {
protected:
    // Each shown button of the dialog outside its scrolled body takes a click at its centre.
    static void ExpectButtonsTakeTheClick(QDialog& dialog)
    {
        const auto* body = dialog.findChild<uikit::ScrollingBody*>();
        for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
            if (!button->isVisible() || (body && body->isAncestorOf(button)))
                continue;
            const QPoint centre = button->mapTo(&dialog, button->rect().center());
            const QWidget* hit = dialog.childAt(centre);
            EXPECT_TRUE(hit == button || button->isAncestorOf(hit)) << button->text().toStdString();
        }
    }
};

// 手动录入 with each type of the service's field dictionary: the value added tax invoices give
// about twenty rows, taller than a laptop screen at 150 % and 200 % (which left 清 空, 确 定 and
// 退 出 and the amount fields below the screen's edge).
TEST_F(DesktopScaleCaptureDialogs, ManualInputScrollsItsRowsWithItsButtonsInSight)
{
    QString version;
    ASSERT_EQ(theWebClient.GetInvoiceField(QString(), theConfig.m_vecInvType, version), 0);
    CDlgBillInputManualInput dialog;
    ASSERT_GT(dialog.typeCombo()->count(), 1);
    size_t mostRows = 0;
    for (int index = 0; index < dialog.typeCombo()->count(); ++index) {
        dialog.typeCombo()->setCurrentIndex(index);
        SCOPED_TRACE(dialog.typeCombo()->currentText().toStdString());
        mostRows = std::max(mostRows, dialog.inputs().size());
        testsupport::ExpectDialogFitsTheScreen(dialog);
        ExpectButtonsTakeTheClick(dialog);
        // The rows below the type list: each input beside its label, its star beside it.
        for (size_t row = 0; row < dialog.inputs().size(); ++row) {
            const QRect input = dialog.inputs()[row]->geometry();
            const QRect label = dialog.labels()[row]->geometry();
            EXPECT_LT(label.right(), input.left());
            EXPECT_TRUE(input.top() <= label.center().y() && label.center().y() <= input.bottom());
            EXPECT_GT(input.top(), dialog.typeCombo()->geometry().bottom());
        }
    }
    EXPECT_GE(mostRows, 15u);
}

// EXCEL录入: its two buttons whole on every screen.
TEST_F(DesktopScaleCaptureDialogs, ExcelImportKeepsToTheScreen)
{
    CDlgBillInput_ExcelInput dialog;
    testsupport::ExpectDialogFitsTheScreen(dialog);
    ExpectButtonsTakeTheClick(dialog);
}

}  // namespace
