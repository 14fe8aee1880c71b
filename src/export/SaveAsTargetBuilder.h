#pragma once
// The local files of one save-as of an invoice into a folder the user chose, and the server
// names they come from. The invoice file is named after the file the user uploaded, or after
// the time of the save; its voucher and attachments are named after the invoice file. Names
// the service gives pass through SafeBaseName, every file lies directly inside the folder, and
// a name already taken gets "(副)", "(副2)", … so that no file is overwritten. A builder is
// one save: a name it gave is taken for every later target of that save, also before its file
// is written, and a long name is cut in its invoice part, never in "_凭证", "_附件_…" or the ending.

#include "foundation/InvoiceInfo.h"

#include <QDateTime>
#include <QSet>
#include <QString>

class SaveAsTargetBuilder {
public:
    explicit SaveAsTargetBuilder(const QString& folder);

    // The invoice file: the upload name, else the time name "YYYYMMDDhhmmss" + milliseconds (at
    // least two digits) + the ending of the invoice's picture.
    QString InvoiceTarget(const InvoiceInfo& invoice, const QDateTime& now);
    // "<invoice file without ending>_凭证.<voucher ending>".
    QString VoucherTarget(const QString& invoiceTarget, const QString& voucherServerName);
    // "<invoice file without ending>_附件_<file name>", or "…_附件_<number, four digits>.<ending>"
    // when the service knows no file name; index counts from 0.
    QString AttachmentTarget(const QString& invoiceTarget, int index, const QString& serverName,
                             const QString& fileName);

    // A file just written at target whose bytes are a picture of another format than its
    // ending says (a PNG upload is stored as the JPEG copy made of it) is moved to the same name
    // with its format's ending, as a free name of this save. Returns where the file now is.
    QString MatchEndingToContents(const QString& target);

    // The server name of the invoice's own file: the OFD file of an OFD pair; for an uploaded
    // file the name it was stored under ("originalImgs/…/<input time digits>_<upload name>").
    static QString InvoiceServerName(const InvoiceInfo& invoice);
    // A name "a.ofd,b.jpg" stands for both files; saving takes the OFD file "a.ofd".
    static QString OfdFilePart(const QString& serverName);
    // The input time as digits: separators gone, the fraction padded to three digits.
    static QString InputTimeDigits(const QString& inputTime);

    // Whether the path names a file directly inside the folder.
    bool IsInsideFolder(const QString& path) const;

private:
    QString InFolder(const QString& fileName, const QString& fallback) const;
    // The path, or the first free name beside it, taken for the rest of this save.
    QString Claim(const QString& path);

    QString m_folder;
    QSet<QString> m_claimed;
};
