// Purchase invoices: verification, storage, deletion, storing into the company's records,
// binding, ignored warnings and attachments.
#include "webservice/CWebServiceClient.h"

#include "webservice/EndpointAnswer.h"
#include "webservice/InvoiceActionAnswers.h"

using webservice::EndpointAnswer;
using webservice::ResultWithMessage;

// The post runs first; ReadIgnoredWarnings then gets the wrapped answer together with the caller's
// vector and msg, and its return value is passed on as it stands.
int CWebServiceClient::IgnoreWarningPur(int uid, int invId, std::vector<CheckInfo>& vecCheckInfo, QString& msg)
{
    return webservice::ReadIgnoredWarnings(
        EndpointAnswer(PostForm("/invoicepur/IgnoreWarning",
                                FormBody({{"uid", CodedValue(uid)}, {"invId", CodedValue(invId)}}))),
        vecCheckInfo, msg);
}

// The form carries uid alone, so a caller has no way here to limit the binding to chosen invoices.
int CWebServiceClient::AutoBindPur(int uid, QString& text)
{
    return webservice::ReadBindingAnswer(
        EndpointAnswer(PostForm("/invoicepur/autobind", FormBody({{"uid", CodedValue(uid)}}))), text);
}

// The attachment is addressed through its invoice: only invId is sent, whereas UpdateAnnexPur
// sends the invoice and the attachment id together.
int CWebServiceClient::DeleteAnnexPur(QString invId, QString& msg)
{
    return ResultWithMessage(
        EndpointAnswer(PostForm("/invoicepur/deleteAnnex", FormBody({{"invId", CodedValue(invId)}}))), msg);
}

int CWebServiceClient::UpdateAnnexPur(QString invId, QString annexid, QString& msg)
{
    return ResultWithMessage(EndpointAnswer(PostForm("/invoicepur/updateAnnex",
                                                     FormBody({{"invId", CodedValue(invId)},
                                                               {"annexid", CodedValue(annexid)}}))),
                             msg);
}

// ReadAttachmentFiles does the walk over the answer and gets both output vectors; this method only
// supplies the endpoint and the lambda that reads one element.
int CWebServiceClient::SelAnnexPur(QString annexid, std::vector<QString>& vecAnnexImgPath,
                                   std::vector<QString>& vecFileName, QString& msg)
{
    return webservice::ReadAttachmentFiles(
        EndpointAnswer(PostForm("/invoicepur/selAnnex", FormBody({{"annexid", CodedValue(annexid)}}))),
        vecAnnexImgPath, vecFileName, msg, [](const Json::Value& element) {
            // The member names belong to this endpoint's answer, which is why they are given here
            // and not in the shared reader. The path must come first and the original file name
            // second, as AttachmentFile is filled by position.
            return webservice::AttachmentFile{webservice::AttachmentText(element, "imgPath"),
                                              webservice::AttachmentText(element, "origFileName")};
        });
}

// invIds travels as one coded form value. It is neither split nor checked here, so an empty or
// malformed list is sent as it is.
int CWebServiceClient::DeletePur(QString invIds, QString& msg)
{
    const EndpointAnswer answer(PostForm("/invoicepur/deletePur", FormBody({{"invIds", CodedValue(invIds)}})));
    // The message and the result are read from the same answer object, so the form is posted only
    // once.
    answer.messageOnFailure(&msg);
    return answer.result();
}

// Works like DeletePur, with orgId sent beside the ids; the ids again go out as a single value.
int CWebServiceClient::PutIn(QString invIds, int orgId, QString& msg)
{
    const EndpointAnswer answer(
        PostForm("/invoicepur/putIn", FormBody({{"invIds", CodedValue(invIds)}, {"orgId", CodedValue(orgId)}})));
    answer.messageOnFailure(&msg);
    return answer.result();
}

// Only five values of row are sent: code, number, billing date, total amount and check code.
// Filling another field of row has no effect on the request, and as row is a copy, nothing comes
// back through it.
int CWebServiceClient::VerInvoicePur(int uid, int invId, int invoiceType, int collectionType, InvoiceRowInfo row,
                                     QString& msg)
{
    const EndpointAnswer answer(PostForm("/invoicepur/verInvoicePur",
                                         FormBody({{"invId", CodedValue(invId)},
                                                   {"invoiceCode", CodedValue(row.invoiceCode)},
                                                   {"invoiceNumber", CodedValue(row.invoiceNumber)},
                                                   {"billingDate", CodedValue(row.billingDate)},
                                                   {"totalAmount", CodedValue(row.totalAmount)},
                                                   {"checkCode", CodedValue(row.checkCode)},
                                                   {"uid", CodedValue(uid)},
                                                   {"invoiceType", CodedValue(invoiceType)},
                                                   {"collectionType", CodedValue(collectionType)}})));
    answer.messageOnFailure(&msg);
    return answer.result();
}

// Takes its invoice values as separate strings instead of an InvoiceRowInfo. They are coded but
// not checked for format or emptiness, so the caller must prepare them.
int CWebServiceClient::OtherInvoicePur(int uid, int invId, int invoiceType, int collectionType, QString billingDate,
                                       QString amountTax, QString val, QString& msg)
{
    const EndpointAnswer answer(PostForm("/invoicepur/otherInvoicePur",
                                         FormBody({{"invId", CodedValue(invId)},
                                                   {"uid", CodedValue(uid)},
                                                   {"invoiceType", CodedValue(invoiceType)},
                                                   {"collectionType", CodedValue(collectionType)},
                                                   {"billingDate", CodedValue(billingDate)},
                                                   {"amountTax", CodedValue(amountTax)},
                                                   {"val", CodedValue(val)}})));
    answer.messageOnFailure(&msg);
    return answer.result();
}
