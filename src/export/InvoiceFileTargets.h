#pragma once
// The names of the files one invoice of a per-file export writes: the invoice's own file from
// the chosen path and the invoice's number, settled with the user when that name is taken, and
// its voucher and attachment files beside it. A companion file follows the invoice's answer: it
// replaces its namesake when the invoice's file replaced one; when the invoice's name was free,
// a taken companion name is asked about like the invoice's.

#include "foundation/OutputFile.h"
#include "uikit/FileNameConflictResolver.h"

#include <QSet>
#include <QString>

class InvoiceFileTargets
{
public:
    enum class Start { Write, Skip, CancelExport };

    // resolver asks the user and keeps an apply-to-all answer for the whole export.
    explicit InvoiceFileTargets(FileNameConflictResolver& resolver);

    // Settles the invoice file of the numbered invoice (from 1): the chosen path without the
    // kind's ending, the number in at least four digits, then the ending ("inv" gives
    // "inv0001.pdf"). Skip: nothing of this invoice is written. CancelExport: the user ended the
    // export (the progress dialog is closed).
    Start Begin(const QString& chosenPath, const QString& ending, int number);
    // The invoice's file as settled ("inv0001(副).pdf" after keep-both).
    const QString& InvoicePath() const { return m_invoicePath; }
    // A companion's name: the invoice's file without its ending, then suffix
    // ("_查验凭证.pdf", "_附件2.pdf").
    QString CompanionPath(const QString& suffix) const;
    // Where the companion is written (Write), or Skip for that file alone, or CancelExport.
    FileNameConflictResolver::Decision SettleCompanion(const QString& suffix);
    // How a settled file of this invoice is written: over its namesake when the user chose to
    // replace it, else into a name found free, which keeps whatever took it since.
    OutputFile::AtTarget AtTarget(const QString& path) const;

private:
    FileNameConflictResolver& m_resolver;
    QString m_invoicePath;
    QString m_ending;
    bool m_replacing = false;  // the invoice's answer was to replace its namesake
    QSet<QString> m_replacedPaths;  // settled files of this invoice that replace a namesake
};
