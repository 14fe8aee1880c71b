// Pages of outside origin are drawn and checked in the page helper process, held to its memory
// and its CPU time: a small page that would draw for minutes, or grow past gigabytes, inside one
// call of Poppler is refused as too complex on the capture's check, the viewer's fetch and the
// print, the program going on; closing a picture kills its drawing instead of waiting for it.

#include "foundation/WorkerFailure.h"
#include "imaging/CPdfPageRenderer.h"
#include "imaging/CRawImage.h"
#include "imaging/DocumentFileCheck.h"
#include "imaging/ImageFetcher.h"
#include "imaging/PdfPageChild.h"
#include "support/CostlyPdfPages.h"
#include "support/FakePageHelper.h"
#include "support/FileBytes.h"
#include "support/InvoiceTextPdf.h"
#include "support/OpenEndedPdfPages.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"
#include "webservice/WebServiceFixture.h"

#include <QFileInfo>
#include <QSignalSpy>

#include <algorithm>
#include <csignal>
#include <future>
#include <optional>
#include <sys/wait.h>

namespace {

using testsupport::OpenEndedPdfPages;
using testsupport::ScopedPageBounds;

}  // namespace

class PdfPageHelper : public WebServiceFixture {
protected:
    // A real one-page invoice PDF served as /img/real.pdf.
    void ServeRealPdf(const QString& folderName)
    {
        const QString real = testsupport::FreshFolder(folderName) + "/real.pdf";
        testsupport::WriteInvoiceTextPdf(real, 1, [](int, int line) { return QStringLiteral("增值税电子普通发票 第%1行 货物名称 金额 税额").arg(line); });
        server.context().files.put("/img/real.pdf", testsupport::ReadAll(real).toStdString(), true);
    }
};

TEST_F(PdfPageHelper, AnOpenEndedPageIsRefusedOnTheCaptureViewerAndPrintRoads)
{
    const ScopedPageBounds bounds(testsupport::ShortPageBudgets());
    for (const QString& pdf : OpenEndedPdfPages()) {
        SCOPED_TRACE(pdf.toStdString());
        const QByteArray bytes = testsupport::ReadAll(pdf);
        ASSERT_GE(bytes.size(), 500);
        ASSERT_LE(bytes.size(), 5000);

        EXPECT_EQ(DocumentFileCheck::Judge(pdf), DocumentFileCheck::Verdict::TooComplex);

        const std::string served = "/img/" + QFileInfo(pdf).fileName().toStdString();
        server.context().files.put(served, bytes.toStdString(), true);
        const ImageFetcher::Result shown = ImageFetcher::Fetch(QString::fromStdString(served), ImageFetcher::NameRule::CutOfdPair);
        EXPECT_FALSE(shown.ok);
        EXPECT_TRUE(shown.tooComplex);

        CRawImage printed;
        int pageCount = -1;
        EXPECT_EQ(CPdfPageRenderer::RenderPage(bytes, 1, CPdfPageRenderer::kDpi, printed, pageCount), CPdfPageRenderer::Outcome::TooComplex);
        EXPECT_TRUE(printed.IsEmpty());
        EXPECT_EQ(testsupport::RunningPageHelpers(), 0) << "a refused page's helper is gone";
    }
}

// The memory limit holds on its own: with CPU time and a deadline the page never reaches, a page
// within the drawing's allowance that grows past a small address space (one clip of 2,000
// segments crossing the page, kept as about 225 MB of crossings at 150 dpi, where its count
// fits) is refused, as larger than the helper's memory draws, once its helper runs out of it;
// with the program's own address space it is drawn.
TEST_F(PdfPageHelper, APageGrowingPastTheHelpersMemoryIsRefused)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's helper runs without a memory limit";
#endif
    const QByteArray clip = testsupport::ZigzagPathPdf(2'000, "W n");
    const auto draw = [&clip](qint64 addressSpace) {
        const ScopedPageBounds bounds({testsupport::kPatientMs * 2, addressSpace, testsupport::kPatientMs * 2, testsupport::kPatientMs * 2,
                                       testsupport::kPatientMs * 2});
        CRawImage printed;
        int pageCount = -1;
        auto drawn = std::async(std::launch::async, [&] { return CPdfPageRenderer::RenderPage(clip, 1, CPdfPageRenderer::kDpi, printed, pageCount); });
        EXPECT_EQ(drawn.wait_for(std::chrono::milliseconds(testsupport::kPatientMs)), std::future_status::ready)
            << "the helper ran past its memory";
        return drawn.get();
    };
    EXPECT_EQ(draw(qint64(256) << 20), CPdfPageRenderer::Outcome::TooLarge);
    EXPECT_EQ(draw(PdfPageChild::kAddressSpaceBytes), CPdfPageRenderer::Outcome::Rendered);
}

