// The bill's invoice list replaced by the other layout while a capture of image files is under
// way: the capture stops, its dialog ends, and the list goes only once its code returned.
#include "ExpenseWorkAreaFixture.h"

#include "invoicecapture/CaptureController.h"
#include "reimburse/CViewExpenseList.h"
#include "shell/CParvaneSysAgentDoc.h"
#include "shell/FakeShellServices.h"
#include "support/JpegBytes.h"
#include "support/ScopedResponders.h"
#include "uikit/CDlgProgress.h"
#include "uikit/CGdipButton.h"
#include "support/Waits.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

using namespace reimbtest;

namespace {

class ExpenseListClosing : public ExpenseWorkAreaTest
{
};

TEST_F(ExpenseListClosing, ALayoutSwitchDuringTheImageCaptureStopsItAndTheListGoesAfterwards)
{
    FakeShellServices services;
    CParvaneSysAgentDoc document{services};
    area = std::make_unique<CDlgExpenseWorkArea>(QRect(0, 0, 1600, 900), &document);
    area->resize(1600, 900);
    area->show();
    ASSERT_TRUE(area->OnCreate());
    waitForMonthLoads();
    area->SwitchLayout(CDlgExpenseWorkArea::kBillLayout);
    QPointer<CViewExpenseList> list = area->InvoiceList();
    ASSERT_TRUE(list);
    ReimbBillInfo bill = Bill(2, 1);
    list->SetBill(bill);
    // Uploads that would take long.
    server.setAnswer("/agent/bill/invoice/inputInvoiceReimb",
                     standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})").after(std::chrono::minutes(10)));

    QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("a.jpg"));
    {
        QFile out(picture);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray::fromStdString(testsupport::JpegBytes(60, 40)));
    }
    testsupport::ScopedFilePicker picker;
    picker.queueOpen({picture});

    // Once the uploads run under the progress dialog, the navigator shows the query layout.
    bool switched = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!switched && list && list->ProgressDialog().isVisible() &&
            !server.requestsFor("/agent/bill/invoice/inputInvoiceReimb").empty()) {
            switched = true;
            area->SwitchLayout(CDlgExpenseWorkArea::kQueryLayout);
        }
    });
    watch.start(10);
    QElapsedTimer elapsed;
    elapsed.start();
    list->m_btnImage->click();
    EXPECT_TRUE(switched);
    EXPECT_LT(elapsed.elapsed(), 60000);  // far below the answer's minutes
    ASSERT_TRUE(list) << "the list went while its capture was on the stack";
    EXPECT_TRUE(list->IsClosing());
    EXPECT_EQ(list->Capture().m_nRunningWorkers, 0);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return list.isNull(); }));
    EXPECT_EQ(area->Layout(), CDlgExpenseWorkArea::kQueryLayout);
}

}  // namespace
