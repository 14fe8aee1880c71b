/*
 * Keeps sign-in state in three in-memory maps: tokens to user ids, login key counts per mobile
 * number, and open SMS challenges by id. A token from issueToken is resolved by userOf until
 * signOut drops it. A challenge must be opened before it can be met, since meetChallenge compares
 * its arguments with the stored entry.
 */
#include "standin/model/Sessions.h"

#include <QUuid>
#include <vector>

namespace standin::model {

const std::string Sessions::kDemoSmsCode = "012345";

namespace {

// Unguessable ids: the stand-in's tokens must not be derivable from the user id.
std::string RandomId()
{
    return QUuid::createUuid().toString(QUuid::Id128).toStdString();
}

}  // namespace

std::string Sessions::issueToken(int uid)
{
    std::string token = RandomId();
    m_tokens[token] = uid;
    return token;
}

std::optional<int> Sessions::userOf(const std::string& token) const
{
    static const std::string prefix = "agent#";
    // Passing 0 to rfind tests the start of the token only: "agent#ab12" is looked up as "ab12",
    // and "ab12" as itself.
    const std::string bare = token.rfind(prefix, 0) == 0 ? token.substr(prefix.size()) : token;
    auto it = m_tokens.find(bare);
    if (bare.empty() || it == m_tokens.end()) return std::nullopt;
    return it->second;
}

void Sessions::signOut(int uid)
{
    // The map is keyed by token, so ending one user's tokens means walking all of them.
    std::erase_if(m_tokens, [uid](const auto& entry) { return entry.second == uid; });
}

std::string Sessions::issueLoginKey(const std::string& mobile)
{
    // The count starts at 0 for a new number, so mobile "139" gets "key-139-1" and then
    // "key-139-2".
    return "key-" + mobile + "-" + std::to_string(++m_loginKeyCount[mobile]);
}

std::string Sessions::openChallenge(const std::string& mobile, const std::string& tmpl)
{
    // The counter keeps ids distinct even if the eight random characters repeat.
    std::string id = "sms-" + std::to_string(++m_counter) + "-" + RandomId().substr(0, 8);
    m_challenges[id] = SmsChallenge{mobile, kDemoSmsCode, tmpl};
    return id;
}

bool Sessions::meetChallenge(const std::string& id, const std::string& mobile, const std::string& tmpl,
                             const std::string& code, bool close)
{
    auto it = m_challenges.find(id);
    if (it == m_challenges.end()) return false;
    const SmsChallenge& challenge = it->second;
    if (challenge.mobile != mobile || challenge.tmpl != tmpl || challenge.code != code) return false;
    // Erased only after the comparisons, because challenge refers into this entry. With close
    // false the challenge stays open for a later call.
    if (close) m_challenges.erase(it);
    return true;
}

}  // namespace standin::model
