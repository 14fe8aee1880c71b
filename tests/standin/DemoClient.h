#pragma once
// A client of the demo service for the stand-in's own tests: coded form posts and uploads with
// the access token, answers decoded to JSON.

#include "standin/StandinServer.h"

#include <QJsonObject>

#include <string>
#include <utility>
#include <vector>

namespace standintest {

using Fields = std::vector<std::pair<std::string, std::string>>;

class DemoClient {
public:
    explicit DemoClient(const standin::StandinServer& server) : m_base(server.baseUrl()) {}
    // A service in another process, by its base address ending in "/".
    explicit DemoClient(std::string baseUrl) : m_base(std::move(baseUrl)) {}

    // Signs in; false when the service refuses.
    bool signIn(const std::string& mobile, const std::string& password);
    void setToken(std::string token) { m_token = std::move(token); }
    int uid() const { return m_uid; }

    // The decoded answer; {"code":-999} when the answer is no coded JSON.
    QJsonObject call(const std::string& path, const Fields& fields = {}) const;
    // A multipart upload of one file (scrambled on the way, as the program sends it) with text fields.
    QJsonObject upload(const std::string& path, const std::string& fileName, const std::string& content,
                       const Fields& texts, const char* fileField = "file") const;
    // The bytes of a stored file as the program keeps them (unscrambled); empty when missing.
    std::string download(const std::string& serverPath) const;

private:
    std::string m_base;
    std::string m_token;
    int m_uid = 0;
};

int Code(const QJsonObject& answer);

}  // namespace standintest
