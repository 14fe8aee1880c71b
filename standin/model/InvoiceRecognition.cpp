#include "standin/model/InvoiceRecognition.h"

#include "standin/model/InvoiceKinds.h"
#include "standin/model/RecordText.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <iterator>

namespace standin::model {

namespace {

const char* const kCheckedSellers[] = {"上海示例办公用品有限公司", "北京云帆信息技术有限公司", "杭州西子餐饮有限公司",
                                       "南京金陵商贸有限公司"};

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

// The face: the answered fields, the typed values that are not blank over them, and every field
// the kind's dictionary entry names.
void SetFaceWithTypedValues(const ModelData& data, Invoice& invoice, const std::string& answered, const std::string& typedVal)
{
    QJsonObject val = QJsonDocument::fromJson(QByteArray::fromStdString(answered)).object();
    const QJsonObject typed = QJsonDocument::fromJson(QByteArray::fromStdString(typedVal)).object();
    for (auto field = typed.begin(); field != typed.end(); ++field) {
        if (!(field.value().isString() && field.value().toString().isEmpty())) val.insert(field.key(), field.value());
    }
    invoice.val = QJsonDocument(val).toJson(QJsonDocument::Compact).toStdString();
    CompleteFaceFields(data.reference, invoice);
}

}  // namespace

void RecogniseUpload(const ModelData& data, Invoice& invoice, const std::string& content)
{
    const unsigned seed = Seed(content);
    invoice.invoiceType = 4;
    invoice.invoiceCode = "0440019" + std::to_string(10000 + seed % 90000);
    invoice.invoiceNumber = std::to_string(10000000 + seed % 90000000);
    invoice.billingDate = invoice.inputTime.substr(0, 10);
    const double total = 50 + seed % 5000;
    invoice.totalAmount = Money(total);
    invoice.amountTax = Money(total * 1.13);
    invoice.checkCode = std::to_string(10000000000000000000ULL + seed).substr(0, 20);
    invoice.salesName = kCheckedSellers[0];
    invoice.commodityNames = "办公用品";
    FillCheckedFields(data, invoice);
}

void FillCheckedFields(const ModelData& data, Invoice& invoice, const std::string& typedVal)
{
    const unsigned seed = Seed(invoice.invoiceCode + "/" + invoice.invoiceNumber);
    if (invoice.purchaserName.empty()) {
        if (const Company* company = data.companies.find(invoice.orgId)) invoice.purchaserName = company->orgName;
    }
    if (invoice.salesName.empty()) invoice.salesName = kCheckedSellers[seed % std::size(kCheckedSellers)];
    if (invoice.amountTax.empty()) invoice.amountTax = invoice.totalAmount;
    if (invoice.totalAmount.empty()) invoice.totalAmount = invoice.amountTax;
    std::vector<GoodsLine> goods;
    if (IsVatKind(invoice.invoiceType)) {
        // The key fields give the amount before tax; the goods carry the tax on top.
        const double net = Q(invoice.totalAmount).toDouble();
        if (invoice.amountTax == invoice.totalAmount) invoice.amountTax = Money(net * 1.13);
        if (invoice.commodityNames.empty()) invoice.commodityNames = "办公用品";
        const std::string name = invoice.commodityNames.substr(0, invoice.commodityNames.find(','));
        goods.push_back(GoodsLine{name, "批", "1", Money(net), Money(net), "13%", Money(Q(invoice.amountTax).toDouble() - net)});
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
