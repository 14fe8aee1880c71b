#include "standin/DemoData.h"

#include "standin/DemoInvoiceImage.h"
#include "standin/model/DemoAccounts.h"
#include "standin/model/DemoBilling.h"

#include <QDate>

#include <cstdio>

namespace standin {

namespace {

// Draws the pictures (and PDF originals) of every invoice whose stored file is missing: the
// demo set holds no image files of its own, they are drawn from its records.
void DrawMissingFiles(ServiceContext& context)
{
    const std::vector<model::Invoice> invoices = context.model.read([](const model::ModelData& data) {
        std::vector<model::Invoice> list;
        for (const model::Invoice* invoice : data.invoices.all()) list.push_back(*invoice);
        return list;
    });
    for (const model::Invoice& invoice : invoices) {
        if (invoice.imgPath.empty()) continue;
        const std::string picture = invoice.imgPath.substr(invoice.imgPath.rfind(',') + 1);
        if (context.files.find(picture)) continue;
        context.files.put(picture, DemoInvoiceJpeg(invoice), true);
        const size_t ofd = invoice.imgPath.find(".ofd,");
        if (ofd != std::string::npos) {
            context.files.put(invoice.imgPath.substr(0, ofd + 4), "OFD demo original " + invoice.invoiceNumber, true);
            context.files.put(invoice.imgPath, DemoInvoiceJpeg(invoice), true);
        }
        if (invoice.origFileName.size() > 4 && invoice.origFileName.substr(invoice.origFileName.size() - 4) == ".pdf") {
            std::string stamp;
            for (char c : invoice.inputTime) {
                if (c != '-' && c != ' ' && c != ':') stamp += c;
            }
            std::string folder = picture.substr(0, picture.rfind('/') + 1);
            if (folder.rfind("invoiceimg", 0) == 0) folder.replace(0, 10, "originalImgs");
            context.files.put(folder + stamp + "_" + invoice.origFileName, DemoInvoicePdf(invoice), true);
        }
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
        if (!folder->load(error)) return false;
    } else if (context.config.demo) {
        const QDate today = QDate::currentDate();
        context.model.write([&](model::ModelData& data) {
            model::SeedDemoAccounts(data);
            model::SeedDemoBilling(data, model::kDemoSeed, today);
        });
    }
    DrawMissingFiles(context);
    return true;
}

}  // namespace standin
