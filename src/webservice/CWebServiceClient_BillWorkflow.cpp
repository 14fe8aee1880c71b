// The bill workflow: creation, change, submission, take-back, deletion, review decisions and the PDF.
#include "webservice/CWebServiceClient.h"

#include "webservice/AnswerMembers.h"
#include "webservice/EndpointAnswer.h"
#include "webservice/SuccessTestedResult.h"

using webservice::EndpointAnswer;
using webservice::ResultWithMessage;

// Sends the new bill's data and takes its id from the answer. newBid is written only on success,
// so after a failure it still holds the caller's value and must not be used as an id.
int CWebServiceClient::CreateBill(int uid, QString userName, QString billName, int orgId, QString orgName,
                                  int reimbursementType, QString department, QString subject, QString business,
                                  int year, int month, int& newBid, QString& msg)
{
    const EndpointAnswer answer(PostChange("/agent/bill/createdBill",
                                         FormBody({{"uid", CodedValue(uid)},
                                                   {"userName", CodedValue(userName)},
                                                   {"billName", CodedValue(billName)},
                                                   {"orgId", CodedValue(orgId)},
                                                   {"orgName", CodedValue(orgName)},
                                                   {"reimbursementType", CodedValue(reimbursementType)},
                                                   {"department", CodedValue(department)},
                                                   {"subject", CodedValue(subject)},
                                                   {"business", CodedValue(business)},
                                                   {"year", CodedValue(year)},
                                                   {"month", CodedValue(month)}})));
    // The id is read from "bid", the same member ReadBill uses, so it can be matched against the
    // bill lists.
    if (answer.succeeded()) newBid = webservice::IntOf(answer.data(), "bid");
    answer.messageAlways(&msg);
    return webservice::SuccessTestedResult(answer);
}

// The one change in this group without a message parameter: a caller learns the result code and no
// text. Year and month are texts here but ints in CreateBill, so mind the types when moving values
// between the two.
int CWebServiceClient::JumpBill(int bid, int uid, QString userName, QString department, QString billName,
                                int reimbursementType, QString subject, QString business, QString invIds, QString year,
                                QString month, int delflag)
{
    // The answer is a temporary that lives until the end of this statement; result() returns an
    // int, so nothing refers to it afterwards.
    return EndpointAnswer(PostChange("/agent/bill/jumpBill",
                                   FormBody({{"bid", CodedValue(bid)},
                                             {"uid", CodedValue(uid)},
                                             {"userName", CodedValue(userName)},
                                             {"department", CodedValue(department)},
                                             {"billName", CodedValue(billName)},
                                             {"reimbursementType", CodedValue(reimbursementType)},
                                             {"subject", CodedValue(subject)},
                                             {"business", CodedValue(business)},
                                             {"invIds", CodedValue(invIds)},
                                             {"year", CodedValue(year)},
                                             {"month", CodedValue(month)},
                                             {"delflag", CodedValue(delflag)}})))
        .result();
}

// Sends the sums, the travel details and the payment texts together in one request. billInfo goes
// out as a ready-made text; this method neither builds nor checks it, so its content is the
// caller's duty.
int CWebServiceClient::SubmitBill(int bid, int invSum, QString billInfo, QString totalAcount, QString totalAcountCn,
                                  QString subsidy, QString openingBank, QString accountNo, QString payee,
                                  QString otherInfo, QString& msg)
{
    // The keys, including the spelling "totalAcount", are the ones ReadBill looks up in bill
    // lists. They are wire names: correcting the spelling here would change the request.
    return ResultWithMessage(EndpointAnswer(PostChange("/agent/bill/submitBill",
                                                     FormBody({{"bid", CodedValue(bid)},
                                                               {"invSum", CodedValue(invSum)},
                                                               {"billInfo", CodedValue(billInfo)},
                                                               {"totalAcount", CodedValue(totalAcount)},
                                                               {"totalAcountCn", CodedValue(totalAcountCn)},
                                                               {"subsidy", CodedValue(subsidy)},
                                                               {"openingBank", CodedValue(openingBank)},
                                                               {"accountNo", CodedValue(accountNo)},
                                                               {"payee", CodedValue(payee)},
                                                               {"otherInfo", CodedValue(otherInfo)}}))),
                             msg);
}

