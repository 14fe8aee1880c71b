#pragma once
// An .xls is hostile input read by a parser of the compound file and the BIFF8 records, so the
// parser runs in a process of its own for each read (talvorium-xls-reader, a helper process of
// the program, platform/HelperProcess.h): a fault that gets past its checks ends that process,
// never the program. The reader writes the first sheet to its output as the records of
// XlsRecordStream.h; this side decodes them as they arrive.
// The reader is held by the kernel to Bounds::cpuSeconds of CPU time (as the page helper is) and
// to an address space of Bounds::addressSpaceBytes (no limit for 0, or in a sanitizer build), and
// takes a share that large of the program's one memory budget for helpers
// (HelperMemoryBudget) before it starts: reads beyond the budget wait their turn. The caller's
// stop ends the wait for a turn and the read at once, the reader killed. The whole read has
// one wall-clock limit besides (Bounds::timeoutMs), a backstop against a starved machine: a
// reader still busy or silent when it passes is killed and the read fails, as it does when the
// reader ends by a signal or with an exit status other than 0, or before its end record. The
// reader is handed the workbook open (it opens no path), and is killed when the thread that
// started it ends; Run waits for it, so only the program's death ends it that way.

#include "platform/SpreadsheetReadFailure.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <stop_token>

namespace platform {

class XlsRecordSink;

class XlsChildRead {
public:
    // A 256 MB workbook reads in a few seconds; a child still busy after this is stuck.
    static constexpr int kDefaultTimeoutMs = 120'000;

    // Measured: a 256 MB workbook of 10^7 cells takes about 3 s of the reader's CPU; ten times that.
    static constexpr int kDefaultCpuSeconds = 30;

    struct Bounds {
        qsizetype maxCells = 0;
        qint64 addressSpaceBytes = 0;  // of the reader process; 0 for no limit
        int timeoutMs = kDefaultTimeoutMs;
        int cpuSeconds = kDefaultCpuSeconds;  // of the reader process; 0 for no limit
    };

    // Reads the first sheet of the workbook at encodedPath in a reader process and hands what it
    // sends to sink (XlsRecordDecoder.h), as it arrives. True when the child read the whole
    // first sheet; false with error otherwise, a sink that refused a value included. No reader
    // process is left once it returns. kind, where given, learns what kind of failure it was.
    // stop ends the read (or its wait for a turn) at once: false with an error saying so, of the
    // kind Stopped.
    static bool Run(const QByteArray& encodedPath, const Bounds& bounds, XlsRecordSink& sink, QString& error,
                    SpreadsheetReadFailure* kind = nullptr, std::stop_token stop = {});
};

}  // namespace platform
