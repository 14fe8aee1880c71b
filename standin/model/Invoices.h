#pragma once
// Invoices of the client companies: captured purchase invoices, invoices of reimbursement bills
// and their attachment records (an attachment is an invoice record of type 101 of its own).

#include "foundation/InvoiceKindCodes.h"

#include <map>
#include <string>
#include <vector>

namespace standin::model {

// The capture road of an invoice typed in by hand (collectionType).
inline constexpr int kManualEntryCollection = 4;
// The input type the answers give every record of a bill.
inline constexpr int kBillInputType = 2;

// Re-check states (veragainState).
enum RecheckState { kRecheckNormal = 0, kRecheckRunning = 1, kRecheckSuspect = 2 };

// Check states as the lists show them.
enum ExamineState { kCheckFailed = 1, kCheckPassed = 2, kManualReview = 3, kChecking = 4, kSuspectedWrong = 5 };

struct Invoice {
    int invId = 0;
    int orgId = 0;
    int uid = 0;           // who captured it
    int bid = 0;           // its bill; 0 while it belongs to none
    bool purchase = false; // listed on the purchase page until it is put in
    bool putIn = false;    // stored into the company's records (the management list)
    int vid = 0;
    int depId = 0;
    int invoiceType = 0;
    int collectionType = 0;
    int examineState = kChecking;
    int veragainState = 0;  // 0 正常, 1 while the service re-verifies, 2 疑票
    int inputType = 1;
    int annexType = -1;    // attachment records only
    int angle = 0;
    int pendingPolls = 0;  // list reads left while the check is under way
    std::string imgPath;
    std::string voucherPath;
    std::string origFileName;
    std::string invoiceNumber;
    std::string invoiceCode;
    std::string checkCode;
    std::string totalAmount;
    std::string amountTax;
    std::string billingDate;   // yyyy-MM-dd
    std::string createTime;    // yyyy-MM-dd HH:mm:ss.0 as the service stamps it
    std::string inputTime;     // yyyy-MM-dd HH:mm:ss
    std::string inputer;
    std::string costType;
    std::string trueAmount;
    std::string cause;
    std::string rejectInfo;
    std::string rejectInfoOld;
    // An invoice: the ids of the attachment records it binds, joined by ",". An attachment: the
    // id of the invoice that binds it, empty while it is unbound (the lists show it then).
    std::string annexid;
    std::string salesName;
    std::string purchaserName;
    std::string commodityNames;  // goods names joined by "," for the goods filter
    std::string allopatry = "[]";  // JSON array text of travel legs
    std::string val = "{}";        // JSON object text of the face fields
    std::map<std::string, int> checks;        // check key -> code
    std::map<std::string, std::string> checkMessages;

    // The capture date "yyyy-MM-dd" the management periods group by.
    std::string inputDate() const { return inputTime.substr(0, 10); }
};

// Where the file as the user uploaded it is kept: beside the stored picture (with "invoiceimg"
// turned into "originalImgs"), named by the input time without separators, "_" and the upload's
// own name; the program rebuilds the same path for "save as". Empty without an upload name.
std::string OriginalFilePath(const Invoice& invoice);

class InvoiceTable {
public:
    // Stores the invoice under a new id (or its own when set) and returns the id.
    int add(Invoice invoice);
    Invoice* find(int invId);
    const Invoice* find(int invId) const;
    // Removes the record and the links to it: the invoices that bound it no longer name it and
    // the attachments it bound are unbound.
    bool remove(int invId);

    // The owner binds exactly these attachments, in this order: each names the owner and leaves
    // the invoice that bound it before; those the owner bound before and no longer does are unbound.
    void bindAttachments(int ownerId, const std::vector<int>& attachmentIds);
    // The owner binds one more attachment, after those it binds already.
    void appendAttachment(int ownerId, int attachmentId);
    std::vector<const Invoice*> all() const;
    std::vector<Invoice*> all();
    size_t size() const { return m_invoices.size(); }

private:
    // The attachment leaves the invoice its annexid names.
    void leaveOwner(const Invoice& attachment);

    std::map<int, Invoice> m_invoices;
    int m_nextId = 20001;
};

}  // namespace standin::model
