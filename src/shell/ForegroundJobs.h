#pragma once
// The jobs a window is waiting for right now (RunWithoutFreezing), each with its own stop, so
// that the end of a session can stop them all and let their windows' nested loops unwind
// before anything is closed. GUI thread only.

#include <list>
#include <stop_token>

class ForegroundJobs
{
public:
    // One running job: registered while it lives. A job started while the jobs are being stopped
    // starts stopped, so its requests return at once.
    class Job
    {
    public:
        Job();
        ~Job();
        Job(const Job&) = delete;
        Job& operator=(const Job&) = delete;

        std::stop_token token() const { return m_entry->get_token(); }

    private:
        std::list<std::stop_source>::iterator m_entry;
    };

    // Requests the stop of every running job and of every job started until Resume().
    static void StopAll();
    // Jobs started from now on run normally again.
    static void Resume();
    static int RunningCount();

private:
    static std::list<std::stop_source>& Running();
    static bool& Stopping();
};
