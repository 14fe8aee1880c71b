#pragma once
// A FAT file system through FUSE, as a USB stick is mounted by a desktop without privileges:
// no nameless files, no modes, no links, no rename that refuses to replace. Made from a fresh
// image and mounted with fusefat while the object lives; mounted() is false where the machine
// lacks FUSE or the tools, and the test says so and skips.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <sys/vfs.h>

namespace testsupport {

class FatMount {
public:
    explicit FatMount(const QString& folder) : m_point(folder + QStringLiteral("/mnt"))
    {
        const QString image = folder + QStringLiteral("/fat.img");
        const QString format = QStandardPaths::findExecutable(QStringLiteral("mkfs.vfat"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        if (!QFile::exists(QStringLiteral("/dev/fuse")) || format.isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("fusefat")).isEmpty() || !QDir().mkpath(m_point))
            return;
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(16 << 20)) return;
        file.close();
        if (QProcess::execute(format, {QStringLiteral("-F"), QStringLiteral("16"), image}) != 0) return;
        // fusefat returns once the file system is mounted. The kernel closes a file towards FUSE
        // after close() has returned; a file removed before fusefat saw it closed would otherwise
        // stay as a hidden ".fuse_hidden" entry for a while, so files go at once (hard_remove), and
        // one thread answers the calls in the order they come (-s).
        if (QProcess::execute(QStringLiteral("fusefat"),
                              {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("rw+,hard_remove"), image, m_point}) != 0)
            return;
        constexpr long kFuseMagic = 0x65735546;
        struct statfs mounted {};
        m_mounted = ::statfs(QFile::encodeName(m_point).constData(), &mounted) == 0 && mounted.f_type == kFuseMagic;
    }
    ~FatMount()
    {
        if (m_mounted) QProcess::execute(QStringLiteral("fusermount"), {QStringLiteral("-u"), m_point});
    }
    FatMount(const FatMount&) = delete;
    FatMount& operator=(const FatMount&) = delete;

    bool mounted() const { return m_mounted; }
    const QString& point() const { return m_point; }

private:
    QString m_point;
    bool m_mounted = false;
};

}  // namespace testsupport
