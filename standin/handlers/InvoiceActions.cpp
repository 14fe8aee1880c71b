// Actions on single invoices of bills and on purchase invoices: verification from typed fields,
// storing unverified kinds, ignoring warnings, binding, attachments, reimbursement fields,
// rotation, removal and putting purchase invoices into the company's records.
#include "standin/HandlerFamily.h"
#include "standin/handlers/BillingHelpers.h"
#include "standin/model/CompanyCheckRules.h"
#include "standin/model/InvoiceKinds.h"
#include "standin/model/InvoiceRecognition.h"

#include <QJsonArray>
#include <QDate>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>
#include <set>

namespace standin {

namespace {

using model::Invoice;
using model::ModelData;

// Reply code LinkAttachments gives when more than eight ids are sent.
constexpr int kTooManyAttachments = 1011;
// Starting value of pendingPolls, set when StoreTyped puts an invoice into the checking state.
constexpr int kPollsUntilChecked = 3;

// The invoice the user may change, or the refusal.
std::variant<Invoice*, Reply> OwnInvoice(ModelData& data, const model::User& me, int invId)
{
    // The pointer leads into the model's own collection, so callers look it up and use it inside
    // one model.write callback and don't keep it afterwards.
    Invoice* invoice = data.invoices.find(invId);
    if (!invoice) return Failure(kNotFound, "发票不存在");
    // The user who entered the invoice may change it, and so may anyone who works on the company
    // it is filed under.
    if (invoice->uid != me.uid && !WorksOn(data, me, invoice->orgId)) return NotAllowed();
    return invoice;
}

// Declares invoice as a pointer, plus a helper variable named with the suffix Found, and returns
// from the enclosing function on a refusal. It expands to several statements, so it needs a braced
// block, and the enclosing lambda must return Reply.
#define STANDIN_OWN_INVOICE(data, me, id, invoice)                              \
    auto invoice##Found = OwnInvoice(data, me, id);                             \
    if (auto* refusal = std::get_if<Reply>(&invoice##Found)) return *refusal;   \
    Invoice* invoice = std::get<Invoice*>(invoice##Found)

bool IsDate(const std::string& text)
{
    // The text must be a real calendar day as well as have the right shape: "2024-02-30" is
    // refused.
    return QDate::fromString(Q(text), QStringLiteral("yyyy-MM-dd")).isValid();
}

// Whether the typed key fields are those the invoice is recorded with (a field not sent is kept);
// amounts count equal to the cent.
bool NamesRecordedInvoice(const RecordedRequest& request, const Invoice& invoice, int type)
{
    const auto same = [&](const char* field, const std::string& recorded) {
        return !request.text(field) || FieldText(request, field) == recorded;
    };
    // Amounts are compared as whole cents, so "100" and "100.00" both become 10000 and match. Text
    // that isn't a number reads as 0, so a typed "0" equals a recorded blank.
    const auto sameAmount = [&](const char* field, const std::string& recorded) {
        return !request.text(field) ||
               std::llround(Q(FieldText(request, field)).toDouble() * 100) == std::llround(Q(recorded).toDouble() * 100);
    };
    // The kind has to match in every case, since it is not an optional field here. The check code
    // is not compared, so changing it alone still counts as the same invoice.
    return type == invoice.invoiceType && same("invoiceCode", invoice.invoiceCode) &&
           same("invoiceNumber", invoice.invoiceNumber) && same("billingDate", invoice.billingDate) &&
           sameAmount("totalAmount", invoice.totalAmount) && sameAmount("amountTax", invoice.amountTax);
}

// Creates or updates the invoice a typed verification names; the check then runs as after an upload.
Reply StoreTyped(const RecordedRequest& request, ServiceContext& context, bool purchase, int type, bool verify)
{
    STANDIN_SIGNED_IN(request, context, me);
    const int invId = FieldInt(request, "invId");
    // Purchase invoices hang on no bill and carry bid 0.
    const int bid = purchase ? 0 : FieldInt(request, "bid");
    const std::string billingDate = FieldText(request, "billingDate");
    // The input checks come before model.write, so a malformed request leaves the model untouched.
    // A blank date passes.
    if (!billingDate.empty() && !IsDate(billingDate)) return Failure(kBadInput, "开票日期格式错误");
    if (type <= 0) return Failure(kBadInput, "发票类型错误");
    const std::string val = FieldText(request, "val");
    // val has to be a JSON object; an array, a bare value or broken text is refused.
    if (!val.empty() && !QJsonDocument::fromJson(QByteArray::fromStdString(val)).isObject())
        return Failure(kBadInput, "发票内容格式错误");
    return context.model.write([&](ModelData& data) -> Reply {
        Invoice fresh;
        // For a new invoice this points at the local object until it is added to the collection,
        // so the filling code below serves both cases.
        Invoice* invoice = &fresh;
        // An invId of 0 means create. An existing invoice keeps its own uid, bid, orgId and
        // purchase flag, and the bid in the request is not used for it.
        if (invId) {
            STANDIN_OWN_INVOICE(data, me, invId, existing);
            invoice = existing;
        } else if (!purchase) {
            const model::Bill* bill = data.bills.find(bid);
            if (!bill) return Failure(kNotFound, "报销单不存在");
            if (!MaySeeBill(data, me, *bill)) return NotAllowed();
            // A new invoice on a bill is filed under the bill's company, not under the company of
            // the user typing it.
            fresh.orgId = bill->orgId;
        } else {
            fresh.orgId = me.orgId;
        }
        if (!invId) {
            fresh.uid = me.uid;
            fresh.bid = bid;
            fresh.purchase = purchase;
            fresh.inputer = me.name;
            fresh.inputTime = Now();
            fresh.createTime = fresh.inputTime + ".0";
        }
        // A field the request carries overwrites the target even when it is blank, and one it
        // doesn't carry leaves the target alone.
        auto setIfGiven = [&](std::string& target, const char* field) {
            if (request.text(field)) target = FieldText(request, field);
        };
        // The tax authority answers an invoice it has answered before with the same face: a
        // re-check of unchanged key fields keeps the amounts the invoice was recorded with.
        const bool known = verify && invId && NamesRecordedInvoice(request, *invoice, type);
        // The assignments start only after known has been worked out, because that compares the
        // typed values with the recorded ones. Done earlier, the comparison would find the new
        // values equal to themselves.
        invoice->invoiceType = type;
        // A collectionType of 0 keeps the one already stored.
        if (const int collection = FieldInt(request, "collectionType")) invoice->collectionType = collection;
        setIfGiven(invoice->invoiceCode, "invoiceCode");
        setIfGiven(invoice->invoiceNumber, "invoiceNumber");
        setIfGiven(invoice->billingDate, "billingDate");
        setIfGiven(invoice->totalAmount, "totalAmount");
        setIfGiven(invoice->amountTax, "amountTax");
        setIfGiven(invoice->checkCode, "checkCode");
        // A blank reimbursed amount asks for the default only where the invoice has none yet.
        if (!known || !FieldText(request, "trueAmount").empty()) setIfGiven(invoice->trueAmount, "trueAmount");
        setIfGiven(invoice->cause, "cause");
        setIfGiven(invoice->costType, "costtype");
        // A verified kind's total with tax is the check's answer unless it was typed.
        if (verify && !known && !request.text("amountTax")) invoice->amountTax.clear();
        // With only a total of "100" typed, the total with tax becomes "100" as well, so the field
        // is blank from here on only if both were blank.
        if (invoice->amountTax.empty()) invoice->amountTax = invoice->totalAmount;
        // A kind stored as typed has one face total (票价, 面额): it is its amount too, as for the
        // kinds read from a picture.
        if (!verify && invoice->totalAmount.empty()) invoice->totalAmount = invoice->amountTax;
        // For a known invoice the typed val doesn't replace the stored one here; it is handed to
        // RefillCheckedFields below instead.
        if (!val.empty() && !known) invoice->val = val;
        // The tax authority answers a verified kind's face from its key fields; what the user
        // typed besides them stays.
        const std::string typedVal = val.empty() ? std::string("{}") : val;
        // A known invoice is refilled, another one under verification is filled anew, and an
        // unverified kind goes through neither call.
        if (known)
            model::RefillCheckedFields(data, *invoice, typedVal);
        else if (verify)
            model::FillCheckedFields(data, *invoice, typedVal);
        // From here on the pointer must lead to the stored invoice: the states set below would
        // otherwise land on the local object and be lost. Adding first also means RunChecks is
        // given a collection that already holds the new invoice.
        if (!invId) invoice = data.invoices.find(data.invoices.add(fresh));
        // An unverified kind is stored as typed and goes to manual review at once.
        if (verify) {
            // A re-check of an existing invoice starts the count over, whatever state it was in
            // before.
            invoice->examineState = model::kChecking;
            invoice->pendingPolls = kPollsUntilChecked;
        } else {
            // The rules are those of the invoice's own company as of today, so for an existing
            // invoice they need not be those of the user's company.
            model::RunChecks(*invoice, data.invoices, model::RulesFor(data, invoice->orgId, QDate::currentDate()), CurrentYear());
            model::MarkNotVerified(*invoice);
            // Only a plain failed or passed result is turned into manual review; any other state
            // the two calls above leave, such as suspected wrong, stays visible.
            if (invoice->examineState == model::kCheckFailed || invoice->examineState == model::kCheckPassed)
                invoice->examineState = model::kManualReview;
        }
        return Success();
    });
}

Reply IgnoreWarning(const RecordedRequest& request, ServiceContext& context)
{
    STANDIN_SIGNED_IN(request, context, me);
    // The uid sent must be the signed-in user's own, on top of the ownership test on the invoice
    // below.
    if (FieldInt(request, "uid") != me.uid) return NotAllowed();
    return context.model.write([&](ModelData& data) -> Reply {
        STANDIN_OWN_INVOICE(data, me, FieldInt(request, "invId"), invoice);
        // The reference binding makes the new code land in the invoice itself. Warnings and
        // acceptable results become ignored, while other codes, failures among them, stay as they
        // are.
        for (auto& [key, code] : invoice->checks) {
            if (code == model::kCheckWarning || code == model::kCheckAcceptable) code = model::kCheckIgnored;
        }
        // Only suspected wrong and manual review turn into passed. An invoice still being checked,
        // or one whose check failed, keeps its state.
        if (invoice->examineState == model::kSuspectedWrong || invoice->examineState == model::kManualReview)
            invoice->examineState = model::kCheckPassed;
        // The text is built last so that it reflects the codes and the state just changed.
        return Success(QJsonObject{{"linkInfo", Q(model::LinkInfoText(*invoice))}});
    });
}

// Reports how many invoices are still being checked and changes none of them. With two waiting it
// answers "2". With none waiting a bill gets failure code 1, while the purchase page gets a
// successful "0".
Reply AutoBind(const RecordedRequest& request, ServiceContext& context, bool purchase)
{
    STANDIN_SIGNED_IN(request, context, me);
    // The same variable holds the user's id for the purchase page and the bill's id otherwise, so
    // each later use depends on purchase.
    const int key = FieldInt(request, purchase ? "uid" : "bid");
    if (purchase && key != me.uid) return NotAllowed();
    return context.model.write([&](ModelData& data) -> Reply {
        if (!purchase) {
            const model::Bill* bill = data.bills.find(key);
            if (!bill) return Failure(kNotFound, "报销单不存在");
            if (!MaySeeBill(data, me, *bill)) return NotAllowed();
        }
        int waiting = 0;
        for (Invoice* invoice : data.invoices.all()) {
            const bool mine = purchase ? (invoice->purchase && invoice->uid == key) : invoice->bid == key;
            // Binding waits for the recognition, which the list reads move on; asking does not.
            if (mine && invoice->examineState == model::kChecking) ++waiting;
        }
        // A bill keeps asking while its uploads are still being recognised.
        if (!purchase && waiting == 0) return Failure(1, "没有待关联的发票");
        return Success(QString::number(waiting));
    });
}

Reply DeleteAttachment(const RecordedRequest& request, ServiceContext& context)
{
    STANDIN_SIGNED_IN(request, context, me);
    return context.model.write([&](ModelData& data) -> Reply {
        STANDIN_OWN_INVOICE(data, me, FieldInt(request, "invId"), attachment);
        // Without this test the path could remove an ordinary invoice, because attachments live in
        // the same collection and differ only in their kind.
        if (attachment->invoiceType != invoicekind::kAttachment) return Failure(kBadInput, "不是附件");
        data.invoices.remove(attachment->invId);
        return Success();
    });
}

Reply SelectAttachments(const RecordedRequest& request, ServiceContext& context)
{
    STANDIN_SIGNED_IN(request, context, me);
    std::vector<int> ids;
    const std::string text = FieldText(request, "annexid");
    // A blank annexid is a valid request and yields an empty list; only text that can't be parsed
    // is refused.
    if (!text.empty() && !ParseIds(text, &ids)) return Failure(kBadInput, "附件编号格式错误");
    return context.model.read([&](const ModelData& data) {
        QJsonArray list;
        for (int id : ids) {
            const Invoice* attachment = data.invoices.find(id);
            // Unknown ids and those of other people's invoices are passed over, so the answer can
            // be shorter than the request and its rows can't be matched to the ids by position.
            if (!attachment || (attachment->uid != me.uid && !WorksOn(data, me, attachment->orgId))) continue;
            list.append(QJsonObject{{"imgPath", Q(attachment->imgPath)},
                                    {"inputTime", Q(attachment->inputTime)},
                                    {"origFileName", Q(attachment->origFileName)}});
        }
        return Success(list);
    });
}

Reply LinkAttachments(const RecordedRequest& request, ServiceContext& context)
{
    STANDIN_SIGNED_IN(request, context, me);
    std::vector<int> ids;
    const std::string text = FieldText(request, "annexid");
    // A blank annexid is accepted and reaches bindAttachments as an empty list.
    if (!text.empty() && !ParseIds(text, &ids)) return Failure(kBadInput, "附件编号格式错误");
    // Eight ids pass and nine are refused. The ids are counted as parsed, before any of them is
    // looked up.
    if (ids.size() > 8) return Failure(kTooManyAttachments, "绑定附件已超最大值8张");
    return context.model.write([&](ModelData& data) -> Reply {
        STANDIN_OWN_INVOICE(data, me, FieldInt(request, "invId"), invoice);
        // All ids are tested before anything is bound, so one bad id leaves the existing bindings
        // as they were.
        for (int id : ids) {
            const Invoice* attachment = data.invoices.find(id);
            if (!attachment || attachment->invoiceType != invoicekind::kAttachment) return Failure(kNotFound, "附件不存在");
            if (attachment->uid != me.uid && !WorksOn(data, me, attachment->orgId)) return NotAllowed();
        }
        // An attachment bound to another invoice moves to this one.
        data.invoices.bindAttachments(invoice->invId, ids);
        return Success();
    });
}

Reply UpdateSubsidy(const RecordedRequest& request, ServiceContext& context)
{
    STANDIN_SIGNED_IN(request, context, me);
    return context.model.write([&](ModelData& data) -> Reply {
        model::Bill* bill = data.bills.find(FieldInt(request, "bid"));
        if (!bill) return Failure(kNotFound, "报销单不存在");
        if (!MaySeeBill(data, me, *bill)) return NotAllowed();
        // A blank value counts as not sent, so this handler can't clear a field. StoreTyped and
        // UpdateReimbursement treat blanks differently.
        auto given = [&](const char* field) { return !FieldText(request, field).empty(); };
        if (given("billInfo")) {
            // The form sends the subsidy alone; the other travel figures stay.
            const QJsonObject update = QJsonDocument::fromJson(QByteArray::fromStdString(FieldText(request, "billInfo"))).object();
            // The merge goes by top-level key: stored {"a":1,"b":2} with update {"b":3} gives
            // {"a":1,"b":3}. A nested object is replaced whole. An update that is not a JSON
            // object reads as empty and changes no figure.
            QJsonObject info = QJsonDocument::fromJson(QByteArray::fromStdString(bill->billInfo)).object();
            for (auto it = update.begin(); it != update.end(); ++it) info.insert(it.key(), it.value());
            bill->billInfo = QJsonDocument(info).toJson(QJsonDocument::Compact).toStdString();
        }
        // Pairs each request field with the bill member it is stored in, so a further plain text
        // field needs only one more pair.
        for (auto [field, target] : {std::pair{"totalAcount", &bill->totalAcount}, {"totalAcountCn", &bill->totalAcountCn},
                                     {"subsidy", &bill->subsidy}, {"openingBank", &bill->openingBank},
                                     {"accountNo", &bill->accountNo}, {"payee", &bill->payee}, {"otherInfo", &bill->otherInfo}}) {
            if (given(field)) *target = FieldText(request, field);
        }
        if (given("invId")) {
            // The invoice has to be on this very bill. That ties it to the MaySeeBill test above,
            // which is the only permission test made here.
            Invoice* invoice = data.invoices.find(FieldInt(request, "invId"));
            if (!invoice || invoice->bid != bill->bid) return Failure(kNotFound, "发票不存在");
            if (given("allopatry")) {
                // The trip list must be a JSON array and is then stored as the text that was sent,
                // without reformatting.
                if (!QJsonDocument::fromJson(QByteArray::fromStdString(FieldText(request, "allopatry"))).isArray())
                    return Failure(kBadInput, "行程格式错误");
                invoice->allopatry = FieldText(request, "allopatry");
            }
            // Unlike billInfo, this text replaces the stored one as a whole, so keys not sent
            // again are gone.
            if (given("invInfo")) invoice->val = FieldText(request, "invInfo");
            if (given("invoiceType")) invoice->invoiceType = FieldInt(request, "invoiceType");
            if (given("trueAmount")) invoice->trueAmount = FieldText(request, "trueAmount");
            if (given("cause")) invoice->cause = FieldText(request, "cause");
            if (given("costtype")) invoice->costType = FieldText(request, "costtype");
        }
        return Success();
    });
}

Reply UpdateReimbursement(const RecordedRequest& request, ServiceContext& context)
{
    STANDIN_SIGNED_IN(request, context, me);
    return context.model.write([&](ModelData& data) -> Reply {
        // The id arrives under the name reimbId but is looked up as an invoice id.
        STANDIN_OWN_INVOICE(data, me, FieldInt(request, "reimbId"), invoice);
        // The three fields are assigned without looking at whether they are blank, so the caller
        // has to send all of them, and a blank one clears the stored value.
        invoice->trueAmount = FieldText(request, "trueAmount");
        invoice->cause = FieldText(request, "cause");
        invoice->costType = FieldText(request, "costtype");
        return Success();
    });
}

Reply RemoveInvoices(const RecordedRequest& request, ServiceContext& context, bool purchase)
{
    STANDIN_SIGNED_IN(request, context, me);
    std::vector<int> ids;
    if (!ParseIds(FieldText(request, "invIds"), &ids)) return Failure(kBadInput, "发票编号格式错误");
    return context.model.write([&](ModelData& data) -> Reply {
        // The first pass only tests. If the third of five ids is refused, the first two are still
        // in place, because removal starts after the whole list has passed.
        for (int id : ids) {
            STANDIN_OWN_INVOICE(data, me, id, invoice);
            // Each page may remove only its own sort: a purchase invoice is refused on the bill
            // path, and a bill invoice on the purchase path.
            if (purchase != invoice->purchase) return Failure(kBadInput, "发票不属于此列表");
        }
        for (int id : ids) data.invoices.remove(id);
        return Success();
    });
}

Reply ChangeAngle(const RecordedRequest& request, ServiceContext& context)
{
    STANDIN_SIGNED_IN(request, context, me);
    const int angle = FieldInt(request, "angle");
    // Only the four quarter turns are accepted; 360 and -90 are refused, not converted.
    if (angle != 0 && angle != 90 && angle != 180 && angle != 270) return Failure(kBadInput, "旋转角度错误");
    return context.model.write([&](ModelData& data) -> Reply {
        STANDIN_OWN_INVOICE(data, me, FieldInt(request, "invId"), invoice);
        // The angle is absolute: it replaces the stored one and is not added to it.
        invoice->angle = angle;
        return Success();
    });
}

Reply PutIn(const RecordedRequest& request, ServiceContext& context)
{
    STANDIN_SIGNED_IN(request, context, me);
    std::vector<int> ids;
    if (!ParseIds(FieldText(request, "invIds"), &ids)) return Failure(kBadInput, "发票编号格式错误");
    const int orgId = FieldInt(request, "orgId");
    return context.model.write([&](ModelData& data) -> Reply {
        if (!data.companies.find(orgId)) return Failure(kNotFound, "公司不存在");
        // Every invoice is tested before any is changed, so one that is still being checked holds
        // back the whole selection.
        for (int id : ids) {
            STANDIN_OWN_INVOICE(data, me, id, invoice);
            if (invoice->examineState != model::kCheckPassed && invoice->examineState != model::kManualReview)
                return Failure(kBadInput, "请勾选[查验已成功]的数据！");
        }
        for (int id : ids) {
            // The pointer is used without a test because the pass above found each id and nothing
            // has been removed since, both passes running in one write.
            Invoice* invoice = data.invoices.find(id);
            // The flag moves the invoice between lists: PurchaseInvoices leaves it out from now
            // on, and ManagedInvoices shows it under the company set on the next line. Its uid and
            // purchase flag stay.
            invoice->putIn = true;
            invoice->orgId = orgId;
        }
        return Success();
    });
}

}  // namespace

STANDIN_HANDLER_FAMILY(InvoiceActions)
{
    // A fixedType of 0 takes the kind from the request. With any other value the kind is fixed,
    // and isver decides on verification in place of the verify argument. The inner handler
    // captures by value because it outlives this function's parameters.
    auto typed = [&](const char* path, bool purchase, bool verify, int fixedType) {
        router.add(path, [=](const RecordedRequest& request, ServiceContext& context) {
            const int type = fixedType ? fixedType : FieldInt(request, "invoiceType");
            // A blockchain invoice is verified only when asked to.
            const bool check = fixedType ? FieldInt(request, "isver") == 1 : verify;
            // The blockchain path serves the purchase page too, which has no bill to name.
            const bool toPurchase = purchase || (fixedType && FieldInt(request, "bid") == 0);
            return StoreTyped(request, context, toPurchase, type, check);
        });
    };
    typed("/agent/bill/invoice/verInvoiceReimb", false, true, 0);
    typed("/agent/bill/invoice/verBlockchainInvoicePur", false, true, invoicekind::kBlockchain);
    typed("/agent/bill/invoice/otherInvoiceReimb", false, false, 0);
    typed("/invoicepur/verInvoicePur", true, true, 0);
    typed("/invoicepur/otherInvoicePur", true, false, 0);

    // The bill page and the purchase page use different paths for the same handler, which tells
    // invoices apart by invId alone.
    for (const char* path : {"/agent/bill/invoice/IgnoreWarning", "/invoicepur/IgnoreWarning"}) router.add(path, IgnoreWarning);
    router.add("/agent/bill/invoice/autobind", [](const RecordedRequest& r, ServiceContext& c) { return AutoBind(r, c, false); });
    router.add("/invoicepur/autobind", [](const RecordedRequest& r, ServiceContext& c) { return AutoBind(r, c, true); });
    for (const char* path : {"/agent/bill/invoice/deleteAnnex", "/invoicepur/deleteAnnex"}) router.add(path, DeleteAttachment);
    for (const char* path : {"/agent/bill/invoice/selAnnex", "/invoicepur/selAnnex"}) router.add(path, SelectAttachments);
    for (const char* path : {"/agent/bill/invoice/updAnnex", "/invoicepur/updateAnnex"}) router.add(path, LinkAttachments);
    router.add("/agent/bill/invoice/updateSubsidy", UpdateSubsidy);
    router.add("/agent/bill/invoice/updateReimb", UpdateReimbursement);
    // The flag passed here is what RemoveInvoices compares with each invoice's own purchase flag.
    router.add("/agent/bill/invoice/deleteReim", [](const RecordedRequest& r, ServiceContext& c) { return RemoveInvoices(r, c, false); });
    router.add("/invoicepur/deletePur", [](const RecordedRequest& r, ServiceContext& c) { return RemoveInvoices(r, c, true); });
    router.add("/agent/bill/invoice/changeAngle", ChangeAngle);
    router.add("/invoicepur/putIn", PutIn);
}

}  // namespace standin
