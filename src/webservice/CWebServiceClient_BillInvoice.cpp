// Single invoices of a bill: verification, storage, reimbursement fields, rotation, removal,
// binding, ignored warnings and attachments.
#include "webservice/CWebServiceClient.h"

#include "webservice/EndpointAnswer.h"
#include "webservice/InvoiceActionAnswers.h"

using webservice::EndpointAnswer;
using webservice::ResultWithMessage;

int CWebServiceClient::IgnoreWarningReimb(int uid, int invId, std::vector<CheckInfo>& vecCheckInfo, QString& msg)
{
    return webservice::ReadIgnoredWarnings(
        EndpointAnswer(PostForm("/agent/bill/invoice/IgnoreWarning",
                                FormBody({{"uid", CodedValue(uid)}, {"invId", CodedValue(invId)}}))),
        vecCheckInfo, msg);
}

int CWebServiceClient::AutoBindReimb(int bid, QString& text)
{
    return webservice::ReadBindingAnswer(
        EndpointAnswer(PostForm("/agent/bill/invoice/autobind", FormBody({{"bid", CodedValue(bid)}}))), text);
}

int CWebServiceClient::DeleteAnnexReimb(QString invId, QString& msg)
{
    return ResultWithMessage(
        EndpointAnswer(PostForm("/agent/bill/invoice/deleteAnnex", FormBody({{"invId", CodedValue(invId)}}))), msg);
}

int CWebServiceClient::SelAnnexReimb(QString annexid, std::vector<QString>& vecAnnexImgPath,
                                     std::vector<QString>& vecFileName, QString& msg, int bOriginal)
{
    return webservice::ReadAttachmentFiles(
        EndpointAnswer(PostForm("/agent/bill/invoice/selAnnex", FormBody({{"annexid", CodedValue(annexid)}}))),
        vecAnnexImgPath, vecFileName, msg,
        [bOriginal](const Json::Value& element) { return webservice::BillAttachmentFile(element, bOriginal != 0); });
}

int CWebServiceClient::UpdateAnnexReimb(QString invId, QString annexid, QString& msg)
{
    return ResultWithMessage(EndpointAnswer(PostForm("/agent/bill/invoice/updAnnex",
                                                     FormBody({{"invId", CodedValue(invId)},
                                                               {"annexid", CodedValue(annexid)}}))),
                             msg);
}

int CWebServiceClient::UpdateSubsidy(int bid, QString billInfo, QString totalAcount, QString totalAcountCn,
                                     QString invId, QString allopatry, QString invInfo, QString subsidy,
                                     QString openingBank, QString accountNo, QString payee, QString otherInfo,
                                     QString invoiceType, QString trueAmount, QString cause, QString costtype)
{
    return EndpointAnswer(PostChange("/agent/bill/invoice/updateSubsidy",
                                   FormBody({{"bid", CodedValue(bid)},
                                             {"billInfo", CodedValue(billInfo)},
                                             {"totalAcount", CodedValue(totalAcount)},
                                             {"totalAcountCn", CodedValue(totalAcountCn)},
                                             {"invId", CodedValue(invId)},
                                             {"allopatry", CodedValue(allopatry)},
                                             {"invInfo", CodedValue(invInfo)},
                                             {"subsidy", CodedValue(subsidy)},
                                             {"openingBank", CodedValue(openingBank)},
                                             {"accountNo", CodedValue(accountNo)},
                                             {"payee", CodedValue(payee)},
                                             {"otherInfo", CodedValue(otherInfo)},
                                             {"invoiceType", CodedValue(invoiceType)},
                                             {"trueAmount", CodedValue(trueAmount)},
                                             {"cause", CodedValue(cause)},
                                             {"costtype", CodedValue(costtype)}})))
        .result();
}

int CWebServiceClient::UpdateReimb(int reimbId, QString trueAmount, QString cause, QString costtype, QString& msg)
{
    return ResultWithMessage(EndpointAnswer(PostChange("/agent/bill/invoice/updateReimb",
                                                     FormBody({{"reimbId", CodedValue(reimbId)},
                                                               {"trueAmount", CodedValue(trueAmount)},
                                                               {"cause", CodedValue(cause)},
                                                               {"costtype", CodedValue(costtype)}}))),
                             msg);
}

