// Arbitrary bytes as a PDF file turned into the picture of its first page, as a fetched or
// exported invoice is: Poppler's own renderer and the kept scan JPEG both lie on this road.
#include "FuzzInputFile.h"

#include "imaging/PdfPageDrawing.h"

#include <QFile>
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
    static char name[] = "fuzz_pdf_page_to_image";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);

    const QString pdf = WriteFuzzInput(QStringLiteral("page.pdf"), data, size);
    if (pdf.isEmpty())
        return 0;
    const QString picture = FuzzFolder() + QStringLiteral("/page.jpg");
    QFile::remove(picture);
    int pageCount = -1;
    const int read = PdfPageDrawing::PdfPageToImage(pdf, picture, pageCount, 1);
    // A document read to the end with a first page has left its picture.
    if (read == 1 && pageCount >= 1 && !QFile::exists(picture))
        __builtin_trap();
    return 0;
}
