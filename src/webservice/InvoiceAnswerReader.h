#pragma once
// Reads the service's invoice objects into InvoiceInfo records: the keys of the object, the face
// fields in "val" (through the invoice and attachment field dictionaries), the check results in
// the JSON text "linkInfo" and the travel legs in the JSON text "allopatry". Needs no transport;
// the list endpoints decide which keys they read and call these pieces.
//
// Nothing here throws: a member of an unexpected kind reads as 0 or an empty text.

#include "foundation/InvFieldInfo.h"
#include "foundation/InvoiceInfo.h"

#include <json/value.h>

#include <QString>
#include <vector>

class InvoiceAnswerReader {
public:
    // Which checks of "linkInfo" an endpoint reads.
    enum class CheckSet {
        All,                       // every check
        WithoutCrossYear,          // no checkCrossYear (purchase readers by id and by attachment)
        WithoutCrossYearOrFalsePrint,  // neither checkCrossYear nor falsePrint (the user's bill list)
    };

    // The face fields of the invoice in the order of its dictionary: the attachment dictionary's
    // entry of "annexType" for attachment records (type 101), else the invoice dictionary's entry
    // of "invoiceType". A list-valued field missing from "val" gives no entry.
    static std::vector<InvFieldInfo> ParseInvoiceVal(const Json::Value& invoice, const std::vector<InvTypeInfo>& invoiceTypes,
                                                     const std::vector<InvTypeInfo>& annexTypes);
    // The same with theConfig's dictionaries.
    static std::vector<InvFieldInfo> ParseInvoiceVal(const Json::Value& invoice);
    // Whether "val" holds anything (missing, null, {} and [] count as empty).
    static bool HasFaceFields(const Json::Value& invoice);

    // The goods-line text of a list-valued field: rows joined by "&&", cells "key:value" joined by
    // "&0_0&" in the order of the detail entries; a cell missing from a row is one blank.
    static QString GoodsLineText(const Json::Value& rows, const std::vector<InvFieldDetail>& details);

    // Appends the check results of the object's "linkInfo" text; a text that is not JSON adds none.
    static void ReadLinkInfo(const Json::Value& invoice, CheckSet checks, std::vector<CheckInfo>& results);
    // Appends the travel legs of the object's "allopatry" text, when it has one.
    static void ReadAllopatry(const Json::Value& invoice, std::vector<TravelAllopatry>& legs);

    // Fills the record field that one key of the invoice object names (the key catalogue), when
    // the object has the key; "linkInfo", "allopatry" and "val" are read by the functions above.
    // Returns false for an unknown key or one the object lacks.
    static bool ReadKey(const Json::Value& invoice, const char* key, InvoiceInfo& record);

    // The text conversions some readers apply (a railway ticket's "billingDate" and "totalAmount"
    // come written with 年/月/日 and 元).
    // "2019年01月02日" → "2019-01-02".
    static QString RailwayBillingDate(QString text);
    // Every "元" removed.
    static QString RailwayTotalAmount(QString text);
    // The last two characters cut ("….0" of the service's time stamps).
    static QString TrimCreateTime(QString text);

    // Member of an object without adding it; a null value for anything else.
    static const Json::Value& Member(const Json::Value& object, const char* key);
    // Plain conversion of a string member (UTF-8); other kinds give their JSON text, null "".
    static QString Text(const Json::Value& value);
};
