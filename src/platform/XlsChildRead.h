#pragma once
// freexl reads a hostile .xls with faults of its own (out-of-bounds reads in its string
// conversion), so it runs in a process of its own for each read (talvorium-xls-reader, beside
// the program): a fault ends that process, never the program. The reader writes what freexl
// read of the first sheet to a pipe as the records of XlsRecordStream.h; this side decodes them.
// A reader that dies, hangs past the time limit or stops in mid-record gives a failed read.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// One value as freexl gave it (a FREEXL_CELL_* type and the value of that type).
struct XlsRawCell {
    std::uint32_t row = 0;
    std::uint16_t column = 0;
    unsigned char type = 0;
    qint64 intValue = 0;
    double doubleValue = 0;
    std::string text;
};

struct XlsRawSheetInfo {
    bool date1904 = false;
    std::string name;
};

class XlsChildRead {
public:
    // Calls onInfo once, then onCell for each non-empty value in row order. A callback
    // returning false stops the read with the error it set. True when the child read the
    // whole first sheet; false with error otherwise.
    using InfoSink = std::function<bool(const XlsRawSheetInfo&, QString& error)>;
    using CellSink = std::function<bool(const XlsRawCell&, QString& error)>;

    static bool Run(const QByteArray& encodedPath, qsizetype maxCells, const InfoSink& onInfo, const CellSink& onCell,
                    QString& error, int timeoutMs = kDefaultTimeoutMs);

    // The reader beside the running executable, else the one of the build tree.
    static QString ReaderPath();

    // A 256 MB workbook reads in a few seconds; a child still busy after this is stuck.
    static constexpr int kDefaultTimeoutMs = 120'000;
};

}  // namespace platform
