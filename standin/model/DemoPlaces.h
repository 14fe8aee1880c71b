#pragma once
// Places of the demo set: the cities its companies sit in and travel to, with their stations,
// airports and streets, the sellers a city has for what a fee type files, and the particulars
// (tax number, address, bank) each seller's name gives it on an invoice's face.

#include <QString>

#include <string>
#include <vector>

namespace standin::model {

struct DemoCity {
    const char* name;       // "杭州"
    const char* province;   // "浙江"
    const char* station;    // the railway station its trains leave from
    const char* airport;    // empty where the city has no airport
    const char* taxRegion;  // the six region digits of a tax number
    const char* district;
    const char* road;
    const char* phoneArea;
    const char* plate;      // licence plate prefix of its taxis
    const char* railway;    // the railway bureau that sells its tickets
};

const std::vector<DemoCity>& DemoCities();
// The city an address or a name begins with (a city's name, else its province's: the province's
// capital); null for none.
const DemoCity* CityOfText(const std::string& text);
// The city a company sits in, by its address; Beijing when the address names none of them.
const DemoCity& CityOfCompanyAddress(const std::string& address);

// The distance in kilometres between the towns two stations or airports are named after
// ("南京南", "深圳宝安"), as the crow flies; 0 when either names no town the demo knows.
double KilometresBetween(const QString& fromPlace, const QString& toPlace);

// A seller in that city of what the fee type files, for an invoice of that kind; n chooses among
// the city's sellers of the trade (for a plane ticket the airline, in the order of the carriers
// CA, MU, CZ, HU).
std::string SellerIn(const DemoCity& city, const std::string& feeType, int kind, int n);

// What an invoice's face says of its seller: each seller name its own tax number, address with
// telephone, and bank with account, in the city its name begins with (Beijing for a name
// without one).
struct SellerParticulars {
    QString taxNo;
    QString address;
    QString phone;
    QString bank;
    QString account;
};
SellerParticulars ParticularsOf(const std::string& sellerName);

}  // namespace standin::model
