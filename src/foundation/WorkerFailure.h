#pragma once
// A worker thread's work kept from ending the program: an exception that leaves it (memory run
// out, a library's own) would end the whole program when it left the thread. Caught here, it is
// logged with what the worker does and answered by the worker's own failure, which the worker
// reports as it reports any failure of its step (a refused picture, a failed upload, a read that
// gave nothing).

#include <QString>

#include <exception>
#include <utility>

// Logs the exception being handled (call it inside a catch) with what the worker does; returns
// its text for the failure the worker reports: OutOfMemoryText() when the memory ran out, or no
// thread could be started for lack of it (std::system_error of EAGAIN or ENOMEM).
QString LogWorkerFailure(const QString& what) noexcept;

// What the user is told of work that failed because the memory ran out.
QString OutOfMemoryText();

// For tests of the workers: the next work run by CatchWorkerFailure under the name what throws
// std::bad_alloc as it begins, once, as a work that runs out of memory would.
void ThrowInNextWorkOf(const QString& what);
// Throws when a test asked for it with ThrowInNextWorkOf(what).
void ThrowIfAskedFor(const QString& what);

// Runs a worker's report to its window (a queued call, which needs memory), keeping what it
// throws in the thread: logged under what; false then. Tests make it throw with
// ThrowInNextWorkOf(what).
template <class Report>
bool ReportCaught(const QString& what, Report&& report) noexcept
{
    try {
        ThrowIfAskedFor(what);
        std::forward<Report>(report)();
        return true;
    } catch (...) {
        LogWorkerFailure(what);
        return false;
    }
}

// body(), or failed(the exception's text) when body throws.
template <class Body, class Failed>
auto CatchWorkerFailure(const QString& what, Body&& body, Failed&& failed) -> decltype(body())
{
    try {
        ThrowIfAskedFor(what);
        return std::forward<Body>(body)();
    } catch (...) {
        return std::forward<Failed>(failed)(LogWorkerFailure(what));
    }
}
