#pragma once
// Reimbursement bills with their workflow state and, for travel bills, their travel figures.

#include <map>
#include <set>
#include <string>
#include <vector>

namespace standin::model {

struct User;

enum BillState { kNotSubmitted = 1, kWaiting = 2, kRejected = 3, kPassed = 4 };
enum BillType { kTravelBill = 1, kGeneralBill = 2 };

struct Bill {
    int bid = 0;
    int vid = 0;
    int uid = 0;
    int orgId = 0;
    int subId = 0;     // who entered it
    int year = 0;
    int month = 0;
    int state = kNotSubmitted;
    int type = kGeneralBill;
    int operatorId = 0;
    int examineCount = 0;
    int invSum = 0;  // the number of invoices the bill was submitted with
    bool payeeSwitch = false;
    std::string billName;
    std::string userName;
    std::string subName;
    std::string department;
    std::string subject;
    std::string business;
    std::string createTime;
    std::string billTime;  // the bill's month, timeNode()
    std::string operatorName;
    std::string errorInfo;
    std::string invoInfo;
    std::string subsidy;
    std::string openingBank;
    std::string accountNo;
    std::string payee;
    std::string otherInfo;
    std::string totalAcount;
    std::string totalAcountCn;
    std::string billInfo;  // JSON text; travel figures of a travel bill

    // The bill's month "2021-6", as the bill trees name their month nodes and billTime reads.
    std::string timeNode() const { return std::to_string(year) + "-" + std::to_string(month); }
};

class BillTable {
public:
    int add(Bill bill);
    Bill* find(int bid);
    const Bill* find(int bid) const;
    bool remove(int bid);
    std::vector<const Bill*> all() const;
    // The bills of one company in id order, without looking at the others. A bill keeps the
    // company it was made for.
    std::vector<const Bill*> ofCompany(int orgId) const;

private:
    std::map<int, Bill> m_bills;
    std::map<int, std::set<int>> m_byCompany;  // orgId -> bids
    int m_nextId = 3001;
};

// The bill pays the person it is for: that person's name as payee, with their bank and account.
void PayReimburser(Bill& bill, const User& person);

}  // namespace standin::model
