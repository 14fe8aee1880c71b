#pragma once
// What the handlers share: access to companies and bills, the invoice
// object with the names the lists join in, and the reading of an invoice's pending check.

#include "standin/ServiceGate.h"
#include "standin/model/BillFigures.h"
#include "standin/model/BillingJson.h"
#include "standin/model/ServiceModel.h"

#include <QJsonObject>

#include <map>
#include <string>
#include <vector>

namespace standin {

// Whether the user works on the company (own company, agency client or named operator).
bool WorksOn(const model::ModelData& data, const model::User& user, int orgId);
// Whether the user may see and change the bill: its owner, or someone working on its company.
bool MaySeeBill(const model::ModelData& data, const model::User& user, const model::Bill& bill);
// The bill as the queries answer it: one still being written counts the invoices it holds now,
// and a travel one comes to its trips, fees and subsidy, as its form shows it.
model::Bill AnsweredBill(const model::ModelData& data, const model::Bill& bill);
// The same with the figures of every bill counted beforehand (model::FiguresOfBills).
model::Bill AnsweredBill(const model::ModelData& data, const model::Bill& bill, const std::map<int, model::BillFigures>& figures);
// The invoice object with the names of its capturer, company, department and bill filled in.
QJsonObject ListedInvoice(const model::ModelData& data, const model::Invoice& invoice);
// A list read of the invoice: a check under way moves on by one poll.
void NoteListRead(model::ModelData& data, model::Invoice& invoice);
// The current year of the service's clock.
int CurrentYear();
// Decimal ids of a "3,8" text; false when any piece is no number or the text is empty.
bool ParseIds(const std::string& text, std::vector<int>* ids);
// "yyyy-MM-dd HH:mm:ss" now.
std::string Now();

inline constexpr int kBadInput = 1001;
inline constexpr int kNotFound = 1004;
inline constexpr int kNoData = -90003;

}  // namespace standin

// Ends the handler with the gate's refusal unless the request carries a known token.
#define STANDIN_SIGNED_IN(request, context, user)                         \
    auto user##Gate = SignedInUser(request, context);                     \
    if (auto* refusal = std::get_if<Reply>(&user##Gate)) return *refusal; \
    const model::User user = std::get<model::User>(user##Gate)
