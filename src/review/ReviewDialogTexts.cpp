/*
 * Builds the review dialog's texts by plain string work, with no state kept between calls.
 * ReviewDetailText joins captioned fields with blank lines and hands goods and flight lists to
 * ReviewListRowsText, which cuts them into rows and swaps their keys for Chinese names.
 * DetailCaptions and CaptionsWholeText both rely on CaptionLength, so they agree on where a line's
 * caption ends. ThreeLineWarning stands apart and cuts a message by character positions.
 */
#include "review/ReviewDialogTexts.h"

#include "foundation/ProfileIni.h"

#include <QFontMetrics>
#include <QRegularExpression>

#include <utility>

namespace {

const QString kBreak = QStringLiteral("\r\n");
const QString kGap = QStringLiteral("\r\n\r\n");
const QString kRowSeparator = QStringLiteral("\r\n===============\r\n");
const QString kRowMark = QStringLiteral("&&");

using Replacement = std::pair<const char*, const char*>;
// Applied in this order, so that "unitPrice" is gone before "unit" is looked for.
const Replacement kGoodsNames[] = {
    {"commodityName", "货物名称"}, {"&0_0&", "\r\n"}, {"specificationModel", "规格型号"},
    {"unitPrice", "单价"},        {"unit", "单位"},   {"quantity", "数量"},
    {"amount", "金额"},           {"taxRate", "税率"}, {"tax", "税额"},
};
const Replacement kFlightNames[] = {
    {"from", "出发地"},        {"&0_0&", "\r\n"}, {"to", "到达地"},       {"flightNumber", "航班号"},
    {"date", "日期"},          {"time", "时间"},  {"seat", "座位类型"},   {"carrier", "承运人"},
};

// Positions at which "&&" begins, overlapping ones included.
int RowMarkCount(const QString& value)
{
    int count = 0;
    for (int at = value.indexOf(kRowMark); at >= 0; at = value.indexOf(kRowMark, at + 1)) ++count;
    return count;
}

QString TypeName(const QString& value, const std::vector<InvTypeInfo>& dictionary)
{
    // An index the dictionary does not hold gives an empty name, so the detail text then shows the
    // caption with nothing after it.
    const int index = ProfileIni::LeadingInt(value);
    for (const InvTypeInfo& type : dictionary)
        if (type.InvoiceTypeIndex == index) return type.InvoiceTypeName;
    return QString();
}

bool IsShownAbove(const QString& displayName)
{
    // These are the captions ReviewDetailText writes itself in the full form. A field is skipped
    // only when its display name equals one of them exactly; a caption added there needs an entry
    // here, or the field can appear twice.
    static const QString shown[] = {QStringLiteral("开票日期"), QStringLiteral("票面金额"), QStringLiteral("实报金额"),
                                    QStringLiteral("事由"), QStringLiteral("发票类型")};
    for (const QString& name : shown)
        if (name == displayName) return true;
    return false;
}

// The length of the line's caption with its colon ("发票号码:" of "发票号码: 58620855"); 0 for a
// line that starts with none: a caption is a short name without digits (a time's "12:30" is none).
int CaptionLength(const QString& line)
{
    constexpr int kLongestCaption = 16;
    // Either colon width ends a caption and is counted in the length, so "发票号码: 58620855" gives 5.
    // A name of more than 16 characters before the colon counts as no caption.
    static const QRegularExpression caption(QStringLiteral("^[^:：\\d]{1,%1}[:：]").arg(kLongestCaption));
    const QRegularExpressionMatch match = caption.match(line);
    return match.hasMatch() ? static_cast<int>(match.capturedLength()) : 0;
}

}  // namespace

QStringList DetailCaptions(const QString& text)
{
    QStringList captions;
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\\r?\\n"))))
        if (const int length = CaptionLength(line); length > 0 && !captions.contains(line.left(length)))
            captions << line.left(length);
    return captions;
}

QString CaptionsWholeText(const QString& text, const QFontMetrics& metrics, int lineWidth)
{
    QStringList lines = text.split(kBreak);
    for (QString& line : lines) {
        const int caption = CaptionLength(line);
        // Left alone are lines without a caption, lines that end right at the colon, and lines
        // that fit; breaking after a bare caption would only add an empty line.
        if (caption == 0 || caption == line.size() || metrics.horizontalAdvance(line) <= lineWidth)
            continue;
        // Trimming drops the space after the colon, so the value starts at the left edge of its
        // new line.
        line = line.left(caption) + kBreak + line.mid(caption).trimmed();
    }
    return lines.join(kBreak);
}

