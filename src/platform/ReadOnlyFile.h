#pragma once
// A file opened for reading by its path, held open as one descriptor while this lives: what a
// helper process is handed (platform/HelperProcess.h) instead of a path of the user's, and what
// the program copies and checks on the same bytes. Only a regular file opens: a pipe, a device
// or a folder at the path is refused at once instead of blocking the opening or a later read.

#include <QString>

namespace platform {

class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const QString& path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    // Whether it did not open because the path names something other than an ordinary file.
    bool NotOrdinary() const { return m_notOrdinary; }
    // The descriptor (close-on-exec, at offset 0 when opened); -1 when the file did not open.
    int Descriptor() const { return m_fd; }
    // Why it did not open (the system's words); empty when it did.
    QString ErrorString() const { return m_error; }

private:
    int m_fd = -1;
    bool m_notOrdinary = false;
    QString m_error;
};

// What a user is told of a path that names a pipe, a device, a folder or another thing that is
// no ordinary file: such a thing is never taken as a file.
QString NotOrdinaryFileReason();

}  // namespace platform
