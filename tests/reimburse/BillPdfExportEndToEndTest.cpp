// The real program under Xvfb against the demo stand-in: the cashier exports the invoices of his
// draft bill from the bill tree's menu (导出发票) into one PDF file of several pages, a page for
// each invoice. Screenshot "export-bill-pdf.png".

#include "CashierEndToEnd.h"

#include "support/PdfPrintout.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"

namespace {

using namespace e2etest;

// 导出发票 of the tree's menu, from the place clicked for the menu.
const QPoint kExportMenuEntry(50, 11);
// Places in the export save dialog, from its bottom-left corner (its name and type rows stay at its
// foot whatever its size), and in the choice dialog that follows, from its corner.
const QPoint kFileNameBox(300, -123);
const QPoint kFileTypeBox(300, -93);
const QPoint kExportButton(62, 90);

class BillPdfExportEndToEndTest : public CashierEndToEndTest
{
protected:
    int visibleWindows(const ChildProcess& program)
    {
        return int(x11(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                                   QString::number(program.process.processId())})
                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                       .size());
    }
};

TEST_F(BillPdfExportEndToEndTest, TheDraftsInvoicesGoIntoOnePdfOfAPageEach)
{
    const QString base = testsupport::FreshFolder(QStringLiteral("e2e-bill-export")) + QStringLiteral("/bill-invoices");  // typed: plain letters survive xdotool under load
    ChildProcess program;
    ASSERT_TRUE(openCashiersMonth(program)) << "the cashier's month did not open";
    const int bid = openBill(0);
    ASSERT_NE(bid, 0);
    const size_t invoices = invoicesOf(bid).size();
    ASSERT_GE(invoices, 2u);

    const QPoint firstBill = billPlace(0);
    ASSERT_FALSE(firstBill.isNull()) << "no month in the navigator";
    clickAt(firstBill.x(), firstBill.y());
    ASSERT_TRUE(waitForStill());
    x11(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("3")});
    ASSERT_TRUE(waitForDialogCount(program, 1)) << "no menu on the bill";
    ASSERT_TRUE(waitForStill());
    clickAt(firstBill.x() + kExportMenuEntry.x(), firstBill.y() + kExportMenuEntry.y());
    const QRect save = waitForDialog(program, "the save dialog");
    ASSERT_FALSE(save.isEmpty());
    ASSERT_TRUE(waitForStill(save));
    // PDF File(*.pdf) is the last kind; 多页文件 is its default.
    // The keys go to the kinds' list only once it opened, else Return would save at once.
    const int windows = visibleWindows(program);
    clickIn(save, kFileTypeBox.x(), save.height() + kFileTypeBox.y());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return visibleWindows(program) > windows; })) << "the kinds did not open";
    ASSERT_TRUE(waitForStill());
    key(QStringLiteral("End"));
    key(QStringLiteral("Return"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return visibleWindows(program) == windows; })) << "the kinds stayed open";
    ASSERT_TRUE(waitForStill(save));
    clickIn(save, kFileNameBox.x(), save.height() + kFileNameBox.y());
    key(QStringLiteral("ctrl+a"));
    typeText(base);
    key(QStringLiteral("Return"));
    // The choice of what to export, the invoices ticked: a small dialog (the file dialog's
    // completer list may still show a moment).
    QRect choice;
    ASSERT_TRUE(testsupport::WaitUntil([&] { return (choice = dialogWindow(program.process)).isValid() && choice.width() < 300; }))
        << "no choice dialog";
    ASSERT_TRUE(waitForStill(choice));
    clickIn(choice, kExportButton.x(), kExportButton.y());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return dialogWindow(program.process) != choice; })) << "导出 was not taken";

    const QString pdf = base + QStringLiteral(".pdf");
    if (!testsupport::WaitUntil([&] { return QFileInfo::exists(pdf); })) {
        screenshot(QStringLiteral("export-bill-pdf-failed.png"));
        FAIL() << "no PDF; in its folder: " << QDir(QFileInfo(pdf).path()).entryList(QDir::Files).join(',').toStdString();
    }
    ASSERT_TRUE(testsupport::WaitUntil([&] { return dialogWindow(program.process).isEmpty(); }))
        << "the progress dialog stayed";
    screenshot(QStringLiteral("export-bill-pdf.png"));
    EXPECT_EQ(testsupport::RenderedPages(pdf, 10).size(), invoices);
    EXPECT_FALSE(QFileInfo::exists(pdf + QStringLiteral(".pdf")));
    closeProgram(program);
}

}  // namespace
