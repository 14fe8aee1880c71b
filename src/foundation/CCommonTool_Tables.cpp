// Code and name tables, error texts, input checks, number texts, splitting, sorting, pickers.

#include "foundation/CCommonTool.h"

#include "foundation/AnswerFailureText.h"
#include "foundation/BillInvoiceRules.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/InvoiceFeeType.h"
#include "foundation/InvoiceInfo.h"
#include "foundation/InvoiceOrdering.h"
#include "platform/FilePicker.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <regex>

namespace {

// The text is UTF-8 held as plain bytes so the tables can be constexpr; each lookup turns it into
// a QString with fromUtf8. Lookups walk a table from the top and stop at the first match, so of
// two rows with one code only the upper would be found.
struct CodeText {
    int code;
    const char* text;
};

// Turns a record's code into its name. It stays apart from kCollectionFilter because code 0 reads
// 未知 on a record but 全部 in the filter.
constexpr CodeText kCollectionTypes[] = {
    {0, "未知"},     {1, "扫描仪录入"}, {2, "扫码枪录入"}, {3, "Excel录入"},
    {4, "手动录入"}, {5, "图片录入"},   {6, "移动端录入"},
};

// The capture-way filter of the management page: its names and the codes it sends.
constexpr CodeText kCollectionFilter[] = {
    {0, "全部"},     {1, "扫描仪录入"}, {2, "扫码枪录入"}, {3, "Excel录入"},
    {4, "手动录入"}, {5, "图片录入"},   {6, "移动端录入"}, {7, "小程序录入"},
};

// The named constants share one number space with the literal codes. A constant given the value of
// a literal below it would hide that row.
constexpr CodeText kErrorMessages[] = {
    {-1, "连接失败:请检查您的网络连接！"},
    // The connection was taken, but the answer did not come within the request's bounds.
    {kNoTimelyAnswerCode, "服务没有及时应答，请稍后再试。"},
    // The request went out, then the connection broke off before the whole answer came.
    {kConnectionLostCode, "与服务的连接中断，没有收到完整的答复。"},
    {-10001, "验证码错误"},
    {-10002, "该手机号已被注册"},
    {-10003, "该用户不存在，请联系管理员"},
    {-10004, "用户名或密码错误"},
    {-10005, "密码重置失败，数据错误"},
    {-10006, "调用错误"},
    {-10007, "验证码过期"},
    {-10008, "密码错误"},
    {-10009, "没有更多用户了"},
    {-10010, "公司ID解析错误"},
    {-10011, "当前用户为登录状态"},
    {-10012, "公司未注册"},
    {-10013, "模板下载失败"},
    {-20001, "用户所属公司信息不存在"},
    {-20002, "该设置项无权限访问"},
    {-20003, "发票设置项更新失败"},
    {-20004, "发票自动审核项设项更新失败"},
    {-20005, "新增公司失败"},
    {-20006, "修改公司信息失败"},
    {-20007, "更新企业黑名单失败"},
    {-20008, "更新货物黑名单失败"},
    {-20009, "删除公司信息失败"},
    {-90001, "base64解析错误"},
};

// Sort keys whose values compare as numbers.
bool IsNumericSortKey(const QString& field)
{
    // A key missing from this list is compared as text, where "100" goes before "20".
    static const QString keys[] = {
        QStringLiteral("trueAmount"), QStringLiteral("totalAmount"), QStringLiteral("amountTax"),
        QStringLiteral("totalTax"),   QStringLiteral("fuelSurcharge"), QStringLiteral("insurance"),
        QStringLiteral("caacDevelopmentFund"), QStringLiteral("quantity"), QStringLiteral("unitPrice"),
        QStringLiteral("amount"),     QStringLiteral("tax"),
    };
    return std::find(std::begin(keys), std::end(keys), field) != std::end(keys);
}

// The value a sort key names: a record field, or else the last "val" entry of that key.
QString SortValue(const InvoiceInfo& invoice, const QString& field, const std::vector<FeeTypeInfo>& feeTypes)
{
    // The fee type as every list shows it: an invoice without one of its own sorts where the
    // fee-type rules file it.
    if (field == QLatin1String("costType"))
        return FeeTypeOf(invoice, feeTypes);
    using Member = QString InvoiceInfo::*;
    // These names are tried first, then the text slots, then inputTime, and only then the val
    // entries, so a val entry that shares a name with an earlier step is never reached. The table
    // is built once, and C++ makes that first build thread-safe, which matters because sorts may
    // run on several threads.
    static const std::pair<QString, Member> fields[] = {
        {QStringLiteral("trueAmount"), &InvoiceInfo::trueAmount},
        {QStringLiteral("examineState"), &InvoiceInfo::examineStateText},
        {QStringLiteral("reimbursementState"), &InvoiceInfo::reimbursementStateText},
        {QStringLiteral("invoiceType"), &InvoiceInfo::invoiceTypeText},
        {QStringLiteral("collectionType"), &InvoiceInfo::collectionTypeText},
        {QStringLiteral("cause"), &InvoiceInfo::cause},
        {QStringLiteral("rejectInfo"), &InvoiceInfo::rejectInfo},
        {QStringLiteral("rejectInfoOld"), &InvoiceInfo::rejectInfoOld},
        {QStringLiteral("operator"), &InvoiceInfo::operatorName},
        {QStringLiteral("userName"), &InvoiceInfo::userName},
    };
    for (const auto& [name, member] : fields)
        if (name == field)
            return invoice.*member;
    static const std::pair<QString, int> texts[] = {
        {QStringLiteral("checkCode"), InvoiceText::checkCode},
        {QStringLiteral("invoiceNumber"), InvoiceText::invoiceNumber},
        {QStringLiteral("invoiceCode"), InvoiceText::invoiceCode},
        {QStringLiteral("totalAmount"), InvoiceText::totalAmount},
        {QStringLiteral("amountTax"), InvoiceText::amountTax},
        {QStringLiteral("billingDate"), InvoiceText::billingDate},
        {QStringLiteral("createTime"), InvoiceText::createTime},
    };
    for (const auto& [name, slot] : texts)
        if (name == field)
            return invoice.invoiceTexts[static_cast<std::size_t>(slot)];
    if (field == QLatin1String("inputTime"))
        return invoice.annexTexts[AnnexText::inputTime];
    // The loop runs on after a match, so the last entry of the key wins. With no entry the value
    // stays empty, which counts as 0 under a numeric key and goes before every non-empty text
    // otherwise.
    QString value;
    for (const InvFieldInfo& entry : invoice.val)
        if (entry.CloudName == field)
            value = entry.strValue;
    return value;
}

// The number at the start of the text as the C library reads it, in the C locale; 0 for none.
float LeadingNumber(const QString& text)
{
    const QByteArray latin = text.trimmed().toLatin1();
    const char* begin = latin.constData();
    const char* end = begin + latin.size();
    // from_chars accepts a leading minus but no plus, and skips no blanks, hence the trim above
    // and this step.
    if (begin != end && *begin == '+')
        ++begin;
    double value = 0;
    const auto result = std::from_chars(begin, end, value);
    // Empty text, text that does not start with a number and a number out of double's range all
    // end here as 0. Trailing characters are no error: "12.5元" gives 12.5.
    if (result.ec != std::errc())
        return 0.0f;
    return static_cast<float>(value);
}

}  // namespace

