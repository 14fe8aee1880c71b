// Reference data: field dictionaries, the column list of the invoice lists, tax rates, and the
// scanner a company reports.
#include "standin/HandlerFamily.h"
#include "standin/ServiceGate.h"
#include "standin/model/ServiceModel.h"

#include <cstdlib>

namespace standin {

namespace {

using model::ModelData;
using model::User;

// The whole list only when the program's copy is of another version.
Reply Versioned(const std::string& asked, const std::string& current, const char* listKey, const QJsonArray& list)
{
    // The version goes out in both cases. When asked and current are both "3" the answer holds the
    // version alone, and any difference, even in spelling, adds the list under listKey.
    QJsonObject data{{"version", Q(current)}};
    if (asked != current) data.insert(listKey, list);
    return Success(data);
}

// Runs answer only once SignedInUser has yielded a User; otherwise its refusal goes back unchanged
// and the model is not touched. The callers' lambdas capture request and context by reference,
// which holds because answer runs before this function returns.
template <class Answer>
Reply ForSignedIn(const RecordedRequest& request, ServiceContext& context, Answer answer)
{
    auto gate = SignedInUser(request, context);
    if (auto* refusal = std::get_if<Reply>(&gate)) return *refusal;
    return answer(std::get<User>(gate));
}

Reply InvoiceFields(const RecordedRequest& request, ServiceContext& context)
{
    return ForSignedIn(request, context, [&](const User&) {
        return context.model.read([&](const ModelData& data) {
            return Versioned(FieldText(request, "version"), data.reference.invoiceFieldVersion, "invoices",
                             data.reference.invoiceTypes);
        });
    });
}

Reply AnnexFields(const RecordedRequest& request, ServiceContext& context)
{
    return ForSignedIn(request, context, [&](const User&) {
        return context.model.read([&](const ModelData& data) {
            return Versioned(FieldText(request, "version"), data.reference.annexFieldVersion, "annex",
                             data.reference.annexTypes);
        });
    });
}

Reply Columns(const RecordedRequest& request, ServiceContext& context)
{
    return ForSignedIn(request, context, [&](const User&) {
        return context.model.read([&](const ModelData& data) {
            return Versioned(FieldText(request, "version"), data.reference.columnVersion, "fieldInfos",
                             data.reference.columns);
        });
    });
}

Reply TaxRates(const RecordedRequest& request, ServiceContext& context)
{
    // There is no version exchange here, so both lists are sent on each request.
    return ForSignedIn(request, context, [&](const User&) {
        return context.model.read([&](const ModelData& data) {
            return Success(QJsonObject{{"taxRate", data.reference.taxRates}, {"fieldInfo", data.reference.taxFields}});
        });
    });
}

Reply ScanInfo(const RecordedRequest& request, ServiceContext& context)
{
    return ForSignedIn(request, context, [&](const User& me) {
        const std::string orgId = FieldText(request, "orgId");
        return context.model.write([&](ModelData& data) {
            // atoi stops at the first character that is not a digit, so "12abc" and "012" both
            // find company 12. Comparing the id's own text with what was sent refuses such
            // spellings, so the key used for scanners below is the plain form of an existing
            // company's id.
            const model::Company* company = data.companies.find(std::atoi(orgId.c_str()));
            if (!company || std::to_string(company->orgId) != orgId || !model::WorksOn(*company, me)) return NotAllowed();
            // The entry is keyed by company, so a later report replaces the model and serial of
            // the earlier one.
            data.reference.scanners[orgId] = {FieldText(request, "scanModel"), FieldText(request, "scanSerial")};
            return Success();
        });
    });
}

}  // namespace

STANDIN_HANDLER_FAMILY(Dictionaries)
{
    // The three versioned lists share one protocol and differ in the version they compare and the
    // key their list is sent under.
    router.add("/common/getInvoiceField", InvoiceFields);
    router.add("/common/getAnnexField", AnnexFields);
    router.add("/common/gettitle", Columns);
    router.add("/common/getTaxRate", TaxRates);
    router.add("/common/saveScanInfo", ScanInfo);
}

}  // namespace standin
