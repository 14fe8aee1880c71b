#pragma once
// A demo stand-in for the benches that time it on loopback, kept in a fresh folder when asked, as
// the executable runs with --data; grow adds to the demo data before the first save.

#include "standin/DataFolder.h"
#include "standin/DemoData.h"
#include "standin/DemoTestSetup.h"
#include "standin/StandinServer.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>

namespace bench {

class StandinBenchService {
    QTemporaryDir m_folder;  // first: the server is made with its path

public:
    explicit StandinBenchService(bool kept, const std::function<void(standin::ServiceContext&)>& grow = {})
        : server(standintest::DemoConfig(kept ? m_folder.path().toStdString() : std::string()))
    {
        if (kept) folder = std::make_unique<standin::DataFolder>(server.context(), m_folder.path().toStdString());
        if (!standin::LoadDemoData(server.context(), &error, folder.get())) return;
        if (grow) grow(server.context());
        if (folder) {
            if (!folder->save(&error)) return;
            server.setKeepChanges([this](std::string* reason) { return folder->keep(reason); });
        }
        if (server.start(&error)) error.clear();
    }
    bool ready() const { return error.empty(); }

    standin::StandinServer server;
    std::unique_ptr<standin::DataFolder> folder;
    std::string error = "not started";
};

}  // namespace bench
