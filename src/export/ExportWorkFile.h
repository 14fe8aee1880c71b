#pragma once
// A file of the private temporary work folder that one export step made: removed when the
// object ends unless it was moved into place first.

#include "foundation/OutputFile.h"

#include <QString>

class ExportWorkFile
{
public:
    ExportWorkFile() = default;
    explicit ExportWorkFile(QString path) : m_path(std::move(path)) {}
    ~ExportWorkFile();
    ExportWorkFile(ExportWorkFile&& other) noexcept;
    ExportWorkFile& operator=(ExportWorkFile&& other) noexcept;
    ExportWorkFile(const ExportWorkFile&) = delete;
    ExportWorkFile& operator=(const ExportWorkFile&) = delete;

    // Empty when the step made no file.
    bool IsEmpty() const { return m_path.isEmpty(); }
    const QString& Path() const { return m_path; }
    // The file's bytes; empty when it cannot be read.
    QByteArray Bytes() const;

    // Puts the file at target, replacing a file there in one step, so the target holds either
    // its old bytes or all the new ones; with KeepExisting (a target chosen as a free name)
    // anything that took the name since stays and the move fails. A link at the target is never
    // followed. Afterwards this object holds no file. False, with the reason and the target
    // untouched, when it cannot be moved.
    bool MoveTo(const QString& target, QString* reason = nullptr,
                OutputFile::AtTarget atTarget = OutputFile::AtTarget::Replace);
    // Removes the file now.
    void Remove();

private:
    QString m_path;
};
