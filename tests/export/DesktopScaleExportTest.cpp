// The export's save dialog on the screen the test runs on: the suite's own, and (through ctest) a
// 1366 x 768 laptop screen and a 1600 x 1000 screen with the desktop at 100 %, 150 % and 200 %.

#include "export/CCDlgBillManageExportDoc.h"
#include "support/DialogOnScreen.h"

namespace {

TEST(DesktopScale, TheExportSaveDialogFitsTheScreen)
{
    CCDlgBillManageExportDoc dialog;
    // Sized by the file dialogs' rule, 900 x 560 where the screen holds it.
    testsupport::ExpectDialogFitsTheScreen(dialog, testsupport::SizedBy::Design);
}

}  // namespace
