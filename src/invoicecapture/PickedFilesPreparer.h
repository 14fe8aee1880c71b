#pragma once
// The one per-file loop over the files a user picked for upload, the invoices' capture and the
// attachments alike: each file becomes the program's own copy in the temporary work folder, and
// what is checked is that copy, never the user's path again. A picture (jpg, jpeg, tif, bmp,
// png) is read once and written as its copy brought to A4; any other document is first copied
// as it is, then judged on the copy by the page helper (DocumentFileCheck), which is handed that
// copy open. So the bytes checked are the bytes kept: a file replaced at its path while it is
// checked, or after, changes nothing that is sent. A copy that is refused, or whose check was cut
// short by the stop, is removed at once. A picked path that is no regular file (a pipe named
// x.pdf) is refused at once, and a copy hears the stop between its pieces.
//
// Runs on the worker that prepares the files; the progress is told there as well.

#include "invoicecapture/PickedFilesProgress.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <stop_token>

class PdfPageChild;

class PickedFilesPreparer {
public:
    // One picked file's end: its copy (empty when it was not taken) or the reason it was not
    // (empty when none is known); name is the file's own name. A copy with a reason is a
    // document kept whose picture cannot be drawn (keepUndrawn), the reason saying why.
    using OnFile = std::function<void(const QString& file, const QString& name, const QString& copy, const QString& reason)>;

    // Whether a file of this name is a picture brought to A4 rather than a document copied as it is.
    static bool IsScaledPicture(const QString& name);

    // Prepares files in order into folder, telling told of each, and hands each one's end to
    // onFile; stops at once when the stop is requested (the file being read then has no end).
    // documentCheck reads every document of the pick: a batch pays for one helper's start.
    // keepUndrawn: a whole document whose pages are too costly or too large to draw, or too
    // many to check, is kept all the same (an attachment is kept as it is; only its picture
    // cannot be shown), where an invoice, which must be shown, is refused.
    static void Prepare(const QStringList& files, const QString& folder, PdfPageChild& documentCheck, const PickedFilesProgress& told,
                        const std::stop_token& stop, const OnFile& onFile, bool keepUndrawn = false);

private:
    enum class Copied { Whole, NotOpened, NotOrdinary, Failed, Stopped };
    // Copies file to copy (a free name in the work folder) in pieces, hearing the stop between
    // them. Only a regular file is copied, opened without waiting (NotOrdinary for anything
    // else); a copy not made whole is not left at its name.
    static Copied CopyHearingStop(const QString& file, const QString& copy, const std::stop_token& stop);
};
