#pragma once
// A sink for the .xls reader's records that takes every record and keeps nothing: for reads whose
// cells do not matter, only whether the stream decodes and how the read ends.

#include "platform/XlsRecordDecoder.h"

namespace testsupport {

struct XlsIgnoringSink : platform::XlsRecordSink {
    bool sheetInfo(QString, bool, qsizetype, qsizetype, QString&) override { return true; }
    bool numberFormat(std::uint16_t, QString, QString&) override { return true; }
    bool number(const platform::XlsCellPlace&, double, std::uint16_t, QString&) override { return true; }
    bool text(const platform::XlsCellPlace&, QString, QString&) override { return true; }
    bool sharedText(const platform::XlsCellPlace&, QString, QString&) override { return true; }
    bool sharedTextAgain(const platform::XlsCellPlace&, std::uint32_t, QString&) override { return true; }
    bool boolean(const platform::XlsCellPlace&, bool, QString&) override { return true; }
    bool errorValue(const platform::XlsCellPlace&, std::uint8_t, QString&) override { return true; }
    bool uncomputed(const platform::XlsCellPlace&, QString, QString&) override { return true; }
    bool merge(int, int, int, int, QString&) override { return true; }
};

}  // namespace testsupport
