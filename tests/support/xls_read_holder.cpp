// Reads one .xls through the reader process and waits in that read: for a workbook that never
// comes (a pipe nobody writes to), until it is killed. The platform tests kill it to see that its
// reader process ends with it.
// usage: xls_read_holder <workbook>

#include "platform/XlsChildRead.h"
#include "XlsIgnoringSink.h"

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    testsupport::XlsIgnoringSink sink;
    QString error;
    platform::XlsChildRead::Bounds bounds;
    bounds.maxCells = 10;
    return platform::XlsChildRead::Run(QByteArray(argv[1]), bounds, sink, error) ? 0 : 1;
}