// Needs the bill id alone. Nothing held locally is altered, so lists fetched before the call still
// show the old state until they are queried again.
int CWebServiceClient::RollbackReimb(int bid, QString& msg)
{
    return ResultWithMessage(
        EndpointAnswer(PostChange("/agent/bill/rollbackReimb", FormBody({{"bid", CodedValue(bid)}}))), msg);
}

// Works like RollbackReimb with another endpoint. No state is checked before posting; whether the
// bill may be deleted is left to the answer, whose code and message go back to the caller.
int CWebServiceClient::DeleteBill(int bid, QString& msg)
{
    return ResultWithMessage(EndpointAnswer(PostChange("/agent/bill/deleteBill", FormBody({{"bid", CodedValue(bid)}}))),
                             msg);
}

// Records an approval together with who gave it. Neither the operator nor examineType is checked
// here, so both go out as the caller passes them.
int CWebServiceClient::DoPass(int bid, int operatorId, QString operatorName, int examineType, QString& msg)
{
    // The key is "operator", which is also what ReadBill reads into operatorName. The parameter
    // has a longer name because operator is a C++ keyword.
    return ResultWithMessage(EndpointAnswer(PostChange("/agent/bill/doPass",
                                                     FormBody({{"bid", CodedValue(bid)},
                                                               {"operatorId", CodedValue(operatorId)},
                                                               {"operator", CodedValue(operatorName)},
                                                               {"examineType", CodedValue(examineType)}}))),
                             msg);
}

// Carries two texts that DoPass lacks. errorInfo uses the key that ReadBill reads back for a bill,
// while invoInfo is passed through as the caller composed it. Both are QStrings of the same type,
// so swapping them compiles without complaint.
int CWebServiceClient::DoReject(int bid, QString invoInfo, QString errorInfo, int operatorId, QString operatorName,
                                int examineType, QString& msg)
{
    return ResultWithMessage(EndpointAnswer(PostChange("/agent/bill/doReject",
                                                     FormBody({{"bid", CodedValue(bid)},
                                                               {"invoInfo", CodedValue(invoInfo)},
                                                               {"errorInfo", CodedValue(errorInfo)},
                                                               {"operatorId", CodedValue(operatorId)},
                                                               {"operator", CodedValue(operatorName)},
                                                               {"examineType", CodedValue(examineType)}}))),
                             msg);
}

// Takes the operator but, unlike DoPass and DoReject, no examineType. Keep that in mind when
// factoring the three request bodies into one helper.
int CWebServiceClient::DeApprove(int bid, int operatorId, QString operatorName, QString& msg)
{
    return ResultWithMessage(EndpointAnswer(PostChange("/agent/bill/deApprove",
                                                     FormBody({{"bid", CodedValue(bid)},
                                                               {"operatorId", CodedValue(operatorId)},
                                                               {"operator", CodedValue(operatorName)}}))),
                             msg);
}

// Asks for the bill's PDF and returns the path named in the answer; the document itself is not
// fetched here. It posts with PostForm, whereas the other methods of this group use PostChange.
int CWebServiceClient::CreatePdf(int bid, QString& pdfPath, QString& msg)
{
    // The answer is kept in a variable because it is used twice, for the path and then for the
    // code and message. "creatpdf" is the endpoint's spelling and has to stay.
    const EndpointAnswer answer(PostForm("/agent/bill/creatpdf", FormBody({{"bid", CodedValue(bid)}})));
    // pdfPath is assigned only for a parsed answer with code 0. Otherwise it keeps its old
    // content, so a caller reusing the variable must test the result first.
    if (answer.parsed() && answer.code() == 0) pdfPath = ToPlainText(webservice::TextOf(answer.data(), "pdfpath"));
    return ResultWithMessage(answer, msg);
}
