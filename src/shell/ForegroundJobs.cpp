/*
 * Keeps one shared list of stop sources, an entry per living Job, and a flag for jobs born during
 * a stop.
 */
#include "shell/ForegroundJobs.h"

std::list<std::stop_source>& ForegroundJobs::Running()
{
    static std::list<std::stop_source> running;
    return running;
}

bool& ForegroundJobs::Stopping()
{
    static bool stopping = false;
    return stopping;
}

ForegroundJobs::Job::Job()
    : m_entry(Running().emplace(Running().end()))
{
    if (Stopping())
        m_entry->request_stop();
}

// List iterators survive other entries' insertion and removal, so jobs may end in any order.
ForegroundJobs::Job::~Job()
{
    Running().erase(m_entry);
}

void ForegroundJobs::StopAll()
{
    Stopping() = true;
    for (std::stop_source& job : Running())
        job.request_stop();
}

void ForegroundJobs::Resume()
{
    Stopping() = false;
}

int ForegroundJobs::RunningCount()
{
    return int(Running().size());
}
