// ImageToPdfPage over arbitrary picture bytes: the first byte chooses the invoice type code.
// A PDF is written exactly when the call says so, and the picture is gone exactly then.
#include "FuzzInputFile.h"
#include "export/ImageToPdfPage.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const int kTypeCodes[] = {1, 3, 11, 20, 23, 25, 27, 5, 101};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static int argc = 1;
    static char name[] = "fuzz_image_to_pdf";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);

    const QString picture = WriteFuzzInput(QStringLiteral("picture.jpg"), data + 1, size - 1);
    if (picture.isEmpty())
        return 0;
    const QString pdf = FuzzFolder() + QStringLiteral("/picture.pdf");
    QFile::remove(pdf);
    const bool written = ImageToPdfPage(picture, pdf, kTypeCodes[data[0] % std::size(kTypeCodes)]);
    if (written != QFileInfo::exists(pdf) || written == QFileInfo::exists(picture))
        std::abort();
    if (written && QFileInfo(pdf).size() == 0)
        std::abort();
    return 0;
}
