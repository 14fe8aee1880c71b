// A page the page helper's memory is too short for is refused as too large (页面过大), on the
// check and on every road that draws it, whether Poppler gave up on the page's rows or its
// allocator ended the helper: it read 无法绘制, as if the helper had crashed.

#include "imaging/CPdfPageRenderer.h"
#include "imaging/CRawImage.h"
#include "imaging/DocumentFileCheck.h"
#include "imaging/PdfPageChild.h"
#include "support/FakePageHelper.h"
#include "support/FileBytes.h"
#include "support/OpenEndedPdfPages.h"
#include "support/SanitizedBuild.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <gtest/gtest.h>

namespace {

using Outcome = CPdfPageRenderer::Outcome;

// A PDF of one page of that size in points with a line across it, as Qt writes it.
QByteArray LinedPagePdf(const QSizeF& points)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(points, QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        painter.drawLine(0, 0, writer.width(), writer.height());
    }
    return bytes;
}

// The page helper held to 320 MB: an A4 page's rows at 300 dpi (26 MB) fit, those of a page of
// 1920 x 3000 points (300 MB) do not, and the page is drawn coarser, at 150 dpi (75 MB), as the
// capture's check foretold by drawing it coarser still.
TEST(PageHelperMemory, APageWhoseRowsTheHelpersMemoryCannotHoldIsDrawnCoarser)
{
#ifdef TALVORIUM_SANITIZED
    GTEST_SKIP() << "a sanitizer's helper runs without a limit of its address space";
#endif
    const testsupport::ScopedPageBounds bounds({testsupport::kPatientMs, qint64(320) << 20});
    const QString folder = testsupport::FreshFolder(QStringLiteral("helper-memory"));
    const QString a4 = folder + QStringLiteral("/a4.pdf");
    const QString wide = folder + QStringLiteral("/wide.pdf");
    ASSERT_TRUE(testsupport::WriteWhole(a4, LinedPagePdf(QSizeF(595, 842))));
    ASSERT_TRUE(testsupport::WriteWhole(wide, LinedPagePdf(QSizeF(1920, 3000))));

    EXPECT_EQ(DocumentFileCheck::RefusalText(DocumentFileCheck::Judge(a4)), QString());
    EXPECT_EQ(DocumentFileCheck::RefusalText(DocumentFileCheck::Judge(wide)), QString());
    PdfPageChild helper;
    CRawImage picture;
    int count = 0;
    EXPECT_EQ(helper.RenderPage(testsupport::ReadAll(a4), 1, CPdfPageRenderer::kDpi, picture, count), Outcome::Rendered);
    ASSERT_EQ(helper.RenderPage(testsupport::ReadAll(wide), 1, CPdfPageRenderer::kDpi, picture, count), Outcome::Rendered);
    EXPECT_EQ(picture.GetWidth(), 4000);
    EXPECT_EQ(picture.GetXDpi(), 150);
}

// Poppler's allocator ends the process when an allocation fails ("Out of memory", then abort):
// the helper that ended so ran out of its memory, and its page is too large; a helper that ended
// otherwise leaves the page not drawn.
TEST(PageHelperMemory, AHelperEndedByPopplersAllocatorRefusesItsPageAsTooLarge)
{
    const testsupport::ScopedHelperPath outOfMemory(testsupport::FakeHelper(QStringLiteral("outofmemory")));
    const QString folder = testsupport::FreshFolder(QStringLiteral("helper-abort"));
    const QString pdf = folder + QStringLiteral("/page.pdf");
    ASSERT_TRUE(testsupport::WriteWhole(pdf, LinedPagePdf(QSizeF(595, 842))));
    EXPECT_EQ(DocumentFileCheck::RefusalText(DocumentFileCheck::Judge(pdf), DocumentFileCheck::JudgedByPages(pdf)),
              QStringLiteral("页面过大"));
    PdfPageChild helper;
    CRawImage picture;
    int count = 0;
    EXPECT_EQ(helper.RenderPage(testsupport::ReadAll(pdf), 1, CPdfPageRenderer::kDpi, picture, count), Outcome::TooLarge);
    EXPECT_TRUE(helper.LastPastMemory());
}

}  // namespace
