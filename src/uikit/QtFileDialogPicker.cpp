/*
 * Answers the program's requests for files, a save name or a folder with modal QFileDialogs. Each
 * request builds its dialog inside a call on the GUI thread, starting in the folder StartFolder
 * picks, and passes it to Run, which shows it and remembers where the user chose. Choices of files
 * to open are then filtered down to ordinary files, with one message for what was left out. An
 * empty result means that nothing was chosen or nothing usable remained.
 */
#include "uikit/QtFileDialogPicker.h"

#include "platform/MessageBox.h"
#include "platform/ReadOnlyFile.h"
#include "uikit/FileDialogLook.h"
#include "uikit/GuiThreadCall.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStandardPaths>

namespace uikit {
QString DocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The reported location may be empty or name a folder that does not exist, so it is checked
    // before use.
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QStringList TypedFileNames(const QString& text)
{
    QStringList names;
    if (!text.contains(QLatin1Char('"'))) {
        if (!text.trimmed().isEmpty())
            names << text.trimmed();
        return names;
    }
    // "a" "b" "c": every second piece is a name, the others are what stands between them.
    const QStringList pieces = text.split(QLatin1Char('"'));
    // The text "a" "b" splits into an empty piece, a, a blank, b and an empty piece, so the names
    // sit at 1 and 3. A missing closing quote still yields its name.
    for (qsizetype i = 1; i < pieces.size(); i += 2) {
        const QString name = pieces[i].trimmed();
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    return names;
}
}  // namespace uikit

namespace {
// The extension of a filter that names exactly one ("Excel(*.xlsx)" → "xlsx"); empty otherwise.
QString FilterSuffix(const QString& filter)
{
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    QRegularExpressionMatchIterator matches = pattern.globalMatch(filter);
    if (!matches.hasNext())
        return {};
    const QString suffix = matches.next().captured(1);
    // A second match means the filter names several extensions: "Excel(*.xlsx *.xls)" gives an
    // empty suffix, as no single one can be chosen for the user.
    return matches.hasNext() ? QString() : suffix;
}

// Selects the first filter whose only extension equals the proposed name's, so "a.XLSX" picks
// "Excel(*.xlsx)", then keeps the dialog's default suffix in step with the filter. The selection
// has to come first, because the suffix is read from the selected filter.
void AddSuffixFromFilter(QFileDialog& dialog, const QString& proposedName)
{
    const QString proposed = QFileInfo(proposedName).suffix();
    for (const QString& filter : dialog.nameFilters()) {
        if (!proposed.isEmpty() && FilterSuffix(filter).compare(proposed, Qt::CaseInsensitive) == 0) {
            dialog.selectNameFilter(filter);
            break;
        }
    }
    dialog.setDefaultSuffix(FilterSuffix(dialog.selectedNameFilter()));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString& filter) { dialog.setDefaultSuffix(FilterSuffix(filter)); });
}
}  // namespace

QString QtFileDialogPicker::StartFolder(const QString& requested) const
{
    // A folder named by the caller is passed on unchecked; only the remembered one is tested,
    // since it may have been removed since.
    if (!requested.isEmpty())
        return requested;
    if (!m_lastFolder.isEmpty() && QFileInfo(m_lastFolder).isDir())
        return m_lastFolder;
    return uikit::DocumentsFolder();
}

// Cancelling returns an empty list and leaves the remembered folder alone. The folder is
// remembered before the callers filter the files, so it changes even when all of them are then
// left out.
QStringList QtFileDialogPicker::Run(QFileDialog& dialog)
{
    uikit::ApplyFileDialogLook(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    if (!chosen.isEmpty()) {
        const QFileInfo first(chosen.front());
        rememberFolder(dialog.fileMode() == QFileDialog::Directory ? first.absoluteFilePath() : first.absolutePath());
    }
    return chosen;
}

QStringList QtFileDialogPicker::WithTypedFiles(const QFileDialog& dialog, QStringList chosen)
{
    // The name box of Qt's own dialog; a desktop's dialog has none and answers whole.
    const auto* nameBox = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!nameBox)
        return OrdinaryFilesOnly(chosen, {});
    const QDir folder = dialog.directory();
    QStringList files;
    QStringList missing;
    for (const QString& name : uikit::TypedFileNames(nameBox->text())) {
        // A relative name is looked up in the folder the dialog shows, not in the process's
        // working directory.
        const QFileInfo typed(QFileInfo(name).isAbsolute() ? name : folder.filePath(name));
        if (typed.exists())
            files << typed.absoluteFilePath();
        else
            missing << name;
    }
    for (const QString& file : chosen) {
        // Compared as absolute paths, so a file both typed and selected in the list is returned
        // once.
        if (!files.contains(QFileInfo(file).absoluteFilePath()))
            files << file;
    }
    return OrdinaryFilesOnly(files, missing);
}

