#include "standin/DemoData.h"

#include "standin/DemoImportTemplate.h"
#include "standin/DemoInvoiceImage.h"
#include "standin/model/CompanyCheckRules.h"
#include "standin/model/DemoAccounts.h"
#include "standin/model/DemoBilling.h"

#include <QDate>

#include <cstdio>

namespace standin {

namespace {

// Draws the pictures (and the originals as uploaded: PDF, OFD or the picture) of every invoice
// whose stored picture is missing: the demo set holds no files of its own, they are drawn from
// its records.
void DrawMissingFiles(ServiceContext& context)
{
    const auto invoices = context.model.read([](const model::ModelData& data) {
        std::vector<std::pair<model::Invoice, std::string>> list;
        for (const model::Invoice* invoice : data.invoices.all())
            list.emplace_back(*invoice, model::KindName(data, invoice->invoiceType));
        return list;
    });
    for (const auto& [invoice, kindName] : invoices) {
        if (invoice.imgPath.empty()) continue;
        // An OFD original is stored with its rendition: "a.ofd,a.jpg" or "a.ofd,a.pdf".
        const std::string rendition = invoice.imgPath.substr(invoice.imgPath.rfind(',') + 1);
        std::string picturePath = rendition;
        // An invoice stored as its PDF gets its picture beside it, for the scans made from it.
        const bool storedAsPdf = picturePath.ends_with(".pdf");
        if (storedAsPdf) picturePath.replace(picturePath.size() - 3, 3, "jpg");
        if (context.files.find(picturePath)) continue;
        const std::string picture = DemoInvoiceJpeg(invoice, kindName);
        context.files.put(picturePath, picture, true);
        const size_t ofd = invoice.imgPath.find(".ofd,");
        if (invoice.invoiceType == invoicekind::kAttachment) {
            const std::string file = DemoAttachmentFile(invoice, picture);
            // An OFD is kept under its own name beside its picture.
            context.files.put(ofd == std::string::npos ? invoice.imgPath : invoice.imgPath.substr(0, ofd + 4), file, true);
            const std::string originalPath = model::OriginalFilePath(invoice);
            if (!originalPath.empty()) context.files.put(originalPath, file, true);
            continue;
        }
        const std::string pdf = storedAsPdf ? DemoInvoicePdf(invoice) : std::string();
        if (storedAsPdf) context.files.put(rendition, pdf, true);
        if (!invoice.voucherPath.empty())
            context.files.put(invoice.voucherPath, invoice.voucherPath.ends_with(".pdf") ? DemoVoucherPdf(invoice) : picture, true);
        std::string original = picture;
        if (ofd != std::string::npos) {
            // Both names serve: the OFD file alone and the pair.
            original = "OFD demo original " + invoice.invoiceNumber;
            context.files.put(invoice.imgPath.substr(0, ofd + 4), original, true);
            context.files.put(invoice.imgPath, storedAsPdf ? pdf : picture, true);
        } else if (invoice.origFileName.ends_with(".pdf")) {
            original = DemoInvoicePdf(invoice);
        }
        const std::string originalPath = model::OriginalFilePath(invoice);
        if (!originalPath.empty()) context.files.put(originalPath, original, true);
    }
}

}  // namespace

bool LoadDemoData(ServiceContext& context, std::string* error, DataFolder* folder)
{
    // A data folder that was asked for must at least exist.
    if (!context.config.dataDir.empty()) {
        if (FILE* probe = std::fopen((context.config.dataDir + "/.").c_str(), "r")) {
            std::fclose(probe);
        } else {
            if (error) *error = "data folder not readable: " + context.config.dataDir;
            return false;
        }
    }
    if (folder && folder->hasState()) {
        // The folder holds every file its state names; a picture drawn here would be served as
        // one a user uploaded.
        if (!folder->load(error)) return false;
    } else if (context.config.demo) {
        const QDate today = QDate::currentDate();
        context.model.write([&](model::ModelData& data) {
            model::SeedDemoAccounts(data);
            model::SeedDemoBilling(data, model::kDemoSeed, today);
            model::SeedInactiveDemoUser(data);
        });
        DrawMissingFiles(context);
    }
    if (context.config.demo) PutDemoImportTemplates(context);
    return true;
}

}  // namespace standin
