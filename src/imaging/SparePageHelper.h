#pragma once
// A page helper (PdfPageChild) kept started and ready for the next picture of a viewer, so that
// showing a PDF's page does not wait for a helper to start: the helper's start (loading the
// program's libraries) costs more than drawing a page of text or unpacking a scan's JPEG.
//
// Each helper handed out serves one picture and goes with it (its taker kills it); the next spare
// is started as soon as one is taken, or at the first need. At most one spare is kept, and it is
// killed when this object goes. Spares are started on a thread of this object's own, which lives
// as long as it: a helper ends with the thread that started it, so a spare started on a picture's
// short-lived worker would die with that worker. A spare found ended (killed from outside) or
// stopped (it would never draw) is replaced rather than handed out. A spare is held to the
// address space of PdfPageChild's bounds when it started, and each of its requests to the
// deadline current when it is asked. A starting thread held in a system call when this object goes
// is waited for a bound, then given up: it keeps only the state it shares, and kills the spare it
// started once it ends.

#include "platform/BoundedThread.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>

class PdfPageChild;

class SparePageHelper {
public:
    SparePageHelper();
    // Kills the spare, if one is kept, and ends the starting thread (a bound at most).
    ~SparePageHelper();
    SparePageHelper(const SparePageHelper&) = delete;
    SparePageHelper& operator=(const SparePageHelper&) = delete;

    // A picture will want a helper soon: one is started now unless a spare is kept or starting.
    void Prepare();
    // A started helper for one picture (the spare, waiting for it while it starts), the next spare
    // started meanwhile. A helper that could not be started is handed out unstarted: its first
    // request tries again and fails the picture. Once the starting thread gave up, every picture
    // gets an unstarted helper of its own. Null only when stop was requested first.
    std::unique_ptr<PdfPageChild> Take(const std::stop_token& stop);
    // Whether a spare is started and ready to draw now.
    bool SpareReady();

private:
    // What the starting thread reaches: shared with it, as a thread given up on outlives this.
    struct Shared {
        Shared();
        ~Shared();
        std::mutex mutex;
        std::condition_variable_any changed;
        std::unique_ptr<PdfPageChild> spare;  // started, and answered a first request
        bool wanted = false;                  // keep a spare from now on
        bool starterFailed = false;           // the starting thread gave up (its work threw)
    };
    static void StartSpares(Shared& shared, const std::stop_token& stop);

    std::shared_ptr<Shared> m_shared;
    std::stop_source m_stop;
    platform::BoundedThread m_starter;  // last: stopped and waited for before the rest goes
};
