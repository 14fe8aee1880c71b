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

#include <functional>

using namespace reimbtest;

namespace {

class ExpenseListClosing : public ExpenseWorkAreaTest
{
protected:
    // A bill's list on a work area of that size, capturing an image file whose upload the service
    // holds for minutes; once the uploads run under the progress dialog, `whileShown` sees the
    // list and the navigator shows the query layout, which ends the capture. Returns the list
    // (null once it went).
    QPointer<CViewExpenseList> captureUntilTheProgressShows(QSize size, const std::function<void(CViewExpenseList&)>& whileShown)
    {
        area = std::make_unique<CDlgExpenseWorkArea>(QRect(QPoint(0, 0), size), &document);
        area->resize(size);
        area->show();
        EXPECT_TRUE(area->OnCreate());
        waitForMonthLoads();
        area->SwitchLayout(CDlgExpenseWorkArea::kBillLayout);
        QPointer<CViewExpenseList> list = area->InvoiceList();
        if (!list)
            return list;
        ReimbBillInfo bill = Bill(2, 1);
        list->SetBill(bill);
        // Uploads that would take long.
        server.setAnswer("/agent/bill/invoice/inputInvoiceReimb",
                         standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})").after(std::chrono::minutes(10)));

        QTemporaryDir folder;
        const QString picture = folder.filePath(QStringLiteral("a.jpg"));
        {
            QFile out(picture);
            EXPECT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(QByteArray::fromStdString(testsupport::JpegBytes(60, 40)));
        }
        testsupport::ScopedFilePicker picker;
        picker.queueOpen({picture});

        bool switched = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!switched && list && list->ProgressDialog().isVisible() &&
                !server.requestsFor("/agent/bill/invoice/inputInvoiceReimb").empty()) {
                switched = true;
                whileShown(*list);
                area->SwitchLayout(CDlgExpenseWorkArea::kQueryLayout);
            }
        });
        watch.start(10);
        QElapsedTimer elapsed;
        elapsed.start();
        list->m_btnImage->click();
        EXPECT_TRUE(switched);
        EXPECT_LT(elapsed.elapsed(), 60000);  // far below the answer's minutes
        return list;
    }

    FakeShellServices services;
    CParvaneSysAgentDoc document{services};
};

TEST_F(ExpenseListClosing, ALayoutSwitchDuringTheImageCaptureStopsItAndTheListGoesAfterwards)
{
    QPointer<CViewExpenseList> list = captureUntilTheProgressShows(QSize(1600, 900), [](CViewExpenseList&) {});
    ASSERT_TRUE(list) << "the list went while its capture was on the stack";
    EXPECT_TRUE(list->IsClosing());
    EXPECT_EQ(list->Capture().m_nRunningWorkers, 0);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return list.isNull(); }));
    EXPECT_EQ(area->Layout(), CDlgExpenseWorkArea::kQueryLayout);
}

// The capture's progress box opened in the screen's corner over the tool bar, whatever window it
// worked for: it opens centred over the program's window.
TEST_F(ExpenseListClosing, TheCapturesProgressBoxOpensCentredOverTheWindow)
{
    QRect shown;
    QRect window;
    captureUntilTheProgressShows(QSize(600, 500), [&](CViewExpenseList& list) {
        shown = list.ProgressDialog().frameGeometry();
        window = list.window()->frameGeometry();
    });
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_LE((shown.center() - window.center()).manhattanLength(), 4)
        << "the box at " << shown.x() << "," << shown.y() << " over a window at " << window.x() << "," << window.y() << " "
        << window.width() << "x" << window.height();
}

}  // namespace
