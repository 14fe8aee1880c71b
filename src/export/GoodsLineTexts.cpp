#include "export/GoodsLineTexts.h"

#include "foundation/CGlobalConfig.h"
#include "foundation/ProfileIni.h"
#include "invoiceface/LeadingNumber.h"

#include <QStringList>

#include <array>
#include <charconv>
#include <climits>
#include <cmath>

namespace {

const QString kRowSeparator = QStringLiteral("&&");
const QString kCellSeparator = QStringLiteral("&0_0&");

// value × 100 as a whole percent, truncated toward zero once the product's floating-point
// noise is rounded away (0.29 × 100 is 28.999999999999996).
int WholePercent(double value)
{
    const double product = std::round(value * 100.0 * 1e9) / 1e9;
    if (std::isnan(product))
        return 0;
    if (product >= double(INT_MAX))
        return INT_MAX;
    if (product <= double(INT_MIN))
        return INT_MIN;
    return static_cast<int>(std::trunc(product));
}

}  // namespace

int GetMingXiCount(const QString& strMingXi)
{
    int count = 1;
    qsizetype from = 0;
    while (true) {
        const qsizetype hit = strMingXi.indexOf(kRowSeparator, from);
        if (hit < 0)
            return count;
        ++count;
        from = hit + kRowSeparator.size();
    }
}

QString GetMingXiRow(const QString& strMingXi, QString* pRest)
{
    const QString text = strMingXi + kRowSeparator;
    const qsizetype hit = text.indexOf(kRowSeparator);
    if (pRest)
        *pRest = text.mid(hit + kRowSeparator.size());
    return text.left(hit);
}

QList<QStringView> GoodsLineRows(QStringView strMingXi)
{
    QList<QStringView> rows;
    ForEachGoodsLine(strMingXi, [&rows](QStringView row) { rows.push_back(row); });
    return rows;
}

namespace {

// The value SplitGoodsFields gives, as a view into the row; a null view when no cell has the key.
QStringView GoodsFieldView(QStringView row, QStringView fieldName)
{
    qsizetype start = 0;
    while (true) {
        const qsizetype end = FindGoodsSeparator(row, QLatin1String("&0_0&"), start);
        const QStringView cell = row.mid(start, end < 0 ? -1 : end - start);
        const qsizetype colon = cell.indexOf(QLatin1Char(':'));
        const QStringView key = colon < 0 ? QStringView() : cell.left(colon);
        if (key == fieldName)
            return colon < 0 ? cell : cell.mid(colon + 1);
        if (end < 0)
            return {};
        start = end + kCellSeparator.size();
    }
}

}  // namespace

QString SplitGoodsFields(QStringView row, const QString& strFieldName)
{
    return GoodsFieldView(row, strFieldName).toString();
}

int IsInvoiceFieldKey(const QString& strKey)
{
    static const std::array<QLatin1String, 8> kGoodsKeys{
        QLatin1String("commodityName"), QLatin1String("specificationModel"), QLatin1String("unit"),
        QLatin1String("quantity"),      QLatin1String("unitPrice"),          QLatin1String("amount"),
        QLatin1String("taxRate"),       QLatin1String("tax")};
    for (const QLatin1String& key : kGoodsKeys)
        if (strKey == key)
            return 0;
    return 1;
}

void PercentToDecimal(QString& strText)
{
    strText.chop(1);
    const double fraction = LeadingNumber(strText) / 100.0;
    if (!std::isfinite(fraction)) {
        strText = QStringLiteral("0");
        return;
    }
    // Shortest fixed notation that reads back as the same number; a double has at most 309
    // digits before its point and 1074 after it.
    std::array<char, 1500> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), fraction, std::chars_format::fixed);
    strText = QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

void FormatExportValue(const std::vector<InvFieldInfo>& vecFields, const QString& strFieldNameEn, QString* pResult)
{
    FormatExportValue(theConfig.m_vecInvType, vecFields, strFieldNameEn, pResult);
}

void FormatExportValue(const std::vector<InvTypeInfo>& invTypes, const std::vector<InvFieldInfo>& vecFields,
                       const QString& strFieldNameEn, QString* pResult)
{
    for (const InvFieldInfo& field : vecFields) {
        if (field.CloudName != strFieldNameEn)
            continue;
        if (strFieldNameEn == QLatin1String("invoiceType")) {
            const int code = ProfileIni::LeadingInt(field.strValue);
            for (const InvTypeInfo& type : invTypes) {
                if (type.InvoiceTypeIndex == code) {
                    *pResult = type.InvoiceTypeName;
                    break;
                }
            }
        } else if (strFieldNameEn == QLatin1String("state")) {
            if (field.strValue == QLatin1String("1"))
                *pResult = QStringLiteral("未作废");
            else if (field.strValue == QLatin1String("2"))
                *pResult = QStringLiteral("作废");
        } else {
            *pResult = field.strValue;
        }
        return;
    }
    if (strFieldNameEn == QLatin1String("isCheck"))
        *pResult = QStringLiteral("是");
    else if (strFieldNameEn == QLatin1String("uses"))
        *pResult = QStringLiteral("抵扣");
}

void SplitGoodsRows(const InvoiceInfo& invoice, const QString& strFieldName, QString* pResult)
{
    QString strMingXi;
    FormatExportValue(invoice.val, QStringLiteral("invoiceLists"), &strMingXi);
    SplitGoodsRows(QStringView(strMingXi), strFieldName, pResult);
}

void SplitGoodsRows(QStringView strMingXi, const QString& strFieldName, QString* pResult)
{
    const bool isTaxRate = strFieldName == QLatin1String("taxRate");
    qsizetype start = 0;
    while (true) {
        const qsizetype end = FindGoodsSeparator(strMingXi, QLatin1String("&&"), start);
        const QStringView row = strMingXi.mid(start, end < 0 ? -1 : end - start);
        const QStringView value = GoodsFieldView(row, strFieldName);
        if (isTaxRate) {
            if (!value.isEmpty()) {
                double rate = 0;
                if (value.contains(QLatin1Char('%'))) {
                    QString decimal = value.toString();
                    PercentToDecimal(decimal);
                    rate = LeadingNumber(decimal);
                } else {
                    rate = LeadingNumber(value);
                }
                char digits[16];
                const auto written = std::to_chars(digits, digits + sizeof digits, WholePercent(rate));
                pResult->append(QLatin1String(digits, written.ptr - digits));
                pResult->append(QLatin1Char('%'));
            }
        } else {
            pResult->append(value);
        }
        if (end < 0)
            break;
        if (!value.isEmpty())
            *pResult += QLatin1Char(',');
        start = end + kRowSeparator.size();
    }
}
