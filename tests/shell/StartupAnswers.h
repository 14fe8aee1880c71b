#pragma once
// Scripted answers of the stand-in for what a run asks besides the sign-in: the start-up
// load, the first page, the review badge and the sign-out. The reference data is answered as
// "nothing new" (the local files stay in use) and the user has no client companies.

#include "standin/StandinServer.h"

namespace shelltest {

inline void ScriptQuietStartupAnswers(standin::StandinServer& server)
{
    using standin::ScriptedAnswer;
    const char* const nothingNew = R"({"code":1,"msg":"无更新"})";
    for (const char* path : {"/common/gettitle", "/common/getInvoiceField", "/common/getAnnexField", "/common/getTaxRate",
                             "/setups/getTemplate", "/setups/selInvoiceSetups"})
        server.setAnswer(path, ScriptedAnswer::Json(nothingNew));
    server.setAnswer("/setups/selOrgSetups", ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":[]})"));
    server.setAnswer("/agent/org/getOrgs", ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":[]})"));
    server.setAnswer("/agent/bill/hasWait", ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{"count":0}})"));
    server.setAnswer("/users/logout", ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})"));
}

}  // namespace shelltest
