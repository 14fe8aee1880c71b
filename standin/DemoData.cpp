#include "standin/DemoData.h"

#include "standin/model/DemoAccounts.h"

#include <cstdio>

namespace standin {

bool LoadDemoData(ServiceContext& context, std::string* error)
{
    // A data folder that was asked for must at least exist.
    if (!context.config.dataDir.empty()) {
        if (FILE* probe = std::fopen((context.config.dataDir + "/.").c_str(), "r")) {
            std::fclose(probe);
        } else {
            if (error) *error = "data folder not readable: " + context.config.dataDir;
            return false;
        }
    }
    if (context.config.demo) context.model.write([](model::ModelData& data) { model::SeedDemoAccounts(data); });
    return true;
}

}  // namespace standin
