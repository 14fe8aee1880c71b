/*
 * Settles the file names of one invoice at a time and remembers which of them replace an existing
 * file. Begin has to return Write before the other methods are used, since they build on the path
 * and ending it stores. AtTarget then answers from the set that Begin and SettleCompanion fill.
 */
#include "export/InvoiceFileTargets.h"

#include "export/ExportTargetPath.h"
#include "foundation/DirectoryEntry.h"


InvoiceFileTargets::InvoiceFileTargets(FileNameConflictResolver& resolver) : m_resolver(resolver) {}

InvoiceFileTargets::Start InvoiceFileTargets::Begin(const QString& chosenPath, const QString& ending, int number)
{
    m_ending = ending;
    const QString wanted = ExportTargetPath(chosenPath, ending, number);
    // Looked up before Resolve, because an answer with the unchanged path means replacing only if
    // the name was taken.
    const bool taken = HasDirectoryEntry(wanted);
    const FileNameConflictResolver::Decision decision = m_resolver.Resolve(wanted);
    switch (decision.action) {
    case FileNameConflictResolver::Decision::CancelExport: return Start::CancelExport;
    case FileNameConflictResolver::Decision::Skip: return Start::Skip;
    case FileNameConflictResolver::Decision::Write: break;
    }
    m_invoicePath = decision.path;
    m_replacing = taken && decision.path == wanted;
    m_replacedPaths.clear();
    if (m_replacing)
        m_replacedPaths.insert(m_invoicePath);
    return Start::Write;
}

QString InvoiceFileTargets::CompanionPath(const QString& suffix) const
{
    // With "inv0001(副).pdf" and the ending ".pdf", cutting four characters leaves "inv0001(副)", so
    // the companions carry the keep-both mark too.
    return m_invoicePath.left(m_invoicePath.size() - m_ending.size()) + suffix;
}

FileNameConflictResolver::Decision InvoiceFileTargets::SettleCompanion(const QString& suffix)
{
    const QString path = CompanionPath(suffix);
    if (m_replacing) {
        m_replacedPaths.insert(path);
        return {FileNameConflictResolver::Decision::Write, path};
    }
    const bool taken = HasDirectoryEntry(path);
    const FileNameConflictResolver::Decision decision = m_resolver.Resolve(path);
    if (decision.action == FileNameConflictResolver::Decision::Write && taken && decision.path == path)
        m_replacedPaths.insert(path);
    return decision;
}

OutputFile::AtTarget InvoiceFileTargets::AtTarget(const QString& path) const
{
    return m_replacedPaths.contains(path) ? OutputFile::AtTarget::Replace : OutputFile::AtTarget::KeepExisting;
}
