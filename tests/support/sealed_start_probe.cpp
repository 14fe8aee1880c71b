// Goes through the start every helper of the program goes through (app/HelperProcessStart.h),
// then tries what a helper taken over by a hostile file would try, and what a helper itself may
// do: a line for each on its standard output, "<what> started" or "<what> refused".
// usage: sealed_start_probe <the program's process id>

#include "app/HelperProcessStart.h"

#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

void Say(const char* what, bool started)
{
    std::printf("%s %s\n", what, started ? "started" : "refused");
    std::fflush(stdout);
}

// Reaps a child that did start, so that none is left whatever the seal does.
bool Started(pid_t child)
{
    if (child <= 0)
        return false;
    ::waitpid(child, nullptr, 0);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    long long parent = 0;
    if (argc != 2 || !helperstart::ParseCount(argv[1], parent))
        return helperstart::kBadArguments;
    if (const int failed = helperstart::Begin(parent, 0))
        return failed;

    bool threaded = false;
    try {
        std::thread([&threaded] { threaded = true; }).join();
    } catch (const std::system_error&) {
    }
    Say("thread", threaded);

    const pid_t forked = ::fork();
    if (forked == 0)
        ::_exit(0);
    Say("fork", Started(forked));

    char program[] = "/bin/true";
    char* const arguments[] = {program, nullptr};
    char* const environment[] = {nullptr};
    pid_t spawned = -1;
    Say("spawn", ::posix_spawn(&spawned, program, nullptr, nullptr, arguments, environment) == 0 && Started(spawned));

    // Only returns when refused: started, /bin/true takes this process's place and says nothing.
    ::execve(program, arguments, environment);
    Say("exec", false);
    return 0;
}
