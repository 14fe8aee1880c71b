// Reads one .xls through the reader process and waits in that read: for a workbook that never
// comes (a pipe nobody writes to), until it is killed. The platform tests kill it to see that its
// reader process ends with it.
// usage: xls_read_holder <workbook>

#include "platform/XlsChildRead.h"
#include "platform/XlsRecordDecoder.h"

namespace {
struct IgnoringSink final : platform::XlsRecordSink {
    bool sheetInfo(QString, bool, qsizetype, qsizetype, QString&) override { return true; }
    bool numberFormat(std::uint16_t, QString, QString&) override { return true; }
    bool number(const platform::XlsCellPlace&, double, std::uint16_t, QString&) override { return true; }
    bool text(const platform::XlsCellPlace&, QString, QString&) override { return true; }
    bool boolean(const platform::XlsCellPlace&, bool, QString&) override { return true; }
    bool errorValue(const platform::XlsCellPlace&, std::uint8_t, QString&) override { return true; }
};
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    IgnoringSink sink;
    QString error;
    platform::XlsChildRead::Bounds bounds;
    bounds.maxCells = 10;
    return platform::XlsChildRead::Run(QByteArray(argv[1]), bounds, sink, error) ? 0 : 1;
}
