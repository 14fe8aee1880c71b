/*
 * Converts a stored invoice into the record type that the program's own rules accept, then runs
 * those rules on it. ProgramRecordOf does the conversion: it copies the typed members and passes
 * the invoice, rewritten as JSON, to InvoiceAnswerReader for the rest. TripsOf calls it without
 * the dictionaries and FeeTypeByProgramRules with them, because only the latter needs face fields
 * in dictionary form. Nothing is cached, so each call builds the record, and the dictionary if one
 * is used, afresh.
 */
#include "standin/model/ProgramRecord.h"

#include "foundation/InvoiceFeeType.h"
#include "foundation/TicketTrip.h"
#include "standin/model/BillingJson.h"
#include "standin/model/RecordText.h"
#include "webservice/CWebServiceClient.h"
#include "webservice/InvoiceAnswerReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <json/reader.h>

namespace standin::model {

namespace {

// The field dictionary as the program holds it once read: each kind's top fields in order, a list
// field with its sub-fields.
std::vector<InvTypeInfo> ProgramDictionary(const ReferenceData& reference)
{
    std::vector<InvTypeInfo> types;
    for (const QJsonValue& type : reference.invoiceTypes) {
        InvTypeInfo kind;
        kind.InvoiceTypeIndex = type.toObject().value("invoiceType").toInt();
        kind.InvoiceTypeName = type.toObject().value("invoiceTypeCn").toString();
        const QJsonArray entries = type.toObject().value("invoiceFields").toArray();
        for (const QJsonValue& entry : entries) {
            const QJsonObject described = entry.toObject();
            // Top fields and sub-fields share one flat array, told apart by parentField.
            // Sub-fields are skipped here and gathered under their parent by the inner loop.
            if (!described.value("parentField").toString().isEmpty()) continue;
            InvFieldInfo field;
            field.CloudName = described.value("field").toString();
            field.FieldName = described.value("fieldCn").toString();
            for (const QJsonValue& sub : entries) {
                // A plain field matches no entry and keeps an empty vecDetail. For a VAT kind,
                // invoiceLists collects its eight line fields, commodityName to tax.
                if (sub.toObject().value("parentField").toString() != field.CloudName) continue;
                InvFieldDetail detail;
                detail.CloudName = sub.toObject().value("field").toString();
                detail.FieldName = sub.toObject().value("fieldCn").toString();
                field.vecDetail.push_back(detail);
            }
            kind.vecField.push_back(std::move(field));
        }
        types.push_back(std::move(kind));
    }
    return types;
}

// The invoice object of the service's answers, as the program's readers take it.
Json::Value AnswerObject(const Invoice& invoice)
{
    Json::Value object;
    // InvoiceObject yields Qt JSON while the program's readers take JsonCpp values, so the object
    // crosses over as compact text.
    Json::Reader().parse(QJsonDocument(InvoiceObject(invoice)).toJson(QJsonDocument::Compact).toStdString(), object);
    return object;
}

}  // namespace

InvoiceInfo ProgramRecordOf(const Invoice& invoice, const ReferenceData* reference)
{
    InvoiceInfo record;
    record.invId = invoice.invId;
    record.bid = invoice.bid;
    record.invoiceTypeCode = invoice.invoiceType;
    record.collectionTypeCode = invoice.collectionType;
    record.invoiceTexts[InvoiceText::checkCode] = Q(invoice.checkCode);
    record.invoiceTexts[InvoiceText::invoiceNumber] = Q(invoice.invoiceNumber);
    record.invoiceTexts[InvoiceText::invoiceCode] = Q(invoice.invoiceCode);
    record.invoiceTexts[InvoiceText::totalAmount] = Q(invoice.totalAmount);
    record.invoiceTexts[InvoiceText::amountTax] = Q(invoice.amountTax);
    record.invoiceTexts[InvoiceText::billingDate] = Q(invoice.billingDate);
    record.costType = Q(invoice.costType);
    record.trueAmount = Q(invoice.trueAmount);
    record.cause = Q(invoice.cause);
    const Json::Value answer = AnswerObject(invoice);
    if (reference) {
        record.val = InvoiceAnswerReader::ParseInvoiceVal(answer, ProgramDictionary(*reference), {});
    } else {
        // A face that is not a JSON object parses to an empty one, which leaves the record without
        // face fields.
        const QJsonObject face = QJsonDocument::fromJson(QByteArray::fromStdString(invoice.val)).object();
        for (auto member = face.begin(); member != face.end(); ++member) {
            // Lists and other non-text members have no place in strValue and are left out on this
            // path.
            if (!member.value().isString()) continue;
            InvFieldInfo field;
            field.CloudName = member.key();
            field.strValue = member.value().toString();
            record.val.push_back(std::move(field));
        }
    }
    // Trips are read from the whole answer, not from the face, so both branches above need this
    // step.
    InvoiceAnswerReader::ReadAllopatry(answer, record.allopatry);
    return record;
}

std::vector<TravelAllopatry> TripsOf(const Invoice& invoice)
{
    return TripsOfInvoice(ProgramRecordOf(invoice));
}

QJsonObject TripObject(const TravelAllopatry& trip)
{
    return QJsonObject{{"invId", trip.invId},       {"leaveDate", trip.leaveDate}, {"from", trip.from},
                       {"arriveDate", trip.arriveDate}, {"to", trip.to},       {"vehicle", trip.vehicle},
                       {"invCount", trip.invCount}, {"amount", trip.amount.toDouble()}};
}

std::string FeeTypeByProgramRules(const Invoice& invoice, const ReferenceData& reference, const std::string& feeTypelist)
{
    // Passing the address of reference selects the dictionary branch, so the rules see captions
    // and list fields as well as keys.
    return FeeTypeOf(ProgramRecordOf(invoice, &reference), CWebServiceClient::ParseFeeTypeList(feeTypelist)).toStdString();
}

}  // namespace standin::model
