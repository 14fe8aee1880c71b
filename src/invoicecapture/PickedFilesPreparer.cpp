#include "invoicecapture/PickedFilesPreparer.h"

#include "imaging/CA4Scaler.h"
#include "imaging/CScanFileNamer.h"
#include "imaging/DocumentFileCheck.h"
#include "imaging/PdfPageChild.h"

#include <QFile>
#include <QFileInfo>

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
            CA4Scaler::Failure failure = CA4Scaler::Failure::None;
            if (!CA4Scaler::ScaleImageToA4(file, copy, folder, &failure)) {
                copy.clear();
                reason = DocumentFileCheck::NotScaledText(file, failure == CA4Scaler::Failure::NotRead);
            }
        } else {
            // The copy keeps the text from the chosen name's last "." on as its extension, which
            // tells the check and the service what it is.
            const qsizetype dot = name.lastIndexOf(u'.');
            copy = CScanFileNamer::NextPath(folder, dot < 0 ? QString() : name.mid(dot));
            // The batch's helper, when none runs yet, starts while the file is copied.
            documentCheck.StartHelper();
            if (!QFile::copy(file, copy)) {
                QFile::remove(copy);
                copy.clear();
                if (!QFileInfo(file).isReadable())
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
                    reason = DocumentFileCheck::RefusalText(verdict);
            }
        }
        onFile(file, name, copy, reason);
        told.Done(++done);
    }
}
