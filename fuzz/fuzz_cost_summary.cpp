// The fee summary a general bill is submitted with: fee names, amounts and invoice counts from
// the input go through the bill's fee rows into the summary text, which must stay a JSON object
// whose members come in the rows' order with the "amount,count" values.
//
// Input: lines of "fee name<TAB>true amount<TAB>invoices", one fee type each.
#include "foundation/CGlobalConfig.h"
#include "platform/NetworkProbe.h"
#include "reimburse/ReimbFormFigures.h"
#include "webservice/OrderedJsonWriter.h"

#include <QByteArray>
#include <QList>
#include <cstdint>
#include <json/json.h>
#include <memory>

namespace {

void Fail()
{
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // No request leaves the process: the web object answers off line at once.
    static const bool offline = (platform::SetNetworkProbe([] { return false; }), true);
    (void)offline;

    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    theConfig.m_vecFeeType.clear();
    ReimbBillInfo bill;
    bill.reimbursementTypeCode = ReimbFormFigures::kGeneralReimbursementType;
    int invId = 0;
    for (const QByteArray& line : bytes.split('\n')) {
        const QList<QByteArray> parts = line.split('\t');
        const QString name = QString::fromUtf8(parts.value(0));
        theConfig.m_vecFeeType.push_back(FeeTypeInfo{name, {}});
        const int invoices = parts.size() > 2 ? parts[2].toInt() % 5 : 1;
        for (int i = 0; i < invoices; ++i) {
            InvoiceInfo invoice;
            invoice.invId = ++invId;
            invoice.costType = name;
            invoice.trueAmount = QString::fromUtf8(parts.value(1));
            bill.invoices.push_back(invoice);
        }
    }

    ReimbFormFigures figures;
    figures.SetBill(bill);
    const std::string summary = figures.BuildCostJson().toStdString();

    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string error;
    if (!reader->parse(summary.data(), summary.data() + summary.size(), &root, &error) || !root.isObject())
        Fail();

    // Every row's member stands in the rows' order, "合计" last; a name's value is its row's, unless
    // a later row of the same name replaced it.
    size_t position = 0;
    const auto& rows = figures.FeeRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string name = rows[i].feeType.toStdString();
        const std::string member = JsonQuotedString(name) + ":";
        const size_t at = summary.find(member, position);
        if (at == std::string::npos)
            Fail();
        position = at + member.size();
        bool lastOfName = name != "合计";
        for (size_t j = i + 1; j < rows.size(); ++j)
            lastOfName = lastOfName && rows[j].feeType != rows[i].feeType;
        const std::string value = QString::asprintf("%.2f,%d", rows[i].amount, rows[i].invCount).toStdString();
        if (lastOfName && root[name].asString() != value)
            Fail();
    }
    if (summary.find("\"合计\":", position) == std::string::npos)
        Fail();
    return 0;
}
