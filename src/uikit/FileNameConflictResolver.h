#pragma once
// Decides, for one export, what happens to a target file that already exists: the user is asked
// with the file-name conflict dialog (on the GUI thread, also when the export runs on a worker),
// and a choice made "for all later conflicts" is kept for the rest of this export only.

#include <QString>

#include <functional>
#include <optional>

class CDlgProgress;

class FileNameConflictResolver {
public:
    struct Decision {
        enum Action { Write, Skip, CancelExport };
        Action action = Write;
        QString path;  // where to write, for Write
    };

    // The progress dialog of the export, closed when the user cancels; may be null.
    explicit FileNameConflictResolver(CDlgProgress* progress = nullptr);

    // What to do with the file about to be written at the target path. Cancelling the dialog
    // closes the progress dialog and answers CancelExport; files already written stay.
    Decision Resolve(const QString& targetPath);

    // The first free name of the form "a(副).pdf", "a(副2).pdf", "a(副3).pdf", ... beside the
    // target; a name without extension gets the mark at its end. A name is free when no
    // directory entry has it (a dangling link counts) and, given isTaken, isTaken says no (names promised to files not yet written).
    static QString NewNameFor(const QString& targetPath,
                              const std::function<bool(const QString&)>& isTaken = nullptr);

private:
    struct Answer {
        bool accepted = false;
        int choice = 1;
        bool applyToAll = false;
    };
    static Answer Ask(const QString& targetPath, const QString& newName);

    CDlgProgress* m_progress;
    std::optional<int> m_choiceForAll;
};
