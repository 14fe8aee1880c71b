// The pages of a PDF whose pictures are checked on other cores: a check or a step that throws
// while the pages are finished never ends the program, and the pages after it still go in.

#include "export/CheckedPdfPages.h"
#include "PdfTestFiles.h"

#include <functional>
#include <stdexcept>

#include <gtest/gtest.h>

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
        // A check that is through by the next call fails out of that call, as the export sees
        // it; one still running is left to the destructor. Which it is depends on the checkers'
        // pace, so both are taken here: what matters is that no failure ends the program and
        // the pages around the failures go in.
        const auto callerSees = [](const std::function<void()>& call) {
            try {
                call();
            } catch (const std::runtime_error&) {
            }
        };
        callerSees([&] { pages.AddPicturePage(picture, size, [&refusals] { ++refusals; }); });
        callerSees([&] { pages.AddPicturePage(poisoned, size, [&refusals] { ++refusals; }); });
        callerSees([&] { pages.InTurn([] { throw std::runtime_error("a step failed"); }); });
        callerSees([&] { pages.AddPicturePage(picture, size, [&refusals] { ++refusals; }); });
        // Left to the destructor, as an export that stops early leaves them.
    }
    EXPECT_EQ(pdf.PageCount(), 2) << "the pages before and after the failures are in";
    EXPECT_EQ(refusals, 0);
}
