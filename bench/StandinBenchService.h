#pragma once
// A demo stand-in for the benches that time it on loopback, kept in a fresh folder when asked, as
// the executable runs with --data; grow adds to the demo data before the first save.

#include "standin/DataFolder.h"
#include "standin/DemoData.h"
#include "standin/DemoTestSetup.h"
#include "standin/StandinServer.h"
#include "standin/model/ServiceModel.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>

namespace bench {

// The i-th of a batch of client companies of the agency, as a large company import leaves them;
// gives its id.
inline int AddBatchCompany(standin::model::ModelData& data, int agency, int i)
{
    standin::model::Company c;
    c.parentId = agency;
    c.orgName = "批量A公司" + std::to_string(i);
    c.dutyNo = "91420100" + std::to_string(10000000 + i);
    c.createTime = "2026-12-18 09:00:00";
    return data.companies.add(c);
}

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
