/*
 * Maps normalised paths to handlers; a pointer from find refers into the map, so add can overwrite
 * its target.
 */
#include "standin/Router.h"

namespace standin {

void Router::add(const std::string& path, Handler handler)
{
    m_handlers[NormalisedPath(path)] = std::move(handler);
}

const Handler* Router::find(const std::string& path) const
{
    const auto it = m_handlers.find(NormalisedPath(path));
    return it == m_handlers.end() ? nullptr : &it->second;
}

}  // namespace standin
