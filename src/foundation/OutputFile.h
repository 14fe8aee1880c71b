#pragma once
// A file written whole or not at all: the bytes go to a new file beside the target, which
// replaces the target only on commit(). A file the user keeps, or the program reads back as its
// state, is synced to disk before it replaces the old one. A scratch file in the private
// temporary folder (previews, downloads about to be shown or sent on) is only renamed: losing
// it in a crash costs nothing, while a sync costs milliseconds for every page.
// The commit replaces the directory entry itself: a symbolic link at the target is replaced by
// the file, never followed to wherever it points.

#include <QFile>
#include <QString>

#include <memory>

class OutputFile {
public:
    explicit OutputFile(const QString& path);
    ~OutputFile();  // an uncommitted file is dropped
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Whether the path lies in the private temporary folder, so it is written without a sync.
    static bool IsScratchPath(const QString& path);

    bool open();  // write-only
    qint64 write(const char* data, qint64 size);
    qint64 write(const QByteArray& data) { return write(data.constData(), data.size()); }
    // The device to hand to writers such as QImageWriter; valid once open() succeeded.
    QIODevice* device();
    // Replaces the target with what was written; false (target untouched) on any failure.
    bool commit();
    void cancelWriting();
    QString errorString() const;

private:
    QString m_path;
    bool m_kept;  // synced, and given the permissions a kept file has
    std::unique_ptr<QFile> m_pending;
    bool m_failed = false;
    QString m_error;
};