// Closing the picture of a page that draws for many minutes kills its drawing: the fetcher's end
// does not wait for it, and no helper is left, neither the drawing's nor the spare kept beside it.
TEST_F(PdfPageHelper, ClosingAPictureKillsItsDrawing)
{
    const ScopedPageBounds bounds({testsupport::kPatientMs * 4, PdfPageChild::kAddressSpaceBytes, testsupport::kPatientMs * 4,
                                   testsupport::kPatientMs * 4, testsupport::kPatientMs * 4});
    // A helper that draws the page for ever: one the drawing allowance cannot tell apart.
    const testsupport::ScopedHelperPath drawingForEver(testsupport::FakeHelper(QStringLiteral("spins")));
    const QString mesh = OpenEndedPdfPages()[1];
    server.context().files.put("/img/mesh.pdf", testsupport::ReadAll(mesh).toStdString(), true);
    std::optional<ImageFetcher> fetcher(std::in_place);
    fetcher->Request(QStringLiteral("/img/mesh.pdf"), ImageFetcher::NameRule::CutOfdPair);
    int most = 0;
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        most = std::max(most, testsupport::RunningPageHelpers());
        return testsupport::RunningPageHelpers() == 2;
    })) << "the drawing's helper and the spare";
    auto closed = std::async(std::launch::async, [&] { fetcher.reset(); });
    ASSERT_EQ(closed.wait_for(std::chrono::milliseconds(testsupport::kPatientMs)), std::future_status::ready)
        << "closing waited for the drawing";
    EXPECT_LE(most, 2) << "at most one spare beside the drawing";
    EXPECT_EQ(testsupport::RunningPageHelpers(), 0);
    EXPECT_TRUE(testsupport::PageHelpers(true).isEmpty()) << "every helper reaped";
}

namespace {

// Shows one picture in the viewer's fetcher; whether it came drawn.
bool ShowPicture(ImageFetcher& fetcher, const QString& served)
{
    QSignalSpy arrived(&fetcher, &ImageFetcher::fetched);
    fetcher.Request(served, ImageFetcher::NameRule::CutOfdPair);
    if (!arrived.wait(testsupport::kPatientMs))
        return false;
    const auto result = arrived.at(0).at(1).value<ImageFetcher::Result>();
    ImageFetcher::Discard(result);
    return result.ok;
}

// The one spare once it runs alone (the shown picture's helper gone with its drawing); 0 when
// none came.
int TheSpare()
{
    int spare = 0;
    testsupport::WaitUntil([&] {
        const QList<int> running = testsupport::PageHelpers();
        spare = running.size() == 1 ? running.front() : 0;
        return spare != 0;
    });
    return spare;
}

}  // namespace

// A picture takes the spare started beside the one before (it does not wait for a start of its
// own), a new spare is started as it is taken, and the viewer's going takes the spare with it.
TEST_F(PdfPageHelper, TheNextPictureTakesTheSpareAndTheSpareGoesWithTheViewer)
{
    ServeRealPdf(QStringLiteral("spare-helper"));
    std::optional<ImageFetcher> viewer(std::in_place);
    ASSERT_TRUE(ShowPicture(*viewer, QStringLiteral("/img/real.pdf")));
    const int first = TheSpare();
    ASSERT_NE(first, 0) << "a spare is kept after a PDF's picture";
    ASSERT_TRUE(ShowPicture(*viewer, QStringLiteral("/img/real.pdf")));
    const int second = TheSpare();
    ASSERT_NE(second, 0);
    EXPECT_NE(second, first) << "the spare drew the picture and went with it";
    viewer.reset();
    EXPECT_EQ(testsupport::RunningPageHelpers(), 0) << "no spare outlives its viewer";
    EXPECT_TRUE(testsupport::PageHelpers(true).isEmpty()) << "every helper reaped";
}

