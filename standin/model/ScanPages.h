#pragma once
// Pages scanned for a bill by the scan-and-compare review, paired with the bill's invoices.

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace standin::model {

struct Invoice;

struct ScanPage {
    int scanId = 0;
    int bid = 0;
    int reimbId = 0;     // the bill invoice it was paired with; 0 while unpaired
    bool manual = false;
    int repetitive = 0;
    int invoiceType = 0;
    int examineState = 2;
    int angle = 0;
    std::string batchNo;
    std::string imgPath;
    std::string invoiceCode;
    std::string invoiceNumber;
    std::string totalAmount;
    std::string amountTax;
    std::string billingDate;
    std::string salesName;
    std::string createTime;
    int pollsLeft = 0;   // page lists left while it is being recognised (examineState 4)
    bool stray = false;  // recognised as a page of no invoice of the bill

    // The page carries that invoice: paired with it, with its type and face fields.
    void PairWith(const Invoice& invoice);
};

// What an uploaded page is recognised as.
enum class ScanResult {
    NextInvoice,  // the bill's first invoice that no page carries yet (a stray page when none is left)
    Stray,        // a page of no invoice of the bill
};

class ScanTable {
public:
    int add(ScanPage page);
    ScanPage* find(int scanId);
    bool remove(int scanId);
    std::vector<const ScanPage*> all() const;

    // Results for the next uploads, in upload order; uploads beyond them take NextInvoice.
    void scriptResults(const std::vector<ScanResult>& results);
    ScanResult nextResult();
    // How many page lists of its bill an uploaded page stays in recognition.
    int recognitionPolls = 2;

private:
    std::deque<ScanResult> m_scripted;
    std::map<int, ScanPage> m_pages;
    int m_nextId = 7001;
};

}  // namespace standin::model
