#pragma once
// Bills, invoices and service answers for the reimbursement form tests, and a fixture that points
// the web object at a stand-in whose company and user look-ups the test scripts.

#include "foundation/CGlobalConfig.h"
#include "foundation/ReimbBillInfo.h"
#include "foundation/UserInfo.h"
#include "support/Waits.h"
#include "webservice/WebServiceFixture.h"

#include <QString>
#include <string>

namespace reimbtest {

inline InvoiceInfo Invoice(const QString& costType, const QString& trueAmount, int invId = 1, int typeCode = 1)
{
    InvoiceInfo invoice;
    invoice.invId = invId;
    invoice.invoiceTypeCode = typeCode;
    invoice.costType = costType;
    invoice.trueAmount = trueAmount;
    return invoice;
}

inline TravelAllopatry Trip(const QString& leave, const QString& arrive, const QString& amount, int invCount = 1)
{
    TravelAllopatry trip;
    trip.leaveDate = leave;
    trip.arriveDate = arrive;
    trip.from = QStringLiteral("杭州");
    trip.to = QStringLiteral("北京");
    trip.vehicle = QStringLiteral("火车");
    trip.invCount = invCount;
    trip.amount = amount;
    return trip;
}

// An out-of-town transport invoice carrying its trips.
inline InvoiceInfo TripInvoice(std::vector<TravelAllopatry> trips, int invId = 1)
{
    InvoiceInfo invoice = Invoice(QStringLiteral("异地交通费"), QStringLiteral("0"), invId);
    invoice.allopatry = std::move(trips);
    return invoice;
}

inline ReimbBillInfo Bill(int type, int state = 1)
{
    ReimbBillInfo bill;
    bill.bid = 7;
    bill.uid = 1005;  // the reimburser
    bill.orgId = 101;
    bill.userName = QStringLiteral("赵磊");
    bill.department = QStringLiteral("财务部");
    bill.createTime = QStringLiteral("2024-03-05 10:00:00");
    bill.reimbursementTypeCode = type;
    bill.reimbursementStateCode = state;
    return bill;
}

inline std::string UserAnswer(const std::string& quota)
{
    return R"({"code":0,"msg":"成功","data":{"uid":1005,"name":"赵磊","quota":")" + quota + R"("}})";
}

inline const std::string kCompanies =
    R"({"code":0,"msg":"成功","data":[{"orgId":100,"orgName":"演示代理记账有限公司"},{"orgId":101,"orgName":"杭州青禾贸易有限公司"}]})";
inline const std::string kFeeTypes = R"({"code":0,"msg":"成功","data":["交通费","办公费","异地交通费"]})";
inline const std::string kQuota80 = R"({\"差旅补贴/天\":\"80\"})";

// Waits until a form page has the figures of the bill it was given last (its worker read the
// service's data for them); false when they did not come.
template <class FormPage>
bool FiguresIn(const FormPage& page)
{
    return testsupport::WaitUntil([&] { return !page.FiguresPending(); });
}

class ReimburseFixture : public WebServiceFixture
{
protected:
    void SetUp() override
    {
        WebServiceFixture::SetUp();
        m_savedUser = theCurrentUser;
        m_savedSetups = theConfig.m_InvoiceSetups;
        m_savedFeeTypes = theConfig.m_vecFeeType;
        theCurrentUser = UserInfo();
        theCurrentUser.uid = 1002;
        theConfig.m_InvoiceSetups = InvoiceSetups();
        theConfig.m_vecFeeType.clear();
        server.setAnswer("/agent/org/getOrgs", standin::ScriptedAnswer::Json(kCompanies));
        server.setAnswer("/users/getUserInfo", standin::ScriptedAnswer::Json(UserAnswer("{}")));
        // A bill's invoice list asks for the fee types when it is set up.
        server.setAnswer("/invoicereim/getFeeType", standin::ScriptedAnswer::Json(kFeeTypes));
    }
    void TearDown() override
    {
        theCurrentUser = m_savedUser;
        theConfig.m_InvoiceSetups = m_savedSetups;
        theConfig.m_vecFeeType = m_savedFeeTypes;
        WebServiceFixture::TearDown();
    }

    void SetFeeTypes(std::initializer_list<const char*> names)
    {
        theConfig.m_vecFeeType.clear();
        for (const char* name : names) {
            FeeTypeInfo feeType;
            feeType.name = QString::fromUtf8(name);
            theConfig.m_vecFeeType.push_back(feeType);
        }
    }

private:
    UserInfo m_savedUser;
    InvoiceSetups m_savedSetups;
    std::vector<FeeTypeInfo> m_savedFeeTypes;
};

}  // namespace reimbtest
