#include "standin/DemoData.h"

#include <cstdio>

namespace standin {

bool LoadDemoData(ServiceContext& context, std::string* error)
{
    // No business data model exists yet; the served files and the update service keep their
    // defaults. A data folder that was asked for must at least exist.
    if (!context.config.dataDir.empty()) {
        if (FILE* probe = std::fopen((context.config.dataDir + "/.").c_str(), "r")) {
            std::fclose(probe);
        } else {
            if (error) *error = "data folder not readable: " + context.config.dataDir;
            return false;
        }
    }
    return true;
}

}  // namespace standin
