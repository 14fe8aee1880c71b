#pragma once
// What the endpoint tests read back from a recorded form request.

#include "standin/RecordedRequest.h"
#include "standin/StandinServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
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

// One row of a request table: the call, the path it must reach and its fields in order.
struct BodyCase {
    const char* path;
    std::function<int()> call;
    std::vector<std::pair<std::string, std::string>> fields;
};

// Runs the call against a success answer and checks the path, the fields, their order and
// values; hands out the recorded request for further checks (empty when none arrived).
inline std::optional<standin::RecordedRequest> ExpectBody(standin::StandinServer& server, const BodyCase& c)
{
    server.setAnswer(c.path, standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{}})"));
    EXPECT_EQ(c.call(), 0) << c.path;
    std::optional<standin::RecordedRequest> request = server.lastRequest();
    if (!request) {
        ADD_FAILURE() << c.path << ": no request arrived";
        return request;
    }
    EXPECT_EQ(request->path, std::string("/") + c.path) << "object paths begin with two slashes";
    std::vector<std::string> names;
    for (const auto& [name, value] : c.fields) {
        names.push_back(name);
        EXPECT_EQ(request->text(name).value_or("?"), value) << c.path << " " << name;
    }
    EXPECT_EQ(FieldOrder(*request), WithTail(names)) << c.path;
    return request;
}

inline void ExpectBodies(standin::StandinServer& server, const std::vector<BodyCase>& cases)
{
    for (const BodyCase& c : cases)
        ExpectBody(server, c);
}

}  // namespace endpointcheck
