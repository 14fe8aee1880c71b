/*
 * Resolve lets a free path through; for an occupied one it works out an alternative name, takes
 * the choice from m_choiceForAll or from the dialog in Ask, and turns it into a Decision. The
 * remembered choice lives in the object, so one resolver has to serve the whole export. No name is
 * reserved here: a file should be written before the next path is resolved.
 */
#include "uikit/FileNameConflictResolver.h"

#include "foundation/DirectoryEntry.h"
#include "uikit/CDlgCopyFile.h"
#include "uikit/CDlgProgress.h"
#include "uikit/GuiThreadCall.h"


FileNameConflictResolver::FileNameConflictResolver(CDlgProgress* progress)
    : m_progress(progress)
{
}

QString FileNameConflictResolver::NewNameFor(const QString& targetPath,
                                            const std::function<bool(const QString&)>& isTaken)
{
    const auto taken = [&isTaken](const QString& path) { return HasDirectoryEntry(path) || (isTaken && isTaken(path)); };
    // The extension is looked for in the file name only: a dot in a folder name is not one.
    const int slash = targetPath.lastIndexOf(QLatin1Char('/'));
    const int dot = targetPath.lastIndexOf(QLatin1Char('.'));
    // "/a.b/report" has its last dot before the last slash, so it counts as having no extension;
    // with neither present both are -1, with the same result.
    const bool hasExtension = dot > slash;
    const QString base = hasExtension ? targetPath.left(dot) : targetPath;
    const QString extension = hasExtension ? targetPath.mid(dot) : QString();

    // The two-argument arg replaces both places in one pass, so a "%1" inside the file name stays
    // as it is.
    QString candidate = QStringLiteral("%1(副)%2").arg(base, extension);
    for (int number = 2; taken(candidate); ++number)
        candidate = QStringLiteral("%1(副%2)%3").arg(base, QString::number(number), extension);
    return candidate;
}

FileNameConflictResolver::Answer FileNameConflictResolver::Ask(const QString& targetPath, const QString& newName)
{
    Answer answer;
    // If the job is stopped before the dialog opens, the call never runs and accepted stays false,
    // which Resolve treats as a cancel.
    uikit::CallOnGuiThread([&] {
        CDlgCopyFile dialog;
        const int slash = targetPath.lastIndexOf(QLatin1Char('/'));
        dialog.m_strFileName = targetPath.mid(slash + 1);
        dialog.m_strFilePath = targetPath.left(slash + 1);
        dialog.m_strReName = newName;
        answer.accepted = dialog.exec() == QDialog::Accepted;
        answer.choice = dialog.m_nChoice;
        answer.applyToAll = dialog.m_bApplyToAll;
    });
    return answer;
}

FileNameConflictResolver::Decision FileNameConflictResolver::Resolve(const QString& targetPath)
{
    if (!HasDirectoryEntry(targetPath))
        return {Decision::Write, targetPath};

    const QString newName = NewNameFor(targetPath);
    int choice;
    if (m_choiceForAll) {
        choice = *m_choiceForAll;
    } else {
        const Answer answer = Ask(targetPath, newName);
        if (!answer.accepted) {
            if (m_progress)
                m_progress->CloseProgress();
            return {Decision::CancelExport, {}};
        }
        choice = answer.choice;
        // Reached only for an accepted dialog, so a cancel is never remembered.
        if (answer.applyToAll)
            m_choiceForAll = choice;
    }

    switch (choice) {
    case CDlgCopyFile::ChoiceReplace: return {Decision::Write, targetPath};
    case CDlgCopyFile::ChoiceNewName: return {Decision::Write, newName};
    // Any choice other than the two above leaves the existing file alone.
    default: return {Decision::Skip, {}};
    }
}
