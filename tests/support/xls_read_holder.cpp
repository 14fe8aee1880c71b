// Reads one .xls through the reader process and holds that read for ever: its sink takes the
// first record and then waits until this process is killed, so the reader, with more to send than
// the socket holds, waits as well. The platform tests kill it to see that its reader process ends
// with it.
// usage: xls_read_holder <workbook of more records than a socket's buffers hold>

#include "platform/XlsChildRead.h"
#include "XlsIgnoringSink.h"

#include <unistd.h>

namespace {

struct HoldingSink final : testsupport::XlsIgnoringSink {
    bool sheetInfo(QString, bool, qsizetype, qsizetype, QString&) override
    {
        for (;;)
            ::pause();
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    HoldingSink sink;
    QString error;
    platform::XlsChildRead::Bounds bounds;
    bounds.maxCells = 10'000'000;
    return platform::XlsChildRead::Run(QByteArray(argv[1]), bounds, sink, error) ? 0 : 1;
}