int CWebServiceClient::DeleteReim(QString invIds)
{
    return EndpointAnswer(PostChange("/agent/bill/invoice/deleteReim", FormBody({{"invIds", CodedValue(invIds)}})))
        .result();
}

int CWebServiceClient::ChangeAngle(QString invId, QString angle, QString inputType)
{
    return EndpointAnswer(PostForm("/agent/bill/invoice/changeAngle", FormBody({{"invId", CodedValue(invId)},
                                                                               {"angle", CodedValue(angle)},
                                                                               {"inputType", CodedValue(inputType)}})))
        .result();
}

int CWebServiceClient::VerInvoiceReimb(int uid, int invId, QString invoiceCode, QString invoiceNumber,
                                       QString billingDate, QString totalAmount, QString checkCode, int collectionType,
                                       int invoiceType, QString trueAmount, QString cause, int bid, QString& msg)
{
    const EndpointAnswer answer(PostForm("/agent/bill/invoice/verInvoiceReimb",
                                         FormBody({{"invId", CodedValue(invId)},
                                                   {"invoiceCode", CodedValue(invoiceCode)},
                                                   {"invoiceNumber", CodedValue(invoiceNumber)},
                                                   {"billingDate", CodedValue(billingDate)},
                                                   {"totalAmount", CodedValue(totalAmount)},
                                                   {"checkCode", CodedValue(checkCode)},
                                                   {"uid", CodedValue(uid)},
                                                   {"invoiceType", CodedValue(invoiceType)},
                                                   {"collectionType", CodedValue(collectionType)},
                                                   {"trueAmount", CodedValue(trueAmount)},
                                                   {"cause", CodedValue(cause)},
                                                   {"bid", CodedValue(bid)}})));
    answer.messageOnFailure(&msg);
    return answer.result();
}

int CWebServiceClient::VerBlockchainInvoicePur(int invId, int bid, int collectionType, QString invoiceCode,
                                               QString invoiceNumber, QString salesTaxNo, QString amountTax,
                                               QString checkCode, int invoiceType, QString trueAmount, QString cause,
                                               QString costtype, QString val, bool isver, QString& msg)
{
    const EndpointAnswer answer(PostForm("/agent/bill/invoice/verBlockchainInvoicePur",
                                         FormBody({{"invId", CodedValue(invId)},
                                                   {"bid", CodedValue(bid)},
                                                   {"collectionType", CodedValue(collectionType)},
                                                   {"invoiceCode", CodedValue(invoiceCode)},
                                                   {"invoiceNumber", CodedValue(invoiceNumber)},
                                                   {"salesTaxNo", CodedValue(salesTaxNo)},
                                                   {"amountTax", CodedValue(amountTax)},
                                                   {"checkCode", CodedValue(checkCode)},
                                                   {"invoiceType", CodedValue(invoiceType)},
                                                   {"trueAmount", CodedValue(trueAmount)},
                                                   {"cause", CodedValue(cause)},
                                                   {"costtype", CodedValue(costtype)},
                                                   {"val", CodedValue(val)},
                                                   {"isver", CodedValue(isver ? 1 : 0)}})));
    answer.messageOnFailure(&msg);
    return answer.result();
}

int CWebServiceClient::OtherInvoiceReimb(int bid, int uid, int invId, int invoiceType, int collectionType,
                                         QString billingDate, QString amountTax, QString val, QString trueAmount,
                                         QString cause, QString& msg)
{
    const EndpointAnswer answer(PostForm("/agent/bill/invoice/otherInvoiceReimb",
                                         FormBody({{"bid", CodedValue(bid)},
                                                   {"invId", CodedValue(invId)},
                                                   {"uid", CodedValue(uid)},
                                                   {"invoiceType", CodedValue(invoiceType)},
                                                   {"collectionType", CodedValue(collectionType)},
                                                   {"billingDate", CodedValue(billingDate)},
                                                   {"amountTax", CodedValue(amountTax)},
                                                   {"val", CodedValue(val)},
                                                   {"trueAmount", CodedValue(trueAmount)},
                                                   {"cause", CodedValue(cause)}})));
    answer.messageOnFailure(&msg);
    return answer.result();
}
