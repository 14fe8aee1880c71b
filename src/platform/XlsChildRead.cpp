#include "platform/XlsChildRead.h"

#include "platform/XlsRecordDecoder.h"
#include "platform/XlsRecordStream.h"

#include "platform/HelperMemoryBudget.h"
#include "platform/HelperProcess.h"
#include "platform/ReadOnlyFile.h"

#include <QFile>

#include <chrono>
#include <csignal>
#include <cstring>
#include <memory>
#include <stop_token>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {
SpreadsheetReadFailure FailureOfChild(std::uint8_t kind)
{
    switch (kind) {
    case xlsrecords::kTooLarge: return SpreadsheetReadFailure::TooLarge;
    case xlsrecords::kNotAWorkbook: return SpreadsheetReadFailure::NotAWorkbook;
    case xlsrecords::kUnsupported: return SpreadsheetReadFailure::UnsupportedKind;
    case xlsrecords::kOldExcel: return SpreadsheetReadFailure::OldExcel;
    default: return SpreadsheetReadFailure::Damaged;
    }
}

QString StoppedText()
{
    return QStringLiteral("the .xls read was stopped");
}

QString ExitText(int status)
{
    if (const QString unsealed = HelperProcess::SealFailure(status); !unsealed.isEmpty())
        return QStringLiteral("the .xls reader cannot read the file: %1").arg(unsealed);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)
        return QStringLiteral("the .xls reader took too long (its CPU time ran out)");
    if (WIFSIGNALED(status))
        return QStringLiteral("the .xls reader failed on this file (signal %1)").arg(WTERMSIG(status));
    return QStringLiteral("the .xls reader failed on this file (exit %1)").arg(WEXITSTATUS(status));
}
}  // namespace

bool XlsChildRead::Run(const QByteArray& encodedPath, const Bounds& bounds, XlsRecordSink& sink, QString& error,
                       SpreadsheetReadFailure* kind, std::stop_token stop)
{
    using Io = HelperProcess::Io;
    // Whatever ends a read early is a damaged file unless something says otherwise.
    SpreadsheetReadFailure ignored;
    SpreadsheetReadFailure& failure = kind ? *kind : ignored;
    failure = SpreadsheetReadFailure::Damaged;
    // The workbook is opened here and handed to the reader open: the reader opens no path.
    const ReadOnlyFile workbook(QFile::decodeName(encodedPath));
    if (!workbook.IsOpen()) {
        failure = SpreadsheetReadFailure::Unopenable;
        error = QStringLiteral("not a readable .xls workbook: the file cannot be opened (%1)").arg(workbook.ErrorString());
        return false;
    }
    // The reader's turn in the helpers' one memory budget, as large as it may grow; no limit
    // takes the whole budget.
    HelperMemoryBudget& budget = HelperMemoryBudget::Program();
    const HelperMemoryBudget::Share turn = budget.Take(bounds.addressSpaceBytes > 0 ? bounds.addressSpaceBytes : budget.Bytes(), stop);
    if (!turn.Held()) {
        error = StoppedText();
        failure = SpreadsheetReadFailure::Stopped;
        return false;
    }
    // The reader limits its own address space and CPU time and asks for a signal when this
    // thread ends; it stops at once when this process is no longer its parent by then.
    HelperProcess reader;
    const QList<QByteArray> arguments{QByteArray::number(bounds.maxCells), QByteArray::number(qMax<qint64>(bounds.addressSpaceBytes, 0)),
                                      QByteArray::number(qMax(bounds.cpuSeconds, 0)), QByteArray::number(qint64(::getpid()))};
    QString startError;
    if (!reader.Start(HelperProcess::PathOf(QStringLiteral("talvorium-xls-reader")), arguments, startError)) {
        error = QStringLiteral("cannot start the .xls reader: %1").arg(startError);
        return false;
    }

    XlsRecordDecoder decoder(sink, bounds.maxCells);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(bounds.timeoutMs);
    const HelperProcess::Io handed = reader.Write(QByteArray(1, '\1'), deadline, stop, {workbook.Descriptor()});
    if (handed == HelperProcess::Io::Stopped) {
        error = StoppedText();
        failure = SpreadsheetReadFailure::Stopped;
        return false;
    }
    // Records are decoded where they were read; an incomplete one moves to the front and waits for
    // the rest, in a buffer grown only for a record longer than it.
    qsizetype capacity = 256 * 1024;
    std::unique_ptr<char[]> buffer(new char[std::size_t(capacity)]);
    qsizetype pending = 0;
    for (;;) {
        if (pending == capacity) {
            const qsizetype larger = qMin(capacity * 2, XlsRecordDecoder::maxRecordBytes());
            if (larger <= capacity) {
                error = QStringLiteral("the .xls reader sent a malformed record");
                return false;
            }
            std::unique_ptr<char[]> grown(new char[std::size_t(larger)]);
            std::memcpy(grown.get(), buffer.get(), std::size_t(pending));
            buffer = std::move(grown);
            capacity = larger;
        }
        qint64 got = 0;
        const Io read = reader.ReadSome(buffer.get() + pending, capacity - pending, got, deadline, stop);
        if (read == Io::Stopped) {
            error = StoppedText();
            failure = SpreadsheetReadFailure::Stopped;
            return false;
        }
        if (read == Io::TimedOut) {
            error = QStringLiteral("the .xls reader took too long");
            return false;
        }
        if (read == Io::Halted) {
            error = QStringLiteral("the .xls reader was stopped");
            return false;
        }
        if (read != Io::Done)
            break;
        const qsizetype filled = pending + qsizetype(got);
        const qsizetype taken = decoder.decode(buffer.get(), filled, error);
        if (taken < 0) {
            if (decoder.overCellCap())
                failure = SpreadsheetReadFailure::TooLarge;
            return false;
        }
        pending = filled - taken;
        if (pending > 0 && taken > 0)
            std::memmove(buffer.get(), buffer.get() + taken, std::size_t(pending));
    }
    // Its output ended: the reader is ending, or stuck after closing it, which the deadline ends.
    const int status = reader.Finish(deadline);
    if (decoder.failedInChild()) {
        error = decoder.childFailure();
        failure = FailureOfChild(decoder.childFailureKind());
        return false;
    }
    if (!decoder.ended() || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = ExitText(status);
        return false;
    }
    failure = SpreadsheetReadFailure::None;
    return true;
}

}  // namespace platform
