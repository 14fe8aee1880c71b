#pragma once
// A folder mounted again through bindfs, the FUSE pass-through a desktop uses to share a folder
// with other owners or modes: every call goes through FUSE to the folder below. Mounted while the
// object lives; mounted() is false where the machine lacks FUSE or bindfs, and the test says so
// and skips.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <sys/vfs.h>

namespace testsupport {

class BindfsMount {
public:
    explicit BindfsMount(const QString& folder)
        : m_below(folder + QStringLiteral("/below")), m_point(folder + QStringLiteral("/mnt"))
    {
        if (!QFile::exists(QStringLiteral("/dev/fuse")) || QStandardPaths::findExecutable(QStringLiteral("bindfs")).isEmpty()
            || !QDir().mkpath(m_below) || !QDir().mkpath(m_point))
            return;
        // bindfs returns once the file system is mounted.
        if (QProcess::execute(QStringLiteral("bindfs"), {m_below, m_point}) != 0)
            return;
        constexpr long kFuseMagic = 0x65735546;
        struct statfs mounted {};
        m_mounted = ::statfs(QFile::encodeName(m_point).constData(), &mounted) == 0 && mounted.f_type == kFuseMagic;
    }
    ~BindfsMount()
    {
        if (m_mounted) QProcess::execute(QStringLiteral("fusermount"), {QStringLiteral("-u"), m_point});
    }
    BindfsMount(const BindfsMount&) = delete;
    BindfsMount& operator=(const BindfsMount&) = delete;

    bool mounted() const { return m_mounted; }
    const QString& point() const { return m_point; }

private:
    QString m_below;
    QString m_point;
    bool m_mounted = false;
};

}  // namespace testsupport
