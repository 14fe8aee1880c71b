#include "foundation/InvoiceCodeRegion.h"

#include <algorithm>
#include <iterator>

namespace {

struct Region
{
    int digits;
    const char* name;
};

// Provinces by the first two region digits (the national division codes).
constexpr Region kProvinces[] = {
    {11, "北京"}, {12, "天津"}, {13, "河北"}, {14, "山西"},   {15, "内蒙古"}, {21, "辽宁"}, {22, "吉林"},
    {23, "黑龙江"}, {31, "上海"}, {32, "江苏"}, {33, "浙江"}, {34, "安徽"},   {35, "福建"}, {36, "江西"},
    {37, "山东"}, {41, "河南"}, {42, "湖北"}, {43, "湖南"},   {44, "广东"},   {45, "广西"}, {46, "海南"},
    {50, "重庆"}, {51, "四川"}, {52, "贵州"}, {53, "云南"},   {54, "西藏"},   {61, "陕西"}, {62, "甘肃"},
    {63, "青海"}, {64, "宁夏"}, {65, "新疆"},
};

// Cities whose own tax bureaus issue invoices under their name, by all four region digits.
constexpr Region kSeparateCities[] = {
    {2102, "大连"}, {3302, "宁波"}, {3502, "厦门"}, {3702, "青岛"}, {4403, "深圳"},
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
    const int regionDigits = invoiceCode.mid(invoiceCode.size() == 10 ? 0 : 1, 4).toInt();
    if (const char* city = NameOf(std::begin(kSeparateCities), std::end(kSeparateCities), regionDigits))
        return QString::fromUtf8(city);
    if (const char* province = NameOf(std::begin(kProvinces), std::end(kProvinces), regionDigits / 100))
        return QString::fromUtf8(province);
    return {};
}
