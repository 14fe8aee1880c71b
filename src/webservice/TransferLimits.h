#pragma once
// Bounds of every exchange with the two services, so that an endless or trickling answer can
// neither fill the memory nor hold a request, the start-up or a worker for ever. Besides these,
// each request keeps its own inactivity limit (no byte either way for so long ends it).

#include <chrono>
#include <cstdint>

namespace webservice {

struct TransferLimits {
    // A coded answer (and any answer kept in memory) larger than this ends the exchange as failed.
    std::uint64_t answerBytes = 64ULL * 1024 * 1024;
    // A file download (a picture, a PDF, a template or an export) stops, as failed, beyond this
    // size; the setup program has its own bound from its announced size.
    std::uint64_t downloadBytes = 256ULL * 1024 * 1024;
    // A download that keeps the connection alive with a trickle fails once it has moved fewer
    // than slowBytesPerSecond for slowDownloadTime on end.
    std::uint64_t slowBytesPerSecond = 1024;
    std::chrono::seconds slowDownloadTime{30};
    // The setup program may exceed its announced size by this share before its download stops.
    int setupMarginPercent = 10;
    // A request of many rows (an import's companies or users) is answered once the service has
    // handled every row: its answer is waited for rowsAnswerWait, and rowsAnswerPerRow longer for
    // each row sent, both for the silence before it and on top of the post's whole-exchange limit.
    std::chrono::milliseconds rowsAnswerWait{std::chrono::seconds(5)};
    std::chrono::milliseconds rowsAnswerPerRow{5};
    // Whole-exchange limits, from the first connect to the last byte.
    std::chrono::milliseconds postTotal{std::chrono::seconds(60)};  // every form post and the version query
    std::chrono::milliseconds downloadTotal{std::chrono::minutes(10)};
    std::chrono::milliseconds uploadTotal{std::chrono::minutes(10)};
};

// The limits in force: the values above, unless a test installed others. Thread-safe.
TransferLimits CurrentTransferLimits();
// Installs limits (tests shrink them to see the bounds hold within seconds) and returns the
// previous ones.
TransferLimits SetTransferLimits(const TransferLimits& limits);

}  // namespace webservice
