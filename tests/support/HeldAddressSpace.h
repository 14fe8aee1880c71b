#pragma once
// Holds this process to little more address space than it has mapped now (RLIMIT_AS, as
// `prlimit --as` sets it), for tests of what the program does once memory runs out: the
// allocation that passes the room fails, as it would on a machine out of memory.

#include <QByteArray>
#include <QFile>
#include <QList>

#include <sys/resource.h>

namespace testsupport {

// The address space this process has mapped now, in bytes; 0 when it cannot be read.
inline rlim_t MappedBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return rlim_t(line.mid(7).trimmed().split(' ').front().toULongLong()) * 1024;
    return 0;
}

// While it lives, the process may map room bytes more than it has now; the limit before is
// back afterwards.
class HeldAddressSpace {
public:
    explicit HeldAddressSpace(rlim_t room)
    {
        m_held = ::getrlimit(RLIMIT_AS, &m_before) == 0;
        rlimit held = m_before;
        held.rlim_cur = MappedBytes() + room;
        m_held = m_held && held.rlim_cur > room && ::setrlimit(RLIMIT_AS, &held) == 0;
    }
    ~HeldAddressSpace() { Release(); }
    HeldAddressSpace(const HeldAddressSpace&) = delete;
    HeldAddressSpace& operator=(const HeldAddressSpace&) = delete;

    bool Held() const { return m_held; }
    void Release()
    {
        if (m_held)
            ::setrlimit(RLIMIT_AS, &m_before);
        m_held = false;
    }

private:
    rlimit m_before{};
    bool m_held = false;
};

}  // namespace testsupport