QString CCommonTool::GetCollectionTypeName(unsigned code) const
{
    for (const CodeText& entry : kCollectionTypes)
        if (static_cast<unsigned>(entry.code) == code)
            return QString::fromUtf8(entry.text);
    return QString();
}

unsigned char CCommonTool::GetCollectionTypeCode(QString name) const
{
    // The whole name must match. An unknown name gives 0, which is also the code of 全部, so the
    // caller cannot tell the two apart.
    for (const CodeText& entry : kCollectionFilter)
        if (name == QString::fromUtf8(entry.text))
            return static_cast<unsigned char>(entry.code);
    return 0;
}

QString CCommonTool::GetInvoiceTypeName(int code) const
{
    for (const InvTypeInfo& type : theConfig.m_vecInvType)
        if (type.InvoiceTypeIndex == code)
            return type.InvoiceTypeName;
    return QStringLiteral("未知发票");
}

int CCommonTool::GetInvoiceTypeCode(QString name) const
{
    // Only the argument, a copy, loses its blanks; the dictionary's names are compared as they
    // stand.
    name.remove(QLatin1Char(' '));
    for (const InvTypeInfo& type : theConfig.m_vecInvType)
        if (type.InvoiceTypeName == name)
            return type.InvoiceTypeIndex;
    return 0;
}

QString CCommonTool::GetErrorMessage(int code) const
{
    for (const CodeText& entry : kErrorMessages)
        if (entry.code == code)
            return QString::fromUtf8(entry.text);
    return QStringLiteral("未知错误");
}

int CCommonTool::CheckMobileNumber(const QString& number, QString& message) const
{
    static const std::regex pattern("^1[3-9]\\d{9}$", std::regex::ECMAScript);
    // regex_match tests the whole text, so blanks or a country prefix make the number fail. On
    // success the message keeps whatever the caller had in it.
    if (std::regex_match(number.toStdString(), pattern))
        return 1;
    message = QStringLiteral("手机号格式不正确");
    return 0;
}

QString CCommonTool::FilterNumberText(QString text) const
{
    // Unlike TextToDouble this drops the minus sign and keeps every point: "-1,234.50" becomes
    // "1234.50".
    QString kept;
    for (const QChar c : text)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.'))
            kept.append(c);
    return kept;
}

