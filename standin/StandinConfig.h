#pragma once
// How a stand-in is started.

#include <string>

namespace standin {

struct StandinConfig {
    unsigned short port = 0;   // 0: a free port chosen by the system
    std::string tlsCertFile;   // both set: HTTPS with this certificate chain (PEM)
    std::string tlsKeyFile;
    bool demo = false;         // fill the service with demo data at start
    std::string dataDir;       // where demo data and served files are kept (empty: built-in)

    bool usesTls() const { return !tlsCertFile.empty() && !tlsKeyFile.empty(); }
};

}  // namespace standin