// A spare killed from outside while it waits is replaced: the next picture is drawn all the same.
TEST_F(PdfPageHelper, ASpareKilledFromOutsideIsReplacedAndTheNextPictureIsDrawn)
{
    ServeRealPdf(QStringLiteral("spare-killed"));
    ImageFetcher viewer;
    ASSERT_TRUE(ShowPicture(viewer, QStringLiteral("/img/real.pdf")));
    const int spare = TheSpare();
    ASSERT_NE(spare, 0);
    ASSERT_EQ(::kill(spare, SIGKILL), 0);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return testsupport::PageHelpers(true).contains(spare); }));
    EXPECT_TRUE(ShowPicture(viewer, QStringLiteral("/img/real.pdf")));
    const int next = TheSpare();
    EXPECT_NE(next, 0) << "a new spare is kept";
    EXPECT_NE(next, spare);
    EXPECT_TRUE(testsupport::PageHelpers(true).isEmpty()) << "the killed spare was reaped";
}

// A spare stopped from outside (SIGSTOP) while it waits would never draw: it is killed, not
// handed out, and the next picture is drawn by another helper long before any deadline.
TEST_F(PdfPageHelper, ASpareStoppedFromOutsideIsNotHandedOut)
{
    ServeRealPdf(QStringLiteral("spare-stopped"));
    const ScopedPageBounds bounds({testsupport::kPatientMs * 4, PdfPageChild::kAddressSpaceBytes});
    ImageFetcher viewer;
    ASSERT_TRUE(ShowPicture(viewer, QStringLiteral("/img/real.pdf")));
    const int spare = TheSpare();
    ASSERT_NE(spare, 0);
    ASSERT_EQ(::kill(spare, SIGSTOP), 0);
    // Until its stop is told to its parent, this process (looked at, not taken).
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        siginfo_t info{};
        return ::waitid(P_PID, id_t(spare), &info, WSTOPPED | WNOHANG | WNOWAIT) == 0 && info.si_pid == spare;
    }));
    EXPECT_TRUE(ShowPicture(viewer, QStringLiteral("/img/real.pdf"))) << "the picture waited on the stopped spare";
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/%1").arg(spare))) << "the stopped spare was killed and reaped";
}

// The thread that keeps spares ready failing by an exception (no memory) ends neither the
// program nor the picture: the picture starts a helper of its own and is drawn, and so is the next.
TEST_F(PdfPageHelper, ASpareStarterThatThrowsLeavesEachPictureAHelperOfItsOwn)
{
    ServeRealPdf(QStringLiteral("spare-throws"));
    ImageFetcher viewer;
    ThrowInNextWorkOf(QStringLiteral("page helper start"));
    EXPECT_TRUE(ShowPicture(viewer, QStringLiteral("/img/real.pdf")));
    EXPECT_TRUE(ShowPicture(viewer, QStringLiteral("/img/real.pdf")));
}

// A drawer that throws on the fetch's worker gives the failure picture: the program goes on.
TEST_F(PdfPageHelper, AFetchWhoseWorkThrowsGivesTheFailurePicture)
{
    ImageFetcher fetcher;
    QSignalSpy arrived(&fetcher, &ImageFetcher::fetched);
    fetcher.Request(QString(), ImageFetcher::NameRule::Whole, [](const QString&) -> QString { throw std::bad_alloc(); });
    ASSERT_TRUE(arrived.wait(testsupport::kPatientMs));
    const auto result = arrived.at(0).at(1).value<ImageFetcher::Result>();
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.path, ImageFetcher::FailurePicture());
}

