// Talvorium: the program's entry point.

#include "admin/AdminPages.h"
#include "export/PrintDialogPrinterPicker.h"
#include "invoicecapture/InvoiceCapturePages.h"
#include "invoicemanage/InvoiceManagePages.h"
#include "reimburse/ReimbursePages.h"
#include "review/ReviewPages.h"
#include "shell/CParvaneSysAgentApp.h"
#include "shell/LiveShellServices.h"
#include "uikit/ChineseQtTexts.h"
#include "uikit/DesktopFileOpener.h"
#include "uikit/FontSetup.h"
#include "uikit/MessageBoxPresenter.h"
#include "uikit/ProgramStyle.h"
#include "uikit/QtFileDialogPicker.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Talvorium"));
    uikit::InstallFontSubstitutions();
    uikit::InstallProgramFont();
    ProgramStyle::Install();
    uikit::InstallChineseQtTexts();
    uikit::InstallMessageBoxPresenter();
    uikit::InstallFilePicker();
    uikit::InstallFileOpener();
    PrintDialogPrinterPicker::Install();
    admin::RegisterAdminPages();
    invoicemanage::RegisterInvoiceManagePages();
    invoicecapture::RegisterInvoiceCapturePages();
    reimburse::RegisterReimbursePages();
    review::RegisterReviewPages();

    LiveShellServices services;
    CParvaneSysAgentApp theApp(services);
    if (!theApp.InitInstance()) {
        theApp.ExitInstance();
        return 0;
    }
    const int result = QApplication::exec();
    theApp.ExitInstance();
    return result;
}
