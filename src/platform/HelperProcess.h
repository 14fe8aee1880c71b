#pragma once
// One of the program's helper executables (beside the program, else in the build tree) running
// as a process of its own, spoken to through its standard input and output: the program hands
// hostile input to a helper so that a fault, a runaway allocation or an endless loop in a library
// ends or stalls that process, never the program. Every wait on the helper has a deadline and
// ends at once when the caller's stop is requested; the helper is killed and reaped when the
// object dies, so no helper outlives its owner. A helper is killed as well when the thread that
// started it ends (it asks the kernel for that at its start), so an owner that may be used from
// several threads starts it anew when it finds it gone.
//
// A helper starts sealed off from the program: it holds no descriptor but its own socket and
// errors pipe (none of the program's files, listening sockets or connections), runs with the
// default signal mask and handlers, and sees a small fixed environment (HelperEnvironment), not
// the user's whole one; its process limits and its seal (an allowlist of system calls, reads
// only where its work needs them, no writes) it sets itself before it reads any input
// (app/HelperProcessStart.h). It is handed the files it reads as open descriptors (Write), so
// it needs no path of the user's; the program, undumpable (CloseProgramToHelpers), is closed to
// it through /proc and ptrace. Its errors come to this object through a pipe of their own: read
// while it is waited on, the first kKeptErrorBytes kept and the rest only counted, and handed
// once to the log function when the helper ends; what a helper says there of its seal (what the
// kernel lacks, a system call it was refused: platform/HelperStartStatus.h) is logged once in the
// program's life, whichever helper says it. A helper stopped from outside (SIGSTOP, a debugger)
// makes no progress: a wait ends at once with Halted. A helper held to a CPU time
// (LimitCpuFromNow) is killed by the wait that finds it past it, whatever it did to its own
// limits and timers.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <stop_token>
#include <sys/types.h>

namespace platform {

class HelperProcess {
public:
    using Deadline = std::chrono::steady_clock::time_point;
    // Takes one line about what a helper wrote to its errors.
    using ErrorsLog = std::function<void(const QString&)>;

    // Of what a helper writes to its errors, this much is kept for the log: enough for the
    // messages of a failure, never a flood of warnings.
    static constexpr qsizetype kKeptErrorBytes = 4096;

    // Closes the program to its helpers and to every other process of its user: no core dump,
    // and /proc/<program>/{environ,fd,mem,maps} and ptrace open only to the superuser. Called
    // first thing in main. A helper makes itself undumpable as well at its start.
    static bool CloseProgramToHelpers();
    // Why a helper's wait status tells that it could not work sealed (the kernel takes no filter
    // of system calls, it could not hold itself to its limits, a system call its seal refuses
    // ended it), in words for a failure's message; empty for any other status.
    static QString SealFailure(int status);
    // The helper of this name beside the running executable, else the one of the build tree.
    static QString PathOf(const QString& name);
    // The environment every helper starts with: a fixed PATH, a UTF-8 C locale and huge pages
    // for the allocator's large blocks, and of the program's own only what the libraries in a
    // helper read (home and XDG folders, fontconfig's settings, the temporary folder, the library
    // and Qt plugin paths, a sanitizer's options), where set.
    static QList<QByteArray> HelperEnvironment();

    explicit HelperProcess(ErrorsLog logErrors = {});
    // Kills the helper, if one runs, and reaps it.
    ~HelperProcess();
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    // Starts the helper with these arguments (after its own name): its standard input and output
    // are one socket to this object, its errors a pipe to this object. False with error when it
    // cannot start. Arguments given as bytes go as they are (a path in the file system's
    // encoding), texts in UTF-8.
    bool Start(const QString& executable, const QList<QByteArray>& arguments, QString& error);
    bool Start(const QString& executable, const QStringList& arguments, QString& error);
    bool Running() const { return m_pid > 0; }
    // Whether a helper that was started has ended since (killed from outside, say): it is then
    // reaped and no longer Running.
    bool EndedMeanwhile();
    // Whether the running helper is stopped (SIGSTOP, a debugger) and so makes no progress.
    bool Halted() const;
    // Holds the running helper to ms more CPU time from now on (all its threads): a wait that
    // finds it past that kills it and ends as Ended, and PastCpuLimit says so until the next
    // start. The helper's own limits and timers are its to keep; this one is the program's.
    void LimitCpuFromNow(qint64 ms);
    bool PastCpuLimit() const { return m_pastCpuLimit; }
    // The CPU time the running helper has used so far, all its threads, in milliseconds; -1 when
    // none runs or it cannot be read.
    qint64 CpuMsUsed() const;

    enum class Io { Done, Ended, TimedOut, Stopped, Halted };
    // Writes all of bytes to the helper's input; Ended when the helper closed it (it ended). The
    // descriptors given go with the first byte (app/HelperDescriptors.h), as copies: the caller
    // keeps and closes its own.
    Io Write(const QByteArray& bytes, Deadline deadline, const std::stop_token& stop, const QList<int>& descriptors = {});
    // Reads exactly size bytes of the helper's output into out; Ended when the output ended first.
    Io Read(char* out, qint64 size, Deadline deadline, const std::stop_token& stop);
    // Reads what the helper has written so far, at least one byte and at most most, into out;
    // got says how many. Ended when its output ended.
    Io ReadSome(char* out, qint64 most, qint64& got, Deadline deadline, const std::stop_token& stop);

    // Kills the helper and reaps it; its wait status, or -1 when none ran.
    int Kill();
    // The last kLastErrorBytes the helper wrote to its errors (a library's last words before it
    // aborted), kept after it was reaped until the next start.
    QByteArray LastErrors() const { return m_lastErrors; }
    static constexpr qsizetype kLastErrorBytes = 64;
    // Waits for the helper to end of itself (its input closed first) and reaps it; its wait
    // status. Killed when it is still there at the deadline.
    int Finish(Deadline deadline);

private:
    Io Wait(short events, Deadline deadline, const std::stop_token& stop);
    // One sendmsg of bytes with the descriptors; what it returns.
    ssize_t SendWithDescriptors(const QByteArray& bytes, const QList<int>& descriptors);
    // Reads what the helper wrote to its errors so far, a bounded amount at a time.
    void ReadErrors();
    // After the helper was reaped: the rest of its errors read, logged once, the pipes closed.
    void Reaped();
    // Logs what the helper said of its seal, once in the program's life each; the rest of its
    // errors.
    QString TakeSealNotices(const QString& errors) const;
    // Whether the running helper used more CPU time than it is held to: then killed.
    bool KilledPastCpuLimit();
    void CloseAll();

    ErrorsLog m_logErrors;
    QString m_name;
    pid_t m_pid = -1;
    int m_socket = -1;  // the helper's standard input and output
    int m_errors = -1;  // the reading end of the helper's errors
    QByteArray m_keptErrors;
    QByteArray m_lastErrors;
    qint64 m_errorBytes = 0;
    qint64 m_cpuLimitMs = -1;  // the CPU time the running helper may reach, -1 for none
    bool m_pastCpuLimit = false;
};

}  // namespace platform
