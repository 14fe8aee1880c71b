#include "foundation/WorkerFailure.h"

#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"

#include <QStringList>
#include <QtGlobal>

#include <atomic>
#include <mutex>
#include <new>
#include <system_error>

namespace {
// The works a test asked to throw; the count spares every other worker the lock.
std::mutex g_askedMutex;
QStringList g_asked;
std::atomic<int> g_askedCount{0};
}  // namespace

void ThrowInNextWorkOf(const QString& what)
{
    const std::lock_guard lock(g_askedMutex);
    g_asked.push_back(what);
    g_askedCount.store(int(g_asked.size()));
}

void ThrowIfAskedFor(const QString& what)
{
    if (g_askedCount.load() == 0)
        return;
    const std::lock_guard lock(g_askedMutex);
    if (!g_asked.removeOne(what))
        return;
    g_askedCount.store(int(g_asked.size()));
    throw std::bad_alloc();
}

QString LogWorkerFailure(const QString& what) noexcept
{
    // Known before anything is allocated: out of memory, the failure is still reported as such.
    bool outOfMemory = false;
    try {
        throw;
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    } catch (const std::system_error& e) {
        // A thread that could not be started: the system had no memory or threads left for it.
        outOfMemory = e.code() == std::errc::resource_unavailable_try_again || e.code() == std::errc::not_enough_memory;
    } catch (...) {
    }
    try {
        QString text = QStringLiteral("an unknown exception");
        try {
            throw;
        } catch (const std::exception& e) {
            text = QString::fromLocal8Bit(e.what());
        } catch (...) {
        }
        const QString line = QStringLiteral("%1 failed: %2").arg(what, text);
        qWarning("%s", qPrintable(line));
        if (theConfig.m_nIsWriteLog != 0)
            theCommonTool.WriteLog(theCommonTool.GetLogFilePath(), line + QStringLiteral("\r\n"));
        return outOfMemory ? OutOfMemoryText() : text;
    } catch (...) {
        // Out of memory even for the message: the failure is still reported, without its text.
        return outOfMemory ? OutOfMemoryText() : QString();
    }
}

QString OutOfMemoryText()
{
    return QStringLiteral("内存不足");
}
