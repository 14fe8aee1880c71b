#include "standin/model/InvoiceRecognition.h"

#include "standin/model/DemoPlaces.h"
#include "standin/model/InvoiceKinds.h"
#include "standin/model/RecordText.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>


namespace standin::model {

namespace {

unsigned Seed(const std::string& text)
{
    const QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha1);
    return (static_cast<unsigned char>(digest[0]) << 16) | (static_cast<unsigned char>(digest[1]) << 8) |
           static_cast<unsigned char>(digest[2]);
}

std::string Money(double value)
{
    return QString::number(value, 'f', 2).toStdString();
}

// What recognition and the check read of a seller: one of the office suppliers in the city of the
// invoice's company, as a company mostly buys where it sits.
std::string SellerNear(const ModelData& data, const Invoice& invoice, unsigned seed)
{
    const Company* company = data.companies.find(invoice.orgId);
    const DemoCity& city = CityOfCompanyAddress(company ? company->address : std::string());
    return SellerIn(city, "办公费", invoice.invoiceType, int(seed % 1024));
}

// The face: the answered fields, the typed values that are not blank over them, and every field
// the kind's dictionary entry names.
void SetFaceWithTypedValues(const ModelData& data, Invoice& invoice, const std::string& answered, const std::string& typedVal)
{
    QJsonObject val = QJsonDocument::fromJson(QByteArray::fromStdString(answered)).object();
    GiveFaceItsPurchaser(data, invoice, val);
    const QJsonObject typed = QJsonDocument::fromJson(QByteArray::fromStdString(typedVal)).object();
    for (auto field = typed.begin(); field != typed.end(); ++field) {
        if (!(field.value().isString() && field.value().toString().isEmpty())) val.insert(field.key(), field.value());
    }
    invoice.val = QJsonDocument(val).toJson(QJsonDocument::Compact).toStdString();
    CompleteFaceFields(data.reference, invoice);
}

}  // namespace

void GiveFaceItsPurchaser(const ModelData& data, const Invoice& invoice, QJsonObject& val)
{
    const Company* company = data.companies.find(invoice.orgId);
    if (!company) return;
    const auto replace = [&](const char* key, const std::string& value) {
        if (val.contains(key) && !value.empty()) val.insert(key, QString::fromStdString(value));
    };
    const auto joined = [](const std::string& a, const std::string& b) { return a.empty() || b.empty() ? a + b : a + " " + b; };
    replace("purchaserTaxNo", company->dutyNo);
    replace("purchaserAddressPhone", joined(company->address, company->mobile));
    replace("purchaserBank", joined(company->openingBank, company->accountNo));
    replace("purchaserAddress", company->address);
    replace("purchaserPhone", company->mobile);
}

void RecogniseUpload(const ModelData& data, Invoice& invoice, const std::string& content)
{
    const unsigned seed = Seed(content);
    invoice.invoiceType = invoicekind::kVatOrdinary;
    invoice.invoiceCode = "0440019" + std::to_string(10000 + seed % 90000);
    invoice.invoiceNumber = std::to_string(10000000 + seed % 90000000);
    invoice.billingDate = invoice.inputTime.substr(0, 10);
    const double total = 50 + seed % 5000;
    invoice.totalAmount = Money(total);
    invoice.amountTax = Money(total * 1.13);
    invoice.checkCode = std::to_string(10000000000000000000ULL + seed).substr(0, 20);
    invoice.salesName = SellerNear(data, invoice, seed);
    invoice.commodityNames = "办公用品";
    FillCheckedFields(data, invoice);
}

void FillCheckedFields(const ModelData& data, Invoice& invoice, const std::string& typedVal)
{
    const unsigned seed = Seed(invoice.invoiceCode + "/" + invoice.invoiceNumber);
    if (invoice.purchaserName.empty()) {
        if (const Company* company = data.companies.find(invoice.orgId)) invoice.purchaserName = company->orgName;
    }
    if (invoice.salesName.empty()) invoice.salesName = SellerNear(data, invoice, seed);
    if (invoice.amountTax.empty()) invoice.amountTax = invoice.totalAmount;
    if (invoice.totalAmount.empty()) invoice.totalAmount = invoice.amountTax;
    std::vector<GoodsLine> goods;
    if (IsVatKind(invoice.invoiceType)) {
        // The key fields give the amount before tax; the goods carry the tax on top. The tax
        // authority answers an invoice typed by hand with its own figures, which are the ones
        // typed: no tax is made up for it.
        const double net = Q(invoice.totalAmount).toDouble();
        const bool typedByHand = invoice.collectionType == kManualEntryCollection;
        if (!typedByHand && invoice.amountTax == invoice.totalAmount) invoice.amountTax = Money(net * 1.13);
        if (invoice.commodityNames.empty()) invoice.commodityNames = "办公用品";
        const std::string name = invoice.commodityNames.substr(0, invoice.commodityNames.find(','));
        const double tax = Q(invoice.amountTax).toDouble() - net;
        const std::string rate = typedByHand ? std::to_string(net > 0 ? std::lround(tax / net * 100) : 0L) + "%" : "13%";
        goods.push_back(GoodsLine{name, "批", "1", Money(net), Money(net), rate, Money(tax)});
    }
    // Until the user enters another amount, a bill reimburses what its invoice totals with tax.
    if (invoice.bid != 0 && invoice.trueAmount.empty()) invoice.trueAmount = invoice.amountTax;
    SetFaceWithTypedValues(data, invoice, FaceFields(invoice, goods), typedVal);
}

void RefillCheckedFields(const ModelData& data, Invoice& invoice, const std::string& typedVal)
{
    if (invoice.bid != 0 && invoice.trueAmount.empty()) invoice.trueAmount = invoice.amountTax;
    SetFaceWithTypedValues(data, invoice, invoice.val, typedVal);
}

}  // namespace standin::model
