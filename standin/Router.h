#pragma once
// Finds the handler for a path. Handler families register their paths in their own source
// files with STANDIN_HANDLER_FAMILY (HandlerFamily.h); nothing central lists them.

#include "standin/RecordedRequest.h"
#include "standin/Reply.h"
#include "standin/ServiceContext.h"

#include <functional>
#include <map>
#include <string>

namespace standin {

using Handler = std::function<Reply(const RecordedRequest&, ServiceContext&)>;

class Router {
public:
    // Paths compare without their extra leading slashes ("//a" is "/a"). A later add replaces.
    void add(const std::string& path, Handler handler);
    // nullptr when no handler serves the path.
    const Handler* find(const std::string& path) const;
    size_t size() const { return m_handlers.size(); }

private:
    std::map<std::string, Handler> m_handlers;
};

}  // namespace standin
