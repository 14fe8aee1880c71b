#pragma once
// How an update ends once its download thread is done: the setup program is started, the user
// signed out and the process ended. The program uses the real steps; tests record them.
// Every step may be called from the download thread.

#include <QString>
#include <functional>

struct UpdateFinishing
{
    // Starts the setup program (made executable first) in folder; false when it could not start.
    std::function<bool(const QString& program, const QString& folder)> startInstaller;
    std::function<void()> signOut;
    // Ends the process at once: the application's exit step does not run.
    std::function<void()> endProcess;

    // The running program's steps: a detached process, /users/logout for the signed-in user
    // (nothing when no session exists yet), and an immediate exit with code 0. Reads the session
    // when called, on the GUI thread.
    static UpdateFinishing ForProgram();
    // Makes the file executable by its owner and starts it detached; never asks for rights.
    static bool StartDetachedInstaller(const QString& program, const QString& folder);
};
