// The pages of a PDF whose pictures are checked on other cores: a check or a step that throws
// while the pages are finished never ends the program, and the pages after it still go in.

#include "export/CheckedPdfPages.h"
#include "PdfTestFiles.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(CheckedPdfPages, AThrowingCheckOrStepNeverLeavesTheDestructor)
{
    HaruDocument pdf;
    const QByteArray picture = pdftest::PictureBytes(QSize(40, 30), 72, "jpg");
    const QByteArray poisoned = picture + "poison";
    int refusals = 0;
    {
        CheckedPdfPages pages(pdf, [&poisoned](const QByteArray& bytes) {
            if (bytes == poisoned) throw std::runtime_error("the checker ran out of memory");
            return HaruDocument::IsWholeJpeg(bytes);
        });
        const PdfPageSize size{40, 30, false};
        pages.AddPicturePage(picture, size, [&refusals] { ++refusals; });
        pages.AddPicturePage(poisoned, size, [&refusals] { ++refusals; });
        pages.InTurn([] { throw std::runtime_error("a step failed"); });
        pages.AddPicturePage(picture, size, [&refusals] { ++refusals; });
        // Left to the destructor, as an export that stops early leaves them.
    }
    EXPECT_EQ(pdf.PageCount(), 2) << "the pages before and after the failures are in";
    EXPECT_EQ(refusals, 0);
}
