/*
 * Turns calls on the demo service into HTTP posts and their answers into JSON objects or file
 * bytes. Form and upload answers pass through one decoder, so a failed transfer and an undecodable
 * body both reach the caller as a code of -999. Signing in stores the token and uid, and later
 * calls, uploads and downloads send that token, so it comes first for whatever needs a session.
 */
#include "DemoClient.h"

#include "PlainCurl.h"
#include "standin/StandinCodec.h"
#include "webservice/TransferScramble.h"

#include <QJsonDocument>

namespace standintest {

namespace {

using standin::StandinCodec;

QJsonObject Decoded(const CurlAnswer& answer)
{
    const auto json = StandinCodec::DecodeValue(answer.body);
    // An undecodable body becomes an empty string, which parses to a null document and so fails
    // the object check below.
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json.value_or(std::string())));
    if (answer.code != CURLE_OK || answer.status != 200 || !document.isObject()) return QJsonObject{{"code", -999}};
    return document.object();
}

// XOR with one key byte is its own inverse, so upload scrambles and download unscrambles with this
// same function.
std::string Scrambled(std::string bytes)
{
    for (char& c : bytes) c = static_cast<char>(static_cast<unsigned char>(c) ^ webservice::kTransferScrambleKey);
    return bytes;
}

}  // namespace

int Code(const QJsonObject& answer)
{
    // An answer without a numeric code also counts as -999, never as the 0 of success.
    return answer.value("code").toInt(-999);
}

bool DemoClient::signIn(const std::string& mobile, const std::string& password)
{
    const QJsonObject answer = call("/users/login", {{"mobile", mobile}, {"password", password}, {"platform", "5"}});
    // A refused sign-in returns before the assignments, so an earlier token and uid stay in use.
    if (Code(answer) != 0) return false;
    m_token = answer.value("data").toObject().value("accessToken").toString().toStdString();
    m_uid = answer.value("data").toObject().value("user").toObject().value("uid").toInt();
    return true;
}

QJsonObject DemoClient::call(const std::string& path, const Fields& fields) const
{
    std::string body;
    for (const auto& [name, value] : fields) body += name + "=" + StandinCodec::EncodeValue(value) + "&";
    body += "mome=''&format=json";
    std::vector<std::string> headers{"Content-Type: application/x-www-form-urlencoded"};
    // libcurl sends a header without a value only when its name ends in a semicolon; with a bare
    // colon it would drop the header.
    headers.push_back(m_token.empty() ? "accessToken;" : "accessToken: " + StandinCodec::EncodeValue(m_token));
    // The base ends in "/", so the path's own leading slash is cut: "/users/login" is appended as
    // "users/login".
    return Decoded(PostForm(m_base + path.substr(1), body, headers));
}

QJsonObject DemoClient::upload(const std::string& path, const std::string& fileName, const std::string& content,
                               const Fields& texts, const char* fileField) const
{
    std::vector<MimeText> parts;
    for (const auto& [name, value] : texts) parts.push_back(MimeText{name, StandinCodec::EncodeValue(value)});
    const std::vector<std::string> headers{"accessToken: " + StandinCodec::Base64(m_token)};
    return Decoded(PostMultipart(m_base + path.substr(1), {MimeFile{fileField, fileName, Scrambled(content)}}, parts,
                                 false, headers));
}

std::string DemoClient::download(const std::string& serverPath) const
{
    const CurlAnswer answer =
        PostForm(m_base + "download/downloadImg", "fileName=" + serverPath,
                 {"accessToken: " + StandinCodec::EncodeValue(m_token), "Content-Type: application/x-www-form-urlencoded;"});
    // An empty result can also mean a failed transfer or a stored file of no bytes.
    if (answer.code != CURLE_OK || answer.status != 200) return {};
    return Scrambled(answer.body);
}

}  // namespace standintest
