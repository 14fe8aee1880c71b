#pragma once
// A file written whole or not at all. The bytes go to a file without a name, made in the target's
// folder, which gets the target's name only on commit(): a listing never shows a half-written
// file, and a program that dies while writing leaves nothing behind. Where the file system makes
// no nameless files, the bytes go to a hidden name beside the target instead (left behind only
// when the program dies while writing). Where it makes no links either and cannot rename
// without replacing (FAT or a network share through FUSE), no file is given a name chosen as
// free (KeepExisting): the commit fails with NoSafeNamingText(), as nothing there could keep a
// file another program puts at the name meanwhile. Every write goes through the
// descriptor the file was made with, or through DescriptorPath(), which leads to that same open
// file; no name is opened again, so a link placed on the way leads nowhere.
// A file the user keeps, or the program reads back as its state, is synced to disk before it
// takes its name. A scratch file in the private temporary folder (previews, downloads about
// to be shown or sent on) is not: losing it in a crash costs nothing, while a sync costs
// milliseconds for every page.
// The commit puts the file at the directory entry itself, never follows a link there, and
// answers true only when the target's name then holds the file written. The file takes the mode
// ModeOnPlacing gives it; a file system that keeps no modes (FAT on a USB stick) takes the file
// all the same, with the mode its mount gives every file.
// A write that fails or is cut short (a full disk, a file size limit) fails the commit with the
// system's reason.

#include "foundation/FileSystemCalls.h"

#include <QIODevice>
#include <QString>

#include <memory>

class OutputFile {
public:
    // What the commit does with a directory entry that has the target's name by then.
    enum class AtTarget {
        Replace,  // replaced: a file the user agreed to overwrite, or the program's own file
        // Kept, and the commit fails: the name was chosen because it was free, so whatever
        // took it since (a dangling link included) belongs to someone else.
        KeepExisting,
    };

    // calls: the system calls to make; tests pass calls that answer as another file system does.
    explicit OutputFile(const QString& path, AtTarget atTarget = AtTarget::Replace,
                        const FileSystemCalls& calls = FileSystemCalls::Kernel());
    ~OutputFile();  // an uncommitted file is dropped
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Whether the path lies in the private temporary folder, so it is written without a sync.
    static bool IsScratchPath(const QString& path);
    // The reason a commit gives when the target's name holds another file than the one written.
    static QString NameTakenText();
    // The reason a commit to a name chosen as free gives where the file system can give no name
    // without replacing what arrives there meanwhile.
    static QString NoSafeNamingText();

    // The committed file is readable and writable by its owner alone, whatever it replaces
    // (files that hold sign-in keys). Called before commit().
    void setOwnerOnly() { m_ownerOnly = true; }

    bool open();  // write-only
    qint64 write(const char* data, qint64 size);
    qint64 write(const QByteArray& data) { return write(data.constData(), data.size()); }
    // The device to hand to writers such as QImageWriter; valid once open() succeeded.
    QIODevice* device();
    // A path that opens the file being written, for a library that writes only to a file it
    // opens by name (the descriptor's entry under /proc, which no one else can redirect); empty
    // before open(). What is written through it bypasses write() and device(): the caller checks
    // it is whole before commit().
    QByteArray DescriptorPath() const;
    // Gives the written file the target's name; false on any failure, with the target as it was,
    // and false also when the name holds another writer's file once ours was placed (that writer
    // replaced ours, and its file stays).
    bool commit();
    void cancelWriting();
    QString errorString() const;

private:
    bool Fail(const QString& reason);
    bool Fail(int error);
    // Gives the written file the target's name; false with the reason when it cannot.
    bool Place(const QByteArray& name);
    // Closes the file; a named work file not placed is removed.
    void Release();

    QString m_path;
    AtTarget m_atTarget;
    bool m_kept;  // synced, and given the permissions a kept file has
    bool m_ownerOnly = false;
    int m_folder = -1;          // the target's folder, held open from open() to the end
    int m_descriptor = -1;      // the file written, which m_pending writes through
    class Writer;
    std::unique_ptr<Writer> m_pending;
    QByteArray m_workName;      // the hidden name where the file system makes no nameless files
    bool m_failed = false;
    QString m_error;
    const FileSystemCalls& m_calls;
};
