#pragma once
// The texts a bill's decision sends to the service: the decided invoices with their reasons
// (invoInfo), the bill's rejection (errorInfo) and the review mode (examineType). Both JSON
// texts are compact and keep their member order; every reason is a proper JSON string. Also
// the question 通过 asks before it sends a bill whose invoices still wait.

#include "foundation/InvoiceInfo.h"

#include <QString>
#include <vector>

// {"<invId>":"<rejectInfo>",…} for every record rejected (3) or passed (4), in record order;
// the empty string when no record was decided.
QString InvoiceDecisionsJson(const std::vector<InvoiceInfo>& records);
// {"fee":{},"bill":"<reason>"}.
QString BillRejectionJson(const QString& reason);
// What 通过 asks while invoices of the bill still wait for review: "存在待审核发票！" and a line
// naming the waiting ones as the bill's invoice list does (its 序号 and 发票号码), the first ten
// of more followed by " 等", and how many wait in all.
QString WaitingInvoicesQuestion(const std::vector<InvoiceInfo>& records);
// What 通过 says when invoices of the bill are suspected wrong ("存在 疑似错票 状态的发票！") and a
// line naming them as the question of waiting invoices does.
QString SuspectInvoicesRefusal(const std::vector<InvoiceInfo>& records);

// A decision on a bill sent to the service.
enum class BillDecision { Reject, Pass, Withdraw };

// The decision's name as the buttons and the words of a failed decision call it (驳回, 通过, 反审).
QString DecisionName(BillDecision decision);

// 2 after a scan review and a review of single invoices, 1 after a scan review alone, else 0.
int ExamineType(bool scanReviewed, bool invoiceReviewed);