QString ReviewListRowsText(const QString& value, bool flights)
{
    QString text;
    QString rest = value;
    // One row more than there are marks, so an empty value still gives one empty row with its
    // separator. Overlapping marks count too: "a&&&b" has two, which makes three rows, "a", "&b"
    // and an empty one.
    const int rows = RowMarkCount(value) + 1;
    for (int k = 0; k < rows; ++k) {
        QString row;
        const int end = rest.indexOf(kRowMark);
        if (end >= 0) {
            row = rest.left(end);
            rest = rest.mid(end + kRowMark.size());
        } else {
            // Taking the remainder also empties it, so passes left over after the last mark add
            // empty rows instead of repeating this one.
            row = std::exchange(rest, QString());
        }
        if (flights) {
            for (const auto& [from, to] : kFlightNames) row.replace(QString::fromUtf8(from), QString::fromUtf8(to));
        } else {
            // The table's order matters for "taxRate" as well: were "tax" replaced first, it would
            // become "税额Rate" and never be found.
            for (const auto& [from, to] : kGoodsNames) row.replace(QString::fromUtf8(from), QString::fromUtf8(to));
        }
        text += row + kRowSeparator;
    }
    return text;
}

QString ReviewDetailText(const InvoiceInfo& invoice, bool expanded, const std::vector<InvTypeInfo>& dictionary)
{
    const QString& billingDate = invoice.invoiceTexts[InvoiceText::billingDate];
    const QString& amountTax = invoice.invoiceTexts[InvoiceText::amountTax];
    if (!expanded) {
        return QStringLiteral("开票日期: ") + billingDate + kGap + QStringLiteral("实报金额: ") + invoice.trueAmount + kGap +
               QStringLiteral("票面金额: ") + amountTax + kGap + QStringLiteral("事由: ") + invoice.cause;
    }

    QString text = QStringLiteral("发票类型: ") + invoice.invoiceTypeText + kGap;
    text += QStringLiteral("开票日期: ") + billingDate + kGap;
    text += QStringLiteral("实报金额: ") + invoice.trueAmount + kGap;
    text += QStringLiteral("票面金额: ") + amountTax + kGap;
    text += QStringLiteral("事由: ") + invoice.cause + kGap;
    for (const InvFieldInfo& field : invoice.val) {
        if (IsShownAbove(field.FieldName)) continue;
        const QString& key = field.CloudName;
        const bool goods = key == QStringLiteral("invoiceLists");
        const bool flights = key == QStringLiteral("flights");
        // The two lists open with a heading line of their own, so they get no caption in front.
        if (!goods && !flights) text += field.FieldName + QStringLiteral(": ");
        if (key == QStringLiteral("invoiceType")) {
            text += TypeName(field.strValue, dictionary);
        } else if (key == QStringLiteral("companySeal")) {
            // Only the exact text "1" counts as yes; an empty or any other value reads as no. The
            // state field below works the same way.
            text += field.strValue == QStringLiteral("1") ? QStringLiteral("是") : QStringLiteral("否");
        } else if (key == QStringLiteral("state")) {
            text += field.strValue == QStringLiteral("1") ? QStringLiteral("疑票") : QStringLiteral("正常");
        } else if (goods) {
            text += QStringLiteral("==== 明细列表 ====") + kBreak + ReviewListRowsText(field.strValue, false);
        } else if (flights) {
            text += QStringLiteral("==== 航班信息 ====") + kBreak + ReviewListRowsText(field.strValue, true);
        } else {
            text += field.strValue;
        }
        text += kGap;
    }
    return text;
}

QString ThreeLineWarning(const QString& message)
{
    const QString yuan = QStringLiteral("元");
    const int comma = message.indexOf(QStringLiteral("，"));
    if (comma < 0) return message;
    // The search starts at the comma, so a "元" in the text before it is not taken for the
    // amount's.
    const int firstYuan = message.indexOf(yuan, comma);
    if (firstYuan < 0) return message;
    const int secondYuan = message.indexOf(yuan, firstYuan + 1);
    if (secondYuan < 0) return message;
    // For "超出限额，100元，限额80元。" the positions are 4, 8 and 14: the lines are "超出限额", "100元" (4
    // characters from 5) and "限额80元" (5 characters from 10). The character after the first "元" and
    // everything after the second are dropped.
    return message.left(comma) + kBreak + message.mid(comma + 1, firstYuan - comma) + kBreak +
           message.mid(firstYuan + 2, secondYuan - firstYuan - 1);
}