QStringList QtFileDialogPicker::OrdinaryFilesOnly(const QStringList& files, const QStringList& missing)
{
    QStringList ordinary;
    QStringList other;
    for (const QString& file : files) {
        // False for a path that no longer exists too, so a file deleted since it was chosen is
        // also left out.
        if (QFileInfo(file).isFile())
            ordinary << file;
        else
            other << QFileInfo(file).fileName();
    }
    QStringList said;
    if (!missing.isEmpty())
        said << QStringLiteral("以下文件不存在，未被选中：\n%1").arg(missing.join(QLatin1Char('\n')));
    if (!other.isEmpty())
        said << QStringLiteral("以下名称%1（而是管道、设备或文件夹等），未被选中：\n%2")
                    .arg(platform::NotOrdinaryFileReason(), other.join(QLatin1Char('\n')));
    // Both lists go into a single box, and it appears only when something was left out.
    if (!said.isEmpty())
        platform::ShowMessage(said.join(QStringLiteral("\n\n")), platform::MsgOk | platform::MsgIconWarning);
    return ordinary;
}

QString QtFileDialogPicker::lastFolder() const
{
    return m_lastFolder;
}

void QtFileDialogPicker::rememberFolder(const QString& folder)
{
    m_lastFolder = folder;
}

QStringList QtFileDialogPicker::openFiles(const platform::OpenFileRequest& request)
{
    QStringList files;
    // The lambda fills a local by reference, which relies on the call returning only after the
    // dialog has been answered.
    uikit::CallOnGuiThread([&] {
        QFileDialog dialog(QApplication::activeWindow(), request.caption, StartFolder(request.directory), request.filter);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        files = Run(dialog);
        // Only a dialog for several files has its name box read; a single choice is just checked
        // for being an ordinary file.
        if (!files.isEmpty())
            files = request.multiple ? WithTypedFiles(dialog, files) : OrdinaryFilesOnly(files, {});
    });
    return files;
}

QString QtFileDialogPicker::saveFile(const platform::SaveFileRequest& request)
{
    QString file;
    uikit::CallOnGuiThread([&] {
        const QString folder = StartFolder(request.directory);
        // Joining the name to the folder opens the dialog there with the name already filled in;
        // an absolute proposed name is kept as it is and overrides the folder.
        const QString start = request.proposedName.isEmpty() ? folder : QDir(folder).filePath(request.proposedName);
        QFileDialog dialog(QApplication::activeWindow(), request.caption, start, request.filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The dialog asks before an existing file is replaced.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
        if (request.suffixFromFilter)
            AddSuffixFromFilter(dialog, request.proposedName);
        // The first entry, or an empty string when the dialog was cancelled and the list is empty.
        file = Run(dialog).value(0);
    });
    return file;
}

QString QtFileDialogPicker::folder(const platform::FolderRequest& request)
{
    QString chosen;
    uikit::CallOnGuiThread([&] {
        QFileDialog dialog(QApplication::activeWindow(), request.caption, StartFolder(request.directory));
        dialog.setFileMode(QFileDialog::Directory);
        // Takes effect only in Directory mode, which is set just before.
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        chosen = Run(dialog).value(0);
    });
    return chosen;
}

namespace uikit {
void InstallFilePicker()
{
    platform::SetFilePicker(std::make_shared<QtFileDialogPicker>());
}
}  // namespace uikit
