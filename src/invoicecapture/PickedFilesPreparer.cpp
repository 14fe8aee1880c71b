#include "invoicecapture/PickedFilesPreparer.h"

#include "imaging/CA4Scaler.h"
#include "imaging/CScanFileNamer.h"
#include "imaging/DocumentFileCheck.h"
#include "imaging/PdfPageChild.h"
#include "foundation/OutputFile.h"
#include "platform/ReadOnlyFile.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <memory>
#include <unistd.h>

namespace {

// Read and written at a time: the stop is heard between pieces.
constexpr qint64 kCopyPiece = qint64(1) << 20;

}  // namespace

PickedFilesPreparer::Copied PickedFilesPreparer::CopyHearingStop(const QString& file, const QString& copy, const std::stop_token& stop)
{
    // Opened without waiting and only when it is a regular file: a pipe or a device at the path
    // would hold the opening, or a read, until someone writes to it.
    const platform::ReadOnlyFile source(file);
    if (!source.IsOpen())
        return source.NotOrdinary() ? Copied::NotOrdinary : Copied::NotOpened;
    OutputFile target(copy, OutputFile::AtTarget::KeepExisting);
    if (!target.open())
        return Copied::Failed;
    const std::unique_ptr<char[]> piece(new char[kCopyPiece]);
    for (;;) {
        if (stop.stop_requested())
            return Copied::Stopped;
        const ssize_t got = ::read(source.Descriptor(), piece.get(), size_t(kCopyPiece));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return Copied::Failed;
        if (got == 0)
            break;
        if (target.write(piece.get(), got) != got)
            return Copied::Failed;
    }
    return target.commit() ? Copied::Whole : Copied::Failed;
}

bool PickedFilesPreparer::IsScaledPicture(const QString& name)
{
    for (const char* ending : {"jpg", "jpeg", "tif", "bmp", "png"}) {
        if (name.endsWith(QLatin1String(ending), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

namespace {

// Whether a document judged so is whole, only its picture cannot be drawn.
bool WholeButUndrawn(DocumentFileCheck::Verdict verdict)
{
    using Verdict = DocumentFileCheck::Verdict;
    return verdict == Verdict::TooComplex || verdict == Verdict::TooLarge || verdict == Verdict::TooManyPages;
}

}  // namespace

void PickedFilesPreparer::Prepare(const QStringList& files, const QString& folder, PdfPageChild& documentCheck, const PickedFilesProgress& told,
                                  const std::stop_token& stop, const OnFile& onFile, bool keepUndrawn)
{
    int done = 0;
    for (const QString& file : files) {
        if (stop.stop_requested())
            break;
        const QString name = QFileInfo(file).fileName();
        QString copy;
        // A refused file is named with the reason it was refused for.
        QString reason;
        const bool picture = IsScaledPicture(name);
        told.Reading(done, name, !picture);
        if (picture) {
            // The picture is read from a copy of its bytes, made as a document's is, under a name
            // apart from the clock's names that the copies take.
            const QString bytes = folder + QStringLiteral("/picked-") + QUuid::createUuid().toString(QUuid::Id128);
            const Copied copied = CopyHearingStop(file, bytes, stop);
            if (copied == Copied::Stopped) {
                QFile::remove(bytes);
                break;
            }
            CA4Scaler::Failure failure = CA4Scaler::Failure::NotRead;
            if (copied != Copied::Whole || !CA4Scaler::ScaleImageToA4(bytes, copy, folder, &failure)) {
                copy.clear();
                reason = copied == Copied::NotOrdinary ? platform::NotOrdinaryFileReason()
                         : copied == Copied::NotOpened ? DocumentFileCheck::RefusalText(DocumentFileCheck::Verdict::NotOpened)
                                                       : DocumentFileCheck::NotScaledText(bytes, failure == CA4Scaler::Failure::NotRead);
            }
            QFile::remove(bytes);
        } else {
            // The copy keeps the text from the chosen name's last "." on as its extension, which
            // tells the check and the service what it is.
            const qsizetype dot = name.lastIndexOf(u'.');
            copy = CScanFileNamer::NextPath(folder, dot < 0 ? QString() : name.mid(dot));
            // The batch's helper, when none runs yet, starts while the file is copied.
            documentCheck.StartHelper();
            const Copied copied = CopyHearingStop(file, copy, stop);
            if (copied == Copied::Stopped) {
                QFile::remove(copy);
                break;
            }
            if (copied != Copied::Whole) {
                QFile::remove(copy);
                copy.clear();
                if (copied == Copied::NotOrdinary)
                    reason = platform::NotOrdinaryFileReason();
                else if (copied == Copied::NotOpened)
                    reason = DocumentFileCheck::RefusalText(DocumentFileCheck::Verdict::NotOpened);
            } else {
                const DocumentFileCheck::Verdict verdict = DocumentFileCheck::Judge(copy, documentCheck, stop, told.Pages(done, name));
                const bool kept = verdict == DocumentFileCheck::Verdict::Opens || (keepUndrawn && WholeButUndrawn(verdict));
                if (!kept || stop.stop_requested()) {
                    QFile::remove(copy);
                    copy.clear();
                }
                // A check cut short by the stop says nothing of the file.
                if (stop.stop_requested())
                    break;
                if (verdict != DocumentFileCheck::Verdict::Opens)
                    reason = DocumentFileCheck::RefusalText(verdict, DocumentFileCheck::JudgedByPages(copy));
            }
        }
        onFile(file, name, copy, reason);
        told.Done(++done);
    }
}
