/*
 * Resolves a request's access token to a user, checks that user's role where asked, reads request
 * fields and builds replies. SignedInUser and UserWithRole return either the user or a finished
 * refusal, so a caller must see which one it holds before going on. The field readers report no
 * errors: bad input becomes empty, zero or a skipped entry.
 */
#include "standin/ServiceGate.h"

#include <QJsonDocument>
#include <algorithm>
#include <charconv>

namespace standin {

namespace {

// What the service answers to a missing or expired sign-in; the program ends the session on it.
constexpr int kSignInExpired = -90017;
constexpr int kForbidden = 403;

}  // namespace

std::variant<model::User, Reply> SignedInUser(const RecordedRequest& request, ServiceContext& context)
{
    const std::optional<std::string> token = request.accessToken();
    std::optional<model::User> user;
    if (token && !token->empty()) {
        user = context.model.read([&](const model::ModelData& data) -> std::optional<model::User> {
            const std::optional<int> uid = data.sessions.userOf(*token);
            if (!uid) return std::nullopt;
            // A session whose user id finds no user ends in the same refusal as an unknown token.
            const model::User* found = data.users.find(*uid);
            return found ? std::optional<model::User>(*found) : std::nullopt;
        });
    }
    if (!user) return Failure(kSignInExpired, "账号已登录过期，请重新登录");
    return *user;
}

std::variant<model::User, Reply> UserWithRole(const RecordedRequest& request, ServiceContext& context,
                                              std::initializer_list<std::string> roles)
{
    auto gate = SignedInUser(request, context);
    if (auto* user = std::get_if<model::User>(&gate)) {
        // An empty role list admits nobody.
        if (std::find(roles.begin(), roles.end(), user->userRole) == roles.end()) return NotAllowed();
    }
    return gate;
}

Reply Success(const QJsonValue& data)
{
    QJsonObject answer{{"code", 0}, {"msg", QStringLiteral("成功")}};
    // Only an undefined value omits data; the default argument is null, so Success() sends
    // "data":null.
    if (!data.isUndefined()) answer.insert("data", data);
    return Reply::Coded(QJsonDocument(answer).toJson(QJsonDocument::Compact).toStdString());
}

Reply Failure(int code, const std::string& msg)
{
    return Reply::CodeAndMessage(code, msg);
}

Reply NotAllowed()
{
    return Failure(kForbidden, "没有权限执行此操作");
}

std::string FieldText(const RecordedRequest& request, const char* name)
{
    return request.text(name).value_or(std::string());
}

int FieldInt(const RecordedRequest& request, const char* name)
{
    const std::string text = FieldText(request, name);
    int value = 0;
    // No digits or an overflow leave value at 0, while "12abc" gives 12 because parsing stops at
    // the first non-digit.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::vector<int> IdList(const std::string& text)
{
    std::vector<int> ids;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find(',', start), text.size());
        int value = 0;
        const auto [ptr, error] = std::from_chars(text.data() + start, text.data() + end, value);
        // The number must fill the whole entry and fit an int, so "3,8x,,5" gives 3 and 5.
        if (error == std::errc() && ptr == text.data() + end && end > start) ids.push_back(value);
        start = end + 1;
    }
    return ids;
}

}  // namespace standin
