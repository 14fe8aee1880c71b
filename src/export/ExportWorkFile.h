#pragma once
// A file of the private temporary work folder that one export step made: removed when the
// object ends unless it was moved into place first.

#include "foundation/FileSystemCalls.h"
#include "foundation/OutputFile.h"

#include <QString>

#include <sys/stat.h>

class ExportWorkFile
{
public:
    ExportWorkFile() = default;
    // calls: the system calls MoveTo makes; tests pass calls that answer as another file system.
    explicit ExportWorkFile(QString path, const FileSystemCalls& calls = FileSystemCalls::Kernel())
        : m_path(std::move(path)), m_calls(&calls)
    {
    }
    ~ExportWorkFile();
    ExportWorkFile(ExportWorkFile&& other) noexcept;
    ExportWorkFile& operator=(ExportWorkFile&& other) noexcept;
    ExportWorkFile(const ExportWorkFile&) = delete;
    ExportWorkFile& operator=(const ExportWorkFile&) = delete;

    // Empty when the step made no file.
    bool IsEmpty() const { return m_path.isEmpty(); }
    // Whether the file is a PDF page's picture the program drew: the resolution it declares,
    // whatever its value, gives the original page's physical size (a scan is drawn at its own).
    bool IsDrawnPage() const { return m_drawnPage; }
    void SetDrawnPage() { m_drawnPage = true; }
    const QString& Path() const { return m_path; }
    // The file's bytes; empty when it cannot be read.
    QByteArray Bytes() const;

    // Puts the file at target, synced first unless the target is itself a scratch file, with the
    // mode the file writer gives a file it places (ModeOnPlacing). It replaces a file there in one step, so the
    // target holds either its old bytes or all the new ones; with KeepExisting (a target chosen
    // as a free name) anything that took the name since stays and the move fails. A link at the
    // target is never followed. Afterwards this object holds no file. False with the reason when
    // it cannot be moved; the target is then as it was, unless another writer replaced the file
    // just placed, which stays.
    bool MoveTo(const QString& target, QString* reason = nullptr,
                OutputFile::AtTarget atTarget = OutputFile::AtTarget::Replace);
    // Removes the file now.
    void Remove();

private:
    // Gives the work file its mode and syncs it, and tells which file it is; empty, or the reason
    // it cannot be moved.
    QString Prepare(const QByteArray& to, const QString& target, struct stat* moved) const;

    QString m_path;
    const FileSystemCalls* m_calls = &FileSystemCalls::Kernel();
    bool m_drawnPage = false;
};
