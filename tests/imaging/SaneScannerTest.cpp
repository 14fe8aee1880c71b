/*
 * Drives CSaneScanner against SANE's own test backend, so whole scanning sessions run without a
 * device. Each test first writes the backend's settings through Configure, then makes a scanner,
 * selects the source, sets the parameters and scans to files that CRawImage reads back. The
 * backend's files are shared by the process, so the order of configuring and constructing matters.
 * The return values differ by call: FindSupportedScanner and IsHavePaper answer non-zero for yes,
 * while the session calls answer 0 for success.
 */
#include "imaging/CRawImage.h"
#include "imaging/CSaneScanner.h"
#include "support/SaneTestBackend.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// SANE reads its configuration folder once per process, but its test backend reads its own
// file at every session start: each test writes the files, then starts its scanner.
class SaneScannerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::UseSaneTestFolder(); }

    // Call this before the CSaneScanner is constructed. The extra text is further backend
    // settings, such as a test picture or a read status; withBackend false leaves nothing to find,
    // even where devices is 1.
    static void Configure(int devices, const QString& extra = {}, bool withBackend = true)
    {
        testsupport::ConfigureSaneTestBackend(devices, extra, withBackend);
    }

    // The resolution is an index, not a dpi value: 0 stands for 150 dpi and 3 for 600.
    static ScanPara Settings(int resolution, int invert = 0)
    {
        ScanPara para;
        para.Resolution = resolution;
        para.ImageInvert = invert;
        para.TwoSidedScan = 1;   // the test device offers no duplex source: the feeder is taken
        return para;
    }
};

}  // namespace

TEST_F(SaneScannerTest, FindsTheScannerByItsExactModel)
{
    Configure(1);
    {
        CSaneScanner scanner;
        QString model;
        EXPECT_EQ(scanner.FindSupportedScanner(model), 1);
        EXPECT_EQ(model, "frontend-tester");
        EXPECT_EQ(CSaneScanner::SupportedModels().size(), 22);
    }
    {
        // The two listed names differ from the device's model only in case, so a comparison that
        // ignored case would find it.
        CSaneScanner scanner({"fi-7160", "Frontend-Tester", "FRONTEND-TESTER"});
        QString model = "unchanged";
        EXPECT_EQ(scanner.FindSupportedScanner(model), 0);
        EXPECT_EQ(model, "unchanged");
    }
}

TEST_F(SaneScannerTest, NoDeviceGivesZero)
{
    Configure(1, {}, false);
    CSaneScanner scanner;
    QString model;
    EXPECT_EQ(scanner.FindSupportedScanner(model), 0);
    // Selecting answers 0 even with no device, so that value doesn't prove a source is open; the
    // failure shows when a page is scanned.
    EXPECT_EQ(scanner.SelectSource(0, "frontend-tester"), 0);
    QString serial = "x";
    EXPECT_EQ(scanner.GetSerialNumber(serial), 0);
    EXPECT_TRUE(serial.isEmpty());
    EXPECT_NE(scanner.TwainScanImage(testsupport::FreshFolder("no-device") + "/p.jpg"), 0);
    EXPECT_EQ(scanner.IsHavePaper(), 0);
}

TEST_F(SaneScannerTest, OpensTheFirstOfTwoDevicesAndNamesItAsSerial)
{
    Configure(2);
    CSaneScanner scanner;
    QString model;
    // The answer is 1 although two devices are configured: it tells that a supported model was
    // found, not how many.
    ASSERT_EQ(scanner.FindSupportedScanner(model), 1);
    EXPECT_EQ(scanner.TwainScanStart(0), 0);
    EXPECT_EQ(scanner.SelectSource(0, model), 0);
    QString serial;
    EXPECT_EQ(scanner.GetSerialNumber(serial), 0);
    EXPECT_EQ(serial, "test:0");
    EXPECT_EQ(scanner.TwainScanEnd(), 0);
    // After the session ends the call still succeeds but clears the string, so the serial must be
    // read before TwainScanEnd.
    EXPECT_EQ(scanner.GetSerialNumber(serial), 0);
    EXPECT_TRUE(serial.isEmpty());
}

TEST_F(SaneScannerTest, ResolutionIndexAndFeeder)
{
    Configure(1);
    CSaneScanner scanner;
    scanner.TwainScanStart(0);
    scanner.SelectSource(0, "frontend-tester");
    struct Case { int index; int dpi; };
    // Indexes outside 0 to 3, here -1 and 7, are accepted and fall to 600 dpi.
    for (const Case& c : {Case{0, 150}, Case{1, 200}, Case{2, 300}, Case{3, 600}, Case{-1, 600}, Case{7, 600}}) {
        EXPECT_EQ(scanner.SetScanParam(Settings(c.index)), 0);
        EXPECT_EQ(scanner.GetDeviceResolution(), c.dpi) << c.index;
    }
    EXPECT_EQ(scanner.GetDeviceSource(), "Automatic Document Feeder");
}

TEST_F(SaneScannerTest, FeederScanWritesPagesUntilNoDocuments)
{
    Configure(1, "test-picture \"Color pattern\"");
    const QString folder = testsupport::FreshFolder("adf");
    CSaneScanner scanner;
    QString model;
    ASSERT_EQ(scanner.FindSupportedScanner(model), 1);
    scanner.TwainScanStart(0);
    scanner.SelectSource(0, model);
    scanner.SetScanParam(Settings(0));
    int pages = 0;
    // The guard ends the loop if the feeder never reports itself empty; twenty leaves room to
    // notice more than the expected ten pages.
    for (int guard = 0; guard < 20; ++guard) {
        const QString path = folder + QString("/page%1.jpg").arg(pages + 1);
        if (scanner.TwainScanImage(path) != 0)
            break;
        ++pages;
        if (!scanner.IsHavePaper())
            break;
    }
    EXPECT_EQ(pages, 10) << "the test feeder holds ten sheets";
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 10);
    CRawImage page;
    ASSERT_EQ(page.Load(folder + "/page1.jpg"), 0);
    EXPECT_EQ(page.GetBitCount(), 24);
    // 20 / 25.4 * 150 is 118.1, cut to whole pixels.
    EXPECT_EQ(page.GetWidth(), 118);   // 20 mm at 150 dpi
    EXPECT_EQ(page.GetXDpi(), 150);
    scanner.TwainScanEnd();
}

TEST_F(SaneScannerTest, InvertedPagesAndFailingReads)
{
    Configure(1, "test-picture \"Solid black\"");
    const QString folder = testsupport::FreshFolder("invert");
    {
        // This scope ends the first scanner before the backend is configured again, as the new
        // settings are read at a session start.
        CSaneScanner scanner;
        scanner.SelectSource(0, "frontend-tester");
        scanner.SetScanParam(Settings(0, 1));
        ASSERT_EQ(scanner.TwainScanImage(folder + "/white.png"), 0);
        CRawImage page;
        ASSERT_EQ(page.Load(folder + "/white.png"), 0);
        EXPECT_EQ(page.GetRow(5)[5], 255) << "solid black read inverted is white";
    }
    Configure(1, "read-status-code \"SANE_STATUS_NO_DOCS\"");
    CSaneScanner scanner;
    scanner.SelectSource(0, "frontend-tester");
    scanner.SetScanParam(Settings(0));
    EXPECT_NE(scanner.TwainScanImage(folder + "/none.jpg"), 0);
    // A page that fails while being read must leave no file behind.
    EXPECT_FALSE(QFile::exists(folder + "/none.jpg"));
}
