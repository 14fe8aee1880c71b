#pragma once
// The helper processes a process has started, by the name the kernel keeps for them.

#include <QDir>
#include <QFile>
#include <QList>

namespace testsupport {

// The processes `parent` has started whose name begins with namePrefix (the kernel cuts a name to
// 15 characters), running or (with ended) ended and not yet reaped.
inline QList<int> ChildProcessesNamed(qint64 parent, const QByteArray& namePrefix, bool ended = false)
{
    QList<int> children;
    const QString parentPid = QString::number(parent);
    const QByteArray opening = '(' + namePrefix;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // pid (comm) state ppid ...
        const qsizetype close = line.lastIndexOf(')');
        if (close < 0 || !line.mid(0, close).contains(opening))
            continue;
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() > 1 && (fields[0] == "Z") == ended && QString::fromLatin1(fields[1]) == parentPid)
            children << pid.toInt();
    }
    return children;
}

}  // namespace testsupport
