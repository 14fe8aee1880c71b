// Arbitrary bytes through the .xls read as the program makes it: the reader process and the
// decoding of what it sends. Input starting with the compound-file signature is taken as a whole
// file; otherwise it becomes the Workbook stream of a well-formed compound file, so the BIFF
// records themselves are what varies. A fault of the reader process ends that process and fails
// the read, which is no finding here: fuzz_xls_records runs its parsers under the sanitizers.
#include "platform/CompoundFileWriter.h"
#include "platform/SpreadsheetReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The reader processes report their faults without symbolising them and skip the leak scan
    // at their end, so a run gets through many inputs.
    setenv("ASAN_OPTIONS", "detect_leaks=0:symbolize=0", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString path = QDir::temp().filePath(QStringLiteral("fuzz_xls_reader_%1.xls").arg(QCoreApplication::applicationPid()));
    static const QByteArray signature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (!bytes.startsWith(signature))
        bytes = platform::CompoundFileWriter::Build(QStringLiteral("Workbook"), bytes);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(bytes);
    }
    platform::SpreadsheetReader reader;
    reader.load(path, platform::SpreadsheetFormat::Xls);
    return 0;
}
