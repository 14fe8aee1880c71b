#pragma once
// What every business handler needs: who sent the request (by its access token), whether that
// role may do what it asks, and the service's answers in its own shape.

#include "standin/RecordedRequest.h"
#include "standin/Reply.h"
#include "standin/ServiceContext.h"
#include "standin/model/Users.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <initializer_list>
#include <optional>
#include <string>
#include <variant>

namespace standin {

// The signed-in user of the request (a copy, taken under the model's lock), or the refusal to
// send when the token is missing or unknown.
std::variant<model::User, Reply> SignedInUser(const RecordedRequest& request, ServiceContext& context);
// As SignedInUser, and the user's role must be one of the given ones.
std::variant<model::User, Reply> UserWithRole(const RecordedRequest& request, ServiceContext& context,
                                              std::initializer_list<std::string> roles);

// {"code":0,"msg":"成功","data":…}
Reply Success(const QJsonValue& data = QJsonValue());
// {"code":code,"msg":msg}
Reply Failure(int code, const std::string& msg);
// The refusal of a request the signed-in role may not make.
Reply NotAllowed();

// Decoded text of a coded field; "" when missing.
std::string FieldText(const RecordedRequest& request, const char* name);
// Decimal integer of a coded field; 0 when missing or not a number.
int FieldInt(const RecordedRequest& request, const char* name);
// "3,8," and "3,8" alike; entries that are no number are skipped.
std::vector<int> IdList(const std::string& text);

inline QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace standin