double CCommonTool::TextToDouble(QString text) const
{
    // Digits in order; the last point sets the scale; thousands separators, currency signs
    // and units are skipped. A minus sign before the first digit makes the amount negative
    // (red invoices carry negative amounts).
    double digits = 0;
    int count = 0;
    // Number of digits seen before the last point; -1 means no point was met, which differs from 0
    // for a text such as ".5".
    int point = -1;
    bool negative = false;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits = digits * 10 + (c.unicode() - '0');
            ++count;
        } else if (c == QLatin1Char('.')) {
            // A later point overwrites an earlier one, so "1.234.50" reads as 1234.5.
            point = count;
        } else if (c == QLatin1Char('-') && count == 0) {
            negative = true;
        }
    }
    // For "-1,234.50" digits is 123450, count 6 and point 4, so the division is by 10^2 and gives
    // 1234.5; the sign follows below.
    double value = point >= 0 ? digits / std::pow(10.0, count - point) : digits;
    // The test for zero keeps "-0.00" from becoming a negative zero.
    return negative && value != 0 ? -value : value;
}

int CCommonTool::GetDaySpan(const QDate& from, const QDate& to) const
{
    // QDate gives 0 when either date is invalid, the same answer as for two equal dates.
    return static_cast<int>(from.daysTo(to));
}

std::vector<QString> CCommonTool::SplitString(QString separator, QString text) const
{
    std::vector<QString> pieces;
    // Tested before the separator, so an empty text gives no piece at all, even with an empty
    // separator.
    if (text.isEmpty())
        return pieces;
    if (separator.isEmpty()) {
        pieces.push_back(text);
        return pieces;
    }
    qsizetype start = 0;
    for (qsizetype found; (found = text.indexOf(separator, start)) >= 0; start = found + separator.size())
        pieces.push_back(text.mid(start, found - start));
    // An empty piece between two separators is kept, but one after the last separator is not:
    // "a,,b," split at "," gives "a", "" and "b".
    if (start < text.size())
        pieces.push_back(text.mid(start));
    return pieces;
}

bool CCommonTool::CompareInvoices(const InvoiceInfo& a, const InvoiceInfo& b, const QString& field, int order,
                                  const std::vector<FeeTypeInfo>& feeTypes)
{
    const QString first = SortValue(a, field, feeTypes);
    const QString second = SortValue(b, field, feeTypes);
    if (IsNumericSortKey(field)) {
        const float x = LeadingNumber(first);
        const float y = LeadingNumber(second);
        // Both directions compare strictly, so equal values give false either way round.
        // std::stable_sort requires that; negating the ascending result for the descending order
        // would break it.
        return order ? x < y : x > y;
    }
    // Compares UTF-16 code values, not a language's collation, so Chinese names follow their
    // character codes.
    const int result = first.compare(second, Qt::CaseSensitive);
    return order ? result < 0 : result > 0;
}

bool CCommonTool::CompareInvoices(const InvoiceInfo& a, const InvoiceInfo& b) const
{
    return CompareInvoices(a, b, m_strSortField, m_nSortOrder, theConfig.m_vecFeeType);
}

void CCommonTool::SortInvoicesByRules(std::vector<InvoiceInfo>& invoices, const InvoiceOrdering& ordering)
{
    // Each sort carries its own field, order and fee-type rules, so sorts on two threads cannot
    // mix them up, nor see the settings set change under them.
    const std::vector<FeeTypeInfo>& feeTypes = ordering.feeTypes;
    // Each pass is stable and keeps the earlier order among equals, so the last field ranks
    // highest. With amountTax and then billingDate, records end up by date, and those of one date
    // by amount.
    for (const auto& [field, order] : ordering.fields) {
        std::stable_sort(invoices.begin(), invoices.end(),
                         [&field = field, order = order, &feeTypes](const InvoiceInfo& a, const InvoiceInfo& b) {
                             return CompareInvoices(a, b, field, order, feeTypes);
                         });
    }
    // Runs after the sorts so that no field can move an attachment back among the invoices; being
    // stable, it keeps the sorted order within both groups.
    std::stable_partition(invoices.begin(), invoices.end(),
                          [](const InvoiceInfo& invoice) { return CountsInBill(invoice); });
}

QString CCommonTool::SelectExcelFile(QString name, QString extension) const
{
    platform::SaveFileRequest request;
    // The extension comes without its point, which is added here.
    request.proposedName = name + QLatin1Char('.') + extension;
    request.filter = QStringLiteral("Excel Files (*.xlsx)");
    return platform::CurrentFilePicker().saveFile(request);
}

QString CCommonTool::SelectFolder() const
{
    platform::FolderRequest request;
    request.caption = QStringLiteral("选择路径");
    QString folder = platform::CurrentFilePicker().folder(request);
    // An empty answer must stay empty: with a separator added, a cancelled dialog would look like
    // the root folder.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder.append(QLatin1Char('/'));
    return folder;
}
