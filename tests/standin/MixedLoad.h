#pragma once
// The requests of one client thread against the demo service: reads, uploads, bill changes,
// downloads and refused requests interleaved, each answer checked against its expected outcome.
// The stand-in's load test and its bench run the same mix.

#include "standin/StandinServer.h"

#include <atomic>
#include <string>

namespace standintest {

struct LoadTally {
    std::atomic<int> answered{0};
    std::atomic<int> unexpected{0};
};

// The stored path of a demo picture the mix downloads.
std::string FirstStoredPicture(standin::StandinServer& server);

// Signs in as one of the demo accounts (chosen by thread) and sends requests requests.
void RunMixedRequests(const standin::StandinServer& server, const std::string& imgPath, int thread, int requests, LoadTally& tally);

}  // namespace standintest
