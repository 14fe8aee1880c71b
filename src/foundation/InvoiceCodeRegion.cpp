/*
 * Looks a region up in two fixed tables, by code digits for its name and by name for its
 * one-character form. City entries are keyed by four digits and province entries by two, and the
 * cities are asked first because their digits also fall under a province. Both functions answer an
 * empty text when nothing matches.
 */
#include "foundation/InvoiceCodeRegion.h"

#include <algorithm>
#include <iterator>

namespace {

struct Region
{
    // Two digits in kProvinces, four in kSeparateCities; a lookup must pass a number of the
    // table's width.
    int digits;
    const char* name;
    const char* shortName;  // the one character registration numbers and plates use
};

// Provinces by the first two region digits (the national division codes).
constexpr Region kProvinces[] = {
    {11, "北京", "京"},   {12, "天津", "津"}, {13, "河北", "冀"}, {14, "山西", "晋"}, {15, "内蒙古", "蒙"},
    {21, "辽宁", "辽"},   {22, "吉林", "吉"}, {23, "黑龙江", "黑"}, {31, "上海", "沪"}, {32, "江苏", "苏"},
    {33, "浙江", "浙"},   {34, "安徽", "皖"}, {35, "福建", "闽"}, {36, "江西", "赣"}, {37, "山东", "鲁"},
    {41, "河南", "豫"},   {42, "湖北", "鄂"}, {43, "湖南", "湘"}, {44, "广东", "粤"}, {45, "广西", "桂"},
    {46, "海南", "琼"},   {50, "重庆", "渝"}, {51, "四川", "川"}, {52, "贵州", "黔"}, {53, "云南", "云"},
    {54, "西藏", "藏"},   {61, "陕西", "陕"}, {62, "甘肃", "甘"}, {63, "青海", "青"}, {64, "宁夏", "宁"},
    {65, "新疆", "新"},
};

// Cities whose own tax bureaus issue invoices under their name, by all four region digits.
constexpr Region kSeparateCities[] = {
    {2102, "大连", "连"}, {3302, "宁波", "甬"}, {3502, "厦门", "厦"}, {3702, "青岛", "青"}, {4403, "深圳", "深"},
};

const char* NameOf(const Region* first, const Region* last, int digits)
{
    const Region* found = std::find_if(first, last, [digits](const Region& region) { return region.digits == digits; });
    return found == last ? nullptr : found->name;
}

}  // namespace

QString RegionOfInvoiceCode(const QString& invoiceCode)
{
    if ((invoiceCode.size() != 10 && invoiceCode.size() != 12) ||
        !std::all_of(invoiceCode.begin(), invoiceCode.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return {};
    // A ten-digit code starting 3200 gives 3200, which is no city, then 3200 / 100 = 32, 江苏. A
    // twelve-digit one starting 04403 skips its first digit and gives 4403, 深圳, before 44 could
    // name 广东.
    const int regionDigits = invoiceCode.mid(invoiceCode.size() == 10 ? 0 : 1, 4).toInt();
    if (const char* city = NameOf(std::begin(kSeparateCities), std::end(kSeparateCities), regionDigits))
        return QString::fromUtf8(city);
    if (const char* province = NameOf(std::begin(kProvinces), std::end(kProvinces), regionDigits / 100))
        return QString::fromUtf8(province);
    return {};
}

QString ShortNameOfRegion(const QString& region)
{
    auto shortNameIn = [&region](const auto& table) -> QString {
        for (const Region& known : table)
            if (region == QString::fromUtf8(known.name))
                return QString::fromUtf8(known.shortName);
        return {};
    };
    const QString city = shortNameIn(kSeparateCities);
    // Short names are not unique, as 青 stands for both 青岛 and 青海, so one cannot be turned back
    // into its region.
    return city.isEmpty() ? shortNameIn(kProvinces) : city;
}
