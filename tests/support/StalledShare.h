#pragma once
// A folder that stands for a network share that stopped answering: a FUSE file system mounted
// with no one serving it, so every look into it (a name looked up, a file opened, even without
// blocking) waits in the kernel until the share is cut off (abort()), which fails those calls
// with ENOTCONN, as a share given up on does. Cut off when the object goes. mounted() is false
// where the machine lets no FUSE file system be mounted; the test then says so and skips.

#include <QDir>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace testsupport {

class StalledShare {
public:
    // point: a folder of the test's own, made here; nothing else may look into it.
    explicit StalledShare(const QString& point) : m_point(point)
    {
        if (!QDir().mkpath(point))
            return;
        m_fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (m_fuse < 0)
            return;
        const QByteArray options = "fd=" + QByteArray::number(m_fuse) + ",rootmode=40000,user_id=" + QByteArray::number(::getuid())
                                   + ",group_id=" + QByteArray::number(::getgid());
        m_mounted = ::mount("stalled", QFile::encodeName(point).constData(), "fuse", MS_NOSUID | MS_NODEV, options.constData()) == 0;
        if (!m_mounted) {
            ::close(m_fuse);
            m_fuse = -1;
        }
    }
    ~StalledShare() { abort(); }
    StalledShare(const StalledShare&) = delete;
    StalledShare& operator=(const StalledShare&) = delete;

    bool mounted() const { return m_mounted; }
    QString path(const QString& name) const { return m_point + u'/' + name; }

    // Cuts the share off: every call waiting in it fails now.
    void abort()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_point).constData(), MNT_DETACH);
        m_mounted = false;
        if (m_fuse >= 0)
            ::close(m_fuse);
        m_fuse = -1;
    }

private:
    QString m_point;
    int m_fuse = -1;
    bool m_mounted = false;
};

}  // namespace testsupport