// The real pages of the bound's other tests still draw under the program's own bounds, the
// helper killed between them taking nothing with it: one helper checks and draws page after page.
TEST_F(PdfPageHelper, OneHelperDrawsPageAfterPageAndStartsAgainAfterARefusal)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("helper-pages"));
    const QString real = folder + "/real.pdf";
    testsupport::WriteInvoiceTextPdf(real, 1, [](int, int line) { return QStringLiteral("增值税电子普通发票 第%1行 货物名称 金额 税额").arg(line); });
    PdfPageChild helper;
    {
        const ScopedPageBounds bounds(testsupport::ShortPageBudgets());
        CRawImage picture;
        int count = -1;
        EXPECT_EQ(helper.RenderPage(testsupport::ReadAll(testsupport::ObjectStreamBombPdf()), 1, 72, picture, count),
                  CPdfPageRenderer::Outcome::TooComplex);
        EXPECT_TRUE(helper.LastRefused());
    }
    for (int round = 0; round < 2; ++round) {
        CRawImage picture;
        int count = -1;
        ASSERT_EQ(helper.RenderPage(testsupport::ReadAll(real), 1, 72, picture, count), CPdfPageRenderer::Outcome::Rendered);
        EXPECT_EQ(count, 1);
        EXPECT_GT(picture.GetWidth(), 0);
        EXPECT_FALSE(helper.LastRefused());
        CPdfPageRenderer::Outcome why = CPdfPageRenderer::Outcome::TooComplex;
        EXPECT_TRUE(helper.PagePicturesWhole(real, &why, {}, true));
        EXPECT_EQ(why, CPdfPageRenderer::Outcome::Rendered);
    }
    EXPECT_EQ(testsupport::RunningPageHelpers(), 1);
}

// A batch of chosen documents is checked by the one helper its caller keeps: the same process
// judges file after file, a refusal that kills it costs only the refused file (the next file's
// helper starts again), and each file gets the verdict it gets alone.
TEST_F(PdfPageHelper, OneHelperChecksABatchOfDocumentsAndStartsAgainAfterARefusal)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("helper-batch"));
    const QString real = folder + "/real.pdf";
    testsupport::WriteInvoiceTextPdf(real, 1, [](int, int line) { return QStringLiteral("增值税电子普通发票 第%1行 货物名称 金额 税额").arg(line); });
    const QString cut = folder + "/cut.pdf";
    const QByteArray bytes = testsupport::ReadAll(real);
    ASSERT_TRUE(testsupport::WriteWhole(cut, bytes.left(bytes.size() / 2)));
    const DocumentFileCheck::Verdict cutAlone = DocumentFileCheck::Judge(cut);
    ASSERT_NE(cutAlone, DocumentFileCheck::Verdict::Opens);
    const ScopedPageBounds bounds(testsupport::ShortPageBudgets());
    PdfPageChild batch;
    ASSERT_EQ(DocumentFileCheck::Judge(real, batch), DocumentFileCheck::Verdict::Opens);
    const QList<int> first = testsupport::PageHelpers();
    ASSERT_EQ(first.size(), 1) << "the batch's helper runs";
    EXPECT_EQ(DocumentFileCheck::Judge(cut, batch), cutAlone);
    EXPECT_EQ(DocumentFileCheck::Judge(real, batch), DocumentFileCheck::Verdict::Opens);
    EXPECT_EQ(testsupport::PageHelpers(), first) << "one helper judged every file so far";
    EXPECT_EQ(DocumentFileCheck::Judge(testsupport::ObjectStreamBombPdf(), batch), DocumentFileCheck::Verdict::TooComplex);
    EXPECT_TRUE(batch.LastRefused()) << "the object stream bomb's helper ended past its CPU time";
    EXPECT_EQ(DocumentFileCheck::Judge(real, batch), DocumentFileCheck::Verdict::Opens);
    const QList<int> after = testsupport::PageHelpers();
    ASSERT_EQ(after.size(), 1);
    EXPECT_NE(after, first) << "the refused file's helper went; the next file started another";
}
