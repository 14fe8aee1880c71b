/*
 * Finds threads of this process through /proc/self/task and judges from the system call each one
 * sleeps in whether it is at rest. The threads that share the caller's name are listed before and
 * after a tracked call, and the difference is remembered. Waiting then polls the remembered
 * threads, dropping those that ended, until the rest are quiet or the time is up.
 */
#include "imaging/BackendThreadWatch.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

namespace {

// A file that cannot be opened gives an empty result, the same as an empty file. Trimming removes
// the line feed the kernel puts at the end.
QByteArray ReadProcFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ? file.readAll().trimmed() : QByteArray();
}

QString TaskFolder(int thread)
{
    return QStringLiteral("/proc/self/task/%1").arg(thread);
}

// System calls in which a backend's reader waits for its peer or for time: the thread holds no
// lock of the C library there, and each is a cancellation point.
bool IsQuietSystemCall(long number)
{
    switch (number) {
    case SYS_read:
    case SYS_write:
    case SYS_readv:
    case SYS_writev:
    case SYS_ppoll:
    case SYS_pselect6:
    case SYS_clock_nanosleep:
    case SYS_epoll_pwait:
#ifdef SYS_poll
    case SYS_poll:
#endif
#ifdef SYS_select
    case SYS_select:
#endif
#ifdef SYS_nanosleep
    case SYS_nanosleep:
#endif
#ifdef SYS_epoll_wait
    case SYS_epoll_wait:
#endif
        return true;
    default:
        return false;
    }
}

enum class ThreadState { Ended, Quiet, Busy };

ThreadState StateOf(int thread)
{
    const QString folder = TaskFolder(thread);
    // "running", or the number of the system call the thread sleeps in, then its arguments.
    const QByteArray syscall = ReadProcFile(folder + "/syscall");
    // An unreadable state counts as ended only when the thread's folder is gone too. Otherwise it
    // is taken as busy, so lack of knowledge never passes for quiet.
    if (syscall.isEmpty())
        return QFile::exists(folder) ? ThreadState::Busy : ThreadState::Ended;
    bool isNumber = false;
    // "running" has no space, so left(-1) keeps the whole word, the conversion fails and the
    // thread is busy. On x86-64 a line starting with "0 " is a read, hence quiet.
    const long number = syscall.left(syscall.indexOf(' ')).toLong(&isNumber);
    return isNumber && IsQuietSystemCall(number) ? ThreadState::Quiet : ThreadState::Busy;
}

}  // namespace

std::vector<int> BackendThreadWatch::ThreadsNamedLikeThisOne()
{
    const int self = int(::gettid());
    const QByteArray ownName = ReadProcFile(TaskFolder(self) + "/comm");
    std::vector<int> threads;
    const QStringList entries = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        const int thread = entry.toInt();
        if (thread > 0 && thread != self && ReadProcFile(TaskFolder(thread) + "/comm") == ownName)
            threads.push_back(thread);
    }
    // RememberNewThreads searches the earlier list with binary_search, which needs this order; the
    // folder listing is sorted as text and would put 1000 before 999.
    std::sort(threads.begin(), threads.end());
    return threads;
}

void BackendThreadWatch::RememberNewThreads(const std::vector<int>& before)
{
    for (const int thread : ThreadsNamedLikeThisOne())
        if (!std::binary_search(before.begin(), before.end(), thread))
            m_threads.push_back(thread);
}

bool BackendThreadWatch::WaitUntilQuiet(std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        bool quiet = true;
        for (auto it = m_threads.begin(); it != m_threads.end();) {
            const ThreadState state = StateOf(*it);
            if (state == ThreadState::Ended) {
                it = m_threads.erase(it);
                continue;
            }
            // The pass goes on after a busy thread, so ended ones further along are still
            // forgotten.
            quiet = quiet && state == ThreadState::Quiet;
            ++it;
        }
        // With no thread left to watch, this holds on the first pass.
        if (quiet)
            return true;
        // Tested after a full look, so even a bound of zero checks the threads once.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
