#pragma once
// What the endpoint tests read back from a recorded form request.

#include "standin/RecordedRequest.h"

#include <string>
#include <vector>

namespace endpointcheck {

// Field names in the order they were sent.
inline std::vector<std::string> FieldOrder(const standin::RecordedRequest& request)
{
    std::vector<std::string> names;
    for (const auto& field : request.fields) names.push_back(field.name);
    return names;
}

// The field names a body must carry: the given ones, then the closing "mome" and "format".
inline std::vector<std::string> WithTail(std::vector<std::string> names)
{
    names.push_back("mome");
    names.push_back("format");
    return names;
}

}  // namespace endpointcheck
