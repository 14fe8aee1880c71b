// Multipart uploads: invoice images of bills and of the purchase page, attachments, and the
// scanned pages of the scan-and-compare review. An uploaded invoice is "checking" for a few list
// reads, then gets the outcome of the check rules.
#include "standin/DemoInvoiceImage.h"
#include "standin/HandlerFamily.h"
#include "standin/handlers/BillingHelpers.h"
#include "standin/model/CompanyCheckRules.h"
#include "standin/model/InvoiceKinds.h"
#include "standin/model/InvoiceRecognition.h"

#include <QFileInfo>
#include <algorithm>

namespace standin {

namespace {

using model::Invoice;
using model::ModelData;

constexpr int kPollsUntilChecked = 3;

// A safe stored name: the service never uses the user's file name as a path.
std::string StoredPath(const std::string& folder, int orgId, int id, const std::string& originalName)
{
    QString suffix = QFileInfo(Q(originalName)).suffix().toLower();
    if (suffix.isEmpty() || suffix.size() > 5 || !suffix.contains(QRegularExpression(QStringLiteral("^[a-z0-9]+$"))))
        suffix = QStringLiteral("jpg");
    return folder + "/" + std::to_string(orgId) + "/" + std::to_string(id) + "." + suffix.toStdString();
}

// An OFD is kept with the picture the service renders of it, "a.ofd,a.jpg": screens, exports
// and prints fetch the picture, saving fetches the OFD. Gives the path the file itself goes under.
std::string KeepPictureOfOfd(ServiceContext& context, const ModelData& data, Invoice& stored)
{
    const std::string filePath = stored.imgPath;
    if (!filePath.ends_with(".ofd")) return filePath;
    const std::string rendition = filePath.substr(0, filePath.size() - 3) + "jpg";
    context.files.put(rendition, DemoInvoiceJpeg(stored, model::KindName(data, stored.invoiceType)), true);
    stored.imgPath += "," + rendition;
    return filePath;
}

const UploadPart* FirstFile(const RecordedRequest& request)
{
    const auto files = request.files();
    return files.empty() ? nullptr : files.front();
}

Reply InputInvoice(const RecordedRequest& request, ServiceContext& context, bool purchase)
{
    STANDIN_SIGNED_IN(request, context, me);
    if (FieldInt(request, "uid") != me.uid) return NotAllowed();
    const UploadPart* file = FirstFile(request);
    if (!file || file->unscrambled.empty()) return Failure(kBadInput, "未收到文件");
    const int bid = purchase ? 0 : FieldInt(request, "bid");
    std::string bytes = file->unscrambled;
    return context.model.write([&](ModelData& data) -> Reply {
        Invoice invoice;
        if (!purchase) {
            const model::Bill* bill = data.bills.find(bid);
            if (!bill) return Failure(kNotFound, "报销单不存在");
            if (!MaySeeBill(data, me, *bill)) return NotAllowed();
            invoice.orgId = bill->orgId;
        } else {
            invoice.orgId = me.orgId;
        }
        invoice.uid = me.uid;
        invoice.bid = bid;
        invoice.purchase = purchase;
        invoice.collectionType = FieldInt(request, "collectionType");
        invoice.origFileName = FieldText(request, "origFileName");
        invoice.inputer = me.name;
        invoice.inputTime = Now();
        invoice.createTime = invoice.inputTime + ".0";
        invoice.examineState = model::kChecking;
        invoice.pendingPolls = kPollsUntilChecked;
        model::RecogniseUpload(data, invoice, bytes);
        const int id = data.invoices.add(invoice);
        Invoice* stored = data.invoices.find(id);
        stored->imgPath = StoredPath("invoiceimg", stored->orgId, id, stored->origFileName);
        const std::string filePath = KeepPictureOfOfd(context, data, *stored);
        // Stored within the change, so no one (a save least of all) sees the record name a file
        // not yet stored. Stored files travel scrambled, as the program's downloads expect.
        const std::string originalPath = model::OriginalFilePath(*stored);
        if (!originalPath.empty()) context.files.put(originalPath, bytes, true);
        context.files.put(filePath, std::move(bytes), true);
        return Success();
    });
}

Reply UploadAttachments(const RecordedRequest& request, ServiceContext& context, bool purchase)
{
    STANDIN_SIGNED_IN(request, context, me);
    if (FieldInt(request, "uid") != me.uid) return NotAllowed();
    const auto files = request.files();
    if (files.empty()) return Failure(kBadInput, "未收到文件");
    const int owner = FieldInt(request, purchase ? "invId" : "bid");
    return context.model.write([&](ModelData& data) -> Reply {
        int orgId = me.orgId;
        Invoice* invoice = nullptr;
        if (purchase) {
            invoice = data.invoices.find(owner);
            if (!invoice) return Failure(kNotFound, "发票不存在");
            if (invoice->uid != me.uid && !WorksOn(data, me, invoice->orgId)) return NotAllowed();
            orgId = invoice->orgId;
        } else {
            const model::Bill* bill = data.bills.find(owner);
            if (!bill) return Failure(kNotFound, "报销单不存在");
            if (!MaySeeBill(data, me, *bill)) return NotAllowed();
            orgId = bill->orgId;
        }
        // The files' own names, in file order joined by "|": the parts carry the names of the
        // program's temporary copies.
        const QStringList names = Q(FieldText(request, "origFileName")).split(QLatin1Char('|'));
        for (size_t index = 0; index < files.size(); ++index) {
            const UploadPart* file = files[index];
            QString given = index < size_t(names.size()) ? names[qsizetype(index)].trimmed() : QString();
            if (given.isEmpty()) given = Q(file->fileName);
            // The name becomes part of a stored path: only its last piece counts.
            const QString ownName = given.mid(std::max(given.lastIndexOf('/'), given.lastIndexOf('\\')) + 1).trimmed();
            Invoice attachment;
            attachment.orgId = orgId;
            attachment.uid = me.uid;
            attachment.bid = purchase ? 0 : owner;
            attachment.purchase = purchase;
            attachment.invoiceType = invoicekind::kAttachment;
            attachment.annexType = 3;
            attachment.examineState = model::kCheckPassed;
            attachment.origFileName = ownName.isEmpty() || ownName == ".." ? "附件" : ownName.toStdString();
            attachment.inputTime = Now();
            attachment.createTime = attachment.inputTime + ".0";
            attachment.inputer = me.name;
            attachment.val = model::AttachmentFields(attachment, invoice ? *invoice : Invoice{});
            const int id = data.invoices.add(attachment);
            Invoice* record = data.invoices.find(id);
            record->imgPath = StoredPath("invoiceimg/annex", orgId, id, record->origFileName);
            // Stored within the change, as an invoice's picture is; an OFD with its picture.
            context.files.put(KeepPictureOfOfd(context, data, *record), file->unscrambled, true);
            context.files.put(model::OriginalFilePath(*record), file->unscrambled, true);
            if (invoice) data.invoices.appendAttachment(invoice->invId, id);
        }
        return Success();
    });
}

Reply InputScan(const RecordedRequest& request, ServiceContext& context)
{
    STANDIN_SIGNED_IN(request, context, me);
    if (FieldInt(request, "uid") != me.uid) return NotAllowed();
    const UploadPart* file = FirstFile(request);
    if (!file || file->unscrambled.empty()) return Failure(kBadInput, "未收到文件");
    const int bid = FieldInt(request, "bid");
    return context.model.write([&](ModelData& data) -> Reply {
        const model::Bill* bill = data.bills.find(bid);
        if (!bill) return Failure(kNotFound, "报销单不存在");
        if (!WorksOn(data, me, bill->orgId)) return NotAllowed();
        // Recognition takes a few page lists; what the page turns out to be is decided then.
        model::ScanPage page;
        page.bid = bid;
        page.batchNo = FieldText(request, "batchNo");
        page.createTime = Now();
        page.examineState = model::kChecking;
        page.pollsLeft = std::max(1, data.scans.recognitionPolls);
        page.stray = data.scans.nextResult() == model::ScanResult::Stray;
        const int id = data.scans.add(page);
        model::ScanPage* stored = data.scans.find(id);
        stored->imgPath = StoredPath("scanimg", bill->orgId, id, file->fileName);
        // Stored within the change, as an invoice's picture is.
        context.files.put(stored->imgPath, file->unscrambled, true);
        return Success();
    });
}

}  // namespace

STANDIN_HANDLER_FAMILY(InvoiceUploads)
{
    router.add("/agent/bill/invoice/inputInvoiceReimb", [](const RecordedRequest& r, ServiceContext& c) { return InputInvoice(r, c, false); });
    router.add("/invoicepur/inputInvoicePur", [](const RecordedRequest& r, ServiceContext& c) { return InputInvoice(r, c, true); });
    router.add("/agent/bill/invoice/uploadAnnex", [](const RecordedRequest& r, ServiceContext& c) { return UploadAttachments(r, c, false); });
    router.add("/invoicepur/uploadAnnex", [](const RecordedRequest& r, ServiceContext& c) { return UploadAttachments(r, c, true); });
    router.add("/agent/invoiceScan/inputInvoiceScan", InputScan);
}

}  // namespace standin
