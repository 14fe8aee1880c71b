/*
 * Collects handler families in one process-wide list, filled by the constructors of static objects
 * before main() and read later to set up a router. Each family's function runs once per
 * RegisterAll() call, in list order, so several routers can be filled.
 */
#include "standin/HandlerFamily.h"

#include <utility>

namespace standin {

namespace {

struct Family {
    std::string name;
    FamilyRegistrar registrar;
};

// A function-local list, so registration order across files does not matter.
std::vector<Family>& Families()
{
    static std::vector<Family> families;
    return families;
}

}  // namespace

HandlerFamily::HandlerFamily(const char* name, FamilyRegistrar registrar)
{
    Families().push_back(Family{name, registrar});
}

void HandlerFamily::RegisterAll(Router& router, ServiceContext& context)
{
    for (const Family& family : Families()) family.registrar(router, context);
}

std::vector<std::string> HandlerFamily::Names()
{
    std::vector<std::string> names;
    for (const Family& family : Families()) names.push_back(family.name);
    return names;
}

}  // namespace standin
