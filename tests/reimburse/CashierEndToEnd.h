#pragma once
// The demo cashier (13900000005) in the real program under Xvfb on 我的报销单: his second
// company's current month opened in the bill tree, a bill of it loaded by its row, what the
// program sent and the stand-in's bills and invoices.

#include "MyReimburseScreenPlaces.h"
#include "shell/DemoUserEndToEnd.h"

#include "standin/model/Bills.h"
#include "standin/model/ServiceModel.h"
#include "support/Waits.h"

#include <QDate>

#include <algorithm>

namespace e2etest {

// The bill form view's 提交 / 编辑 button and the print button beside it.
inline const QPoint kSubmitButton(1808, 212);
inline const QPoint kPrintButton(1882, 212);

class CashierEndToEndTest : public DemoUserEndToEndTest
{
protected:
    size_t count(const std::string& path) const { return service.requestsFor(path).size(); }
    std::string lastSent(const std::string& path, const std::string& field) const
    {
        const auto requests = service.requestsFor(path);
        return requests.empty() ? "<none>" : requests.back().text(field).value_or("<none>");
    }
    standin::model::Bill bill(int bid)
    {
        return service.context().model.read([&](const standin::model::ModelData& data) {
            const standin::model::Bill* found = data.bills.find(bid);
            return found ? *found : standin::model::Bill();
        });
    }
    // The bill's own invoices (no attachments), oldest first.
    std::vector<standin::model::Invoice> invoicesOf(int bid)
    {
        return service.context().model.read([&](const standin::model::ModelData& data) {
            std::vector<standin::model::Invoice> found;
            for (const standin::model::Invoice* invoice : data.invoices.all())
                if (invoice->bid == bid && invoice->invoiceType != invoicekind::kAttachment)
                    found.push_back(*invoice);
            return found;
        });
    }

    // Signs the cashier in and opens the current month of his second company; false when the
    // program did not get there.
    bool openCashiersMonth(ChildProcess& program)
    {
        if (!signInAsDemoUser(program, QStringLiteral("13900000005"))) return false;
        if (!testsupport::WaitUntil([&] { return count("/agent/bill/getBill") > 0; })) return false;
        clickAt(kSecondCompany.x(), kSecondCompany.y());
        if (!testsupport::WaitUntil([&] { return lastSent("/agent/bill/getBill", "orgId") == std::to_string(kSecondCompanyId); }))
            return false;
        return openFirstMonth();
    }
    // Once the company's months are listed: opens the first one and waits for its bills.
    bool openFirstMonth()
    {
        if (!waitForStill()) return false;
        const QRect folder = firstMonthFolder();
        if (folder.isNull()) return false;
        // The month's expander stands left of its folder, in the tree's indentation.
        const QPoint expander(folder.left() - 12, folder.center().y());
        return clickAndWaitForRedrawn(expander, QRect(expander.x() - 20, expander.y() + 13, 300, 4 * kBillRowHeight));
    }
    // Clicks the bill in that row under the opened month; its id once it was loaded, else 0.
    int openBill(int row)
    {
        const size_t reads = count("/agent/bill/invoice/getReim");
        const QPoint place = billPlace(row);
        if (place.isNull()) return 0;
        clickAt(place.x(), place.y());
        if (!testsupport::WaitUntil([&] { return count("/agent/bill/invoice/getReim") > reads; })) return 0;
        if (!waitForStill()) return 0;  // the form and the preview are drawn
        return std::atoi(lastSent("/agent/bill/invoice/getReim", "bid").c_str());
    }

    // The folder of the bill tree's first month as the screen shows it; empty when none shows.
    static QRect FirstMonthFolder(const QImage& screen)
    {
        const QRect closed = FindColourBounds(screen, kClosedMonthFolder, kNavigatorRows);
        const QRect opened = FindColourBounds(screen, kOpenMonthFolder, kNavigatorRows);
        if (closed.isNull() && opened.isNull()) return {};
        const int top = closed.isNull() ? opened.top() : opened.isNull() ? closed.top() : std::min(closed.top(), opened.top());
        // The topmost folder alone: the next month's stands at least a row lower.
        const QRect firstRow(kNavigatorRows.left(), top, kNavigatorRows.width(), kBillRowHeight - 6);
        return FindColourBounds(screen, kClosedMonthFolder, firstRow) | FindColourBounds(screen, kOpenMonthFolder, firstRow);
    }
    // A place on the words of the bill in that row under the first month, whose folder is given.
    static QPoint BillPlace(const QRect& monthFolder, int row)
    {
        return {monthFolder.right() + 25, monthFolder.center().y() + (row + 1) * kBillRowHeight};
    }
    // Waits for the first month's folder; empty when none came.
    QRect firstMonthFolder()
    {
        QRect folder;
        testsupport::WaitUntil([&] { return !(folder = FirstMonthFolder(grabScreen())).isNull(); });
        return folder;
    }
    // The place of the bill in that row under the first month as the navigator shows it now; a
    // null point when no month shows.
    QPoint billPlace(int row)
    {
        const QRect folder = firstMonthFolder();
        return folder.isNull() ? QPoint() : BillPlace(folder, row);
    }

    // A capture button over the bill's invoice list, found by its face; empty when it does not
    // show.
    QRect captureButton(const ButtonFace& face)
    {
        QRect found;
        testsupport::WaitUntil([&] {
            const QImage screen = grabScreen();
            const QRect upper = FindColourBounds(screen, face.upper, kCaptureRow);
            const QRect lower = FindColourBounds(screen, face.lower, kCaptureRow);
            found = upper.isNull() || lower.isNull() ? QRect() : upper | lower;
            return !found.isNull();
        });
        return found;
    }
    // The top line of the bill's invoice list's header, as wide as the list; empty when no list
    // shows.
    QRect invoiceListHeader()
    {
        QRect found;
        testsupport::WaitUntil([&] { return !(found = FindColourBounds(grabScreen(), kListHeaderTop, kListHeaderBand)).isNull(); });
        return found;
    }
    void clickCaptureButton(const ButtonFace& face, const char* what)
    {
        const QRect button = captureButton(face);
        ASSERT_FALSE(button.isNull()) << what << " not on the screen";
        clickAt(button.center().x(), button.center().y());
    }

    // Clicks 图片 and picks path in the file dialog it opens.
    void pickForCapture(ChildProcess& program, const QString& path)
    {
        ASSERT_NO_FATAL_FAILURE(clickCaptureButton(kImageFace, "图片"));
        const QRect files = waitForDialog(program, "the file dialog");
        ASSERT_FALSE(files.isEmpty());
        clickIn(files, kFileNameInDialog.x(), files.height() + kFileNameInDialog.y());
        typeText(path);
        key(QStringLiteral("Return"));
    }

    void closeProgram(ChildProcess& program)
    {
        clickAt(kMainWindowClose.x(), kMainWindowClose.y());
        program.process.waitForFinished(testsupport::kPatientMs);
    }
};

}  // namespace e2etest
