#pragma once
// Pages scanned for a bill by the scan-and-compare review, paired with the bill's invoices.

#include <map>
#include <string>
#include <vector>

namespace standin::model {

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
};

class ScanTable {
public:
    int add(ScanPage page);
    ScanPage* find(int scanId);
    bool remove(int scanId);
    std::vector<const ScanPage*> all() const;

private:
    std::map<int, ScanPage> m_pages;
    int m_nextId = 7001;
};

}  // namespace standin::model
