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
// its text for the failure the worker reports.
QString LogWorkerFailure(const QString& what) noexcept;

// body(), or failed(the exception's text) when body throws.
template <class Body, class Failed>
auto CatchWorkerFailure(const QString& what, Body&& body, Failed&& failed) -> decltype(body())
{
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        return std::forward<Failed>(failed)(LogWorkerFailure(what));
    }
}
