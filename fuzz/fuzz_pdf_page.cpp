// Arbitrary bytes as a PDF: page count and rendering of the first pages at a small resolution.
#include "imaging/PdfPageDrawing.h"
#include "imaging/CRawImage.h"

#include <QByteArray>
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>

// A page whose font is not embedded is drawn with a system font Poppler finds through
// fontconfig, which reads its configuration at that first search and keeps it, and the patterns it
// resolves, for the life of the process: not leaks of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_pdf_page";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);

    const QByteArray pdf(reinterpret_cast<const char*>(data), qsizetype(size));
    int count = -1;
    for (int page = 1; page <= 2; ++page) {
        CRawImage picture;
        const auto outcome = PdfPageDrawing::RenderPage(pdf, page, 9.0, picture, count);
        if (outcome == CPdfPageRenderer::Outcome::Rendered && picture.IsEmpty())
            __builtin_trap();
        if (count < page)
            break;
    }
    return 0;
}
