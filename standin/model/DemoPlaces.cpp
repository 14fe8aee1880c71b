/*
 * Answers from fixed tables which city a text belongs to, how far apart two towns lie, which
 * seller a city offers and what that seller's invoice particulars are. The city rows feed the
 * rest: a row gives SellerIn the words for a seller's name, and ParticularsOf later finds a city
 * again from the start of that name. What a row does not give is derived from hashes of the name,
 * so equal names get equal particulars without anything being stored. The tables are built on
 * first use and stay unchanged afterwards.
 */
#include "standin/model/DemoPlaces.h"

#include "foundation/InvoiceKindCodes.h"

#include <cmath>
#include <cstdint>
#include <iterator>

namespace standin::model {

namespace {

// FNV-1a: a seller's particulars follow from its name alone, the same on every start.
std::uint32_t NameHash(const std::string& text, std::uint32_t salt)
{
    // The salt changes the start value, so one name gives several unrelated numbers: ParticularsOf
    // uses 0 for the tax number, street number and bank, 1 for the phone and 2 for the account.
    std::uint32_t hash = 2166136261u ^ salt;
    // Bytes are taken as unsigned: where char is signed, the UTF-8 bytes of Chinese names would be
    // negative and flip the upper bits of the hash, so the result would depend on the platform.
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

QString Characters(std::uint32_t hash, const char* alphabet, int alphabetSize, int count)
{
    QString text;
    for (int i = 0; i < count; ++i) {
        text += QLatin1Char(alphabet[hash % unsigned(alphabetSize)]);
        // The added term keeps the value from running down to zero. Division alone uses up 32 bits
        // after about ten decimal digits, and the 19-digit account would end in a row of zeros.
        hash = hash / unsigned(alphabetSize) + unsigned(i + 1) * 2654435761u;
    }
    return text;
}

QString Digits(std::uint32_t hash, int count)
{
    return Characters(hash, "0123456789", 10, count);
}

// The search goes on behind the inserted text, so a replacement that contains the placeholder is
// not expanded again. The text to replace must not be empty.
std::string Replaced(std::string pattern, const std::string& what, const std::string& with)
{
    for (size_t at = pattern.find(what); at != std::string::npos; at = pattern.find(what, at + with.size()))
        pattern.replace(at, what.size(), with);
    return pattern;
}

}  // namespace

const std::vector<DemoCity>& DemoCities()
{
    // A province's capital comes before its other cities: a name that begins with the province
    // is placed there.
    static const std::vector<DemoCity> cities{
        {"杭州", "浙江", "杭州东", "杭州萧山", "330100", "上城区", "解放路", "0571", "浙A", "上海"},
        {"南京", "江苏", "南京南", "南京禄口", "320100", "鼓楼区", "中山路", "025", "苏A", "上海"},
        {"苏州", "江苏", "苏州北", "", "320500", "姑苏区", "人民路", "0512", "苏E", "上海"},
        {"成都", "四川", "成都东", "成都双流", "510100", "武侯区", "人民南路", "028", "川A", "成都"},
        {"武汉", "湖北", "武汉", "武汉天河", "420100", "江汉区", "解放大道", "027", "鄂A", "武汉"},
        {"北京", "北京", "北京南", "北京首都", "110100", "朝阳区", "建国路", "010", "京B", "北京"},
        {"上海", "上海", "上海虹桥", "上海虹桥", "310100", "浦东新区", "世纪大道", "021", "沪F", "上海"},
        {"广州", "广东", "广州南", "广州白云", "440100", "天河区", "天河路", "020", "粤A", "广州"},
        {"深圳", "广东", "深圳北", "深圳宝安", "440300", "南山区", "深南大道", "0755", "粤B", "广州"},
        {"重庆", "重庆", "重庆北", "重庆江北", "500100", "渝中区", "民族路", "023", "渝A", "成都"},
    };
    return cities;
}

// City names are tried over the whole table before the provinces, so a text starting with 苏州 finds
// that row, while one starting with 江苏 falls to 南京, the first row of the province.
const DemoCity* CityOfText(const std::string& text)
{
    for (const DemoCity& city : DemoCities())
        if (text.starts_with(city.name)) return &city;
    for (const DemoCity& city : DemoCities())
        if (text.starts_with(city.province)) return &city;
    return nullptr;
}

double KilometresBetween(const QString& fromPlace, const QString& toPlace)
{
    struct Town {
        const char* name;
        double latitude;
        double longitude;
    };
    // The towns the demo's trains and planes leave from and arrive in.
    static const Town kTowns[] = {
        {"北京", 39.90, 116.40}, {"上海", 31.23, 121.47}, {"广州", 23.13, 113.26}, {"深圳", 22.54, 114.06},
        {"杭州", 30.27, 120.16}, {"南京", 32.06, 118.80}, {"苏州", 31.30, 120.59}, {"成都", 30.57, 104.07},
        {"重庆", 29.56, 106.55}, {"武汉", 30.59, 114.31}, {"长沙", 28.23, 112.94}, {"西安", 34.34, 108.94},
    };
    // Station and airport names start with their town, so 南京南 and 南京禄口 both give 南京.
    const auto townOf = [](const QString& place) -> const Town* {
        for (const Town& town : kTowns)
            if (place.startsWith(QString::fromUtf8(town.name))) return &town;
        return nullptr;
    };
    const Town* from = townOf(fromPlace);
    const Town* to = townOf(toPlace);
    if (!from || !to) return 0;
    constexpr double kEarthRadius = 6371;
    constexpr double kRadians = 3.14159265358979 / 180;
    const double dLatitude = (to->latitude - from->latitude) * kRadians;
    const double dLongitude = (to->longitude - from->longitude) * kRadians;
    // Haversine formula on a sphere. From 北京 to 上海 a comes to about 0.0070, which gives some 1067
    // km.
    const double a = std::pow(std::sin(dLatitude / 2), 2) +
                     std::cos(from->latitude * kRadians) * std::cos(to->latitude * kRadians) * std::pow(std::sin(dLongitude / 2), 2);
    return 2 * kEarthRadius * std::asin(std::sqrt(a));
}

const DemoCity& CityOfCompanyAddress(const std::string& address)
{
    const DemoCity* city = CityOfText(address);
    // Row 5 is 北京. ParticularsOf relies on the same position, so a row inserted or moved ahead of
    // it changes both fallbacks.
    return city ? *city : DemoCities()[5];
}

std::string SellerIn(const DemoCity& city, const std::string& feeType, int kind, int n)
{
    struct Trade {
        const char* feeType;  // null: whatever fee type files it, as the kind names the trade
        int kind;  // 0: any kind of the fee type
        std::vector<const char*> patterns;  // "{c}" the city, "{p}" its province
    };
    using namespace invoicekind;
    // The first fitting row wins, so the rows chosen by kind must stay ahead of those chosen by
    // fee type: a railway ticket filed as 交通费 gets the railway bureau, not the coach company.
    static const std::vector<Trade> trades{
        {nullptr, kRailwayTicket, {"中国铁路{r}局集团有限公司"}},
        {nullptr, kAirItinerary, {"中国国际航空股份有限公司", "中国东方航空股份有限公司", "中国南方航空股份有限公司",
                                  "海南航空控股股份有限公司"}},
        {nullptr, kTaxiReceipt, {"{c}大众出租汽车有限公司", "{c}新城出租汽车有限公司"}},
        {nullptr, kCoachTicket, {"{c}长运客运有限公司", "{c}汽车客运站有限公司"}},
        {nullptr, kVatElectronicToll, {"{c}绕城高速公路有限公司"}},
        {"住宿费", 0, {"{c}悦居酒店管理有限公司", "{c}云栖商务酒店有限公司"}},
        {"业务招待费", 0, {"{c}禾味餐饮有限公司", "{c}知味轩餐饮有限公司"}},
        {"差旅补贴", 0, {"{c}禾味餐饮有限公司"}},
        {"市内交通费", 0, {"{c}大众出租汽车有限公司", "{c}新城出租汽车有限公司"}},
        {"交通费", 0, {"{c}长运客运有限公司"}},
        {"办公费", 0, {"{c}文华办公用品有限公司", "{c}金桥商贸有限公司", "{c}恒印印务有限公司", "{c}博远信息技术有限公司"}},
        {"其他费", 0, {"{c}天成文化传播有限公司", "{c}众合信息技术有限公司"}},
    };
    for (const Trade& trade : trades) {
        const bool fits = trade.feeType ? feeType == trade.feeType && (trade.kind == 0 || trade.kind == kind)
                                        : trade.kind == kind;
        if (!fits) continue;
        // A negative n loses its sign and a large one wraps: 5 among the four airlines takes the
        // second.
        const std::string pattern = trade.patterns[size_t(n < 0 ? -n : n) % trade.patterns.size()];
        // A placeholder the pattern lacks changes nothing. For 重庆 the railway pattern gives
        // 中国铁路成都局集团有限公司, as {r} takes the bureau and not the city.
        return Replaced(Replaced(Replaced(pattern, "{c}", city.name), "{p}", city.province), "{r}", city.railway);
    }
    return std::string(city.name) + "金桥商贸有限公司";
}

SellerParticulars ParticularsOf(const std::string& sellerName)
{
    // Railway bureaus and airlines begin with 中国, which matches no row, so their particulars are
    // placed in 北京 whatever city SellerIn was given.
    const DemoCity* found = CityOfText(sellerName);
    const DemoCity& city = found ? *found : DemoCities()[5];
    const std::uint32_t hash = NameHash(sellerName, 0);
    SellerParticulars particulars;
    // Unified social credit code: 91, the region, MA and eight characters of the code's alphabet.
    particulars.taxNo = QStringLiteral("91") + QLatin1String(city.taxRegion) + QStringLiteral("MA") +
                        Characters(hash, "0123456789ABCDEFGHJKLMNPQRTUWXY", 31, 8);
    const QString cityName = QString::fromUtf8(city.name);
    particulars.address = cityName + QStringLiteral("市") + QString::fromUtf8(city.district) + QString::fromUtf8(city.road) +
                          QString::number(hash % 1999 + 1) + QStringLiteral("号");
    particulars.phone = QLatin1String(city.phoneArea) + QLatin1Char('-') + Digits(NameHash(sellerName, 1), 8);
    static const char* const kBanks[] = {"工商银行", "建设银行", "农业银行", "招商银行"};
    particulars.bank = QString::fromUtf8(kBanks[hash % 4]) + cityName + QString::fromUtf8(city.district) + QStringLiteral("支行");
    particulars.account = Digits(NameHash(sellerName, 2), 19);
    return particulars;
}

}  // namespace standin::model
