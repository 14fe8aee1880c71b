// The real program under Xvfb against the demo stand-in: the cashier captures a PDF that does not
// open into his draft bill. The refusal is told with no progress box behind it, and once it is
// dismissed the page answers at once: the next click on 图片 opens the file dialog (the progress
// box, kept open at a full bar until its timer, took that click). Screenshot
// "capture-refusal.png".

#include "CashierEndToEnd.h"

#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <QFile>

#include <algorithm>

namespace {

using namespace e2etest;

class CaptureRefusalEndToEndTest : public CashierEndToEndTest {
protected:
    // The capture's progress box, by its fixed size.
    static bool IsProgressBox(const QRect& window) { return window.size() == QSize(572, 88); }

    // Waits for an open dialog of the program other than the progress box; empty when none came.
    QRect waitForOtherDialog(const ChildProcess& program)
    {
        QRect found;
        testsupport::WaitUntil([&] {
            for (const QRect& window : dialogWindows(program.process))
                if (!IsProgressBox(window))
                    found = window;
            return !found.isEmpty();
        });
        return found;
    }
};

TEST_F(CaptureRefusalEndToEndTest, ARefusalStandsAloneAndTheNextClickOnImagesOpensTheFileDialog)
{
    const QString cut = testsupport::FreshFolder(QStringLiteral("e2e-refusal-picked")) + QStringLiteral("/cut.pdf");
    {
        QFile file(cut);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n");
    }

    ChildProcess program;
    ASSERT_TRUE(openCashiersMonth(program)) << "the cashier's month did not open";
    const int bid = openBill(0);
    ASSERT_NE(bid, 0);
    const size_t before = invoicesOf(bid).size();
    ASSERT_NO_FATAL_FAILURE(pickForCapture(program, cut));

    // The refusal's box: the progress box is gone by then.
    const QRect box = waitForOtherDialog(program);
    ASSERT_FALSE(box.isEmpty()) << "no box told the refusal";
    ASSERT_TRUE(waitForStill());
    screenshot(QStringLiteral("capture-refusal.png"));
    const std::vector<QRect> shown = dialogWindows(program.process);
    EXPECT_TRUE(std::none_of(shown.begin(), shown.end(), IsProgressBox)) << "the progress box stood behind the refusal";

    key(QStringLiteral("Return"));
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        const std::vector<QRect> open = dialogWindows(program.process);
        return std::find(open.begin(), open.end(), box) == open.end();
    })) << "the refusal's box did not close";
    ASSERT_NO_FATAL_FAILURE(clickCaptureButton(kImageFace, "图片"));
    const QRect again = waitForOtherDialog(program);
    EXPECT_FALSE(again.isEmpty()) << "the first click on 图片 after the refusal opened nothing";
    if (!again.isEmpty())
        key(QStringLiteral("Escape"));
    EXPECT_EQ(invoicesOf(bid).size(), before) << "the refused file was sent";
}

}  // namespace
