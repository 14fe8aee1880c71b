#pragma once
// Wraps one stream into a compound file (version 3, 512-byte sectors) with a root entry and the
// stream as its only child: the container legacy .xls workbooks live in.

#include <QByteArray>
#include <QString>

namespace platform {

class CompoundFileWriter {
public:
    // The whole file holding stream under streamName (at most 31 characters). Streams shorter
    // than the 4096-byte mini-stream cutoff are padded with zero bytes up to it, so every
    // stream lives in regular sectors.
    static QByteArray Build(const QString& streamName, QByteArray stream);
};

}  // namespace platform
