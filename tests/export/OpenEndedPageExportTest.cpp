// An invoice whose stored PDF page draws for minutes inside one call of Poppler is exported and
// printed with its face instead, once the page helper refused the page past its CPU time: one
// helper serves the job's pages, and the job goes on to the next invoice.

#include "FileExportFixture.h"

#include "export/ExportFileFetcher.h"
#include "imaging/CRawImage.h"
#include "support/FileBytes.h"
#include "support/OpenEndedPdfPages.h"

#include <QFileInfo>

using namespace fileexport;

TEST_F(FileExportTest, AnOpenEndedStoredPageGivesTheFaceAndTheJobGoesOn)
{
    const testsupport::ScopedPageBounds bounds(testsupport::ShortPageBudgets());
    const ExportFileFetcher fetcher(document);
    std::vector<InvoiceInfo> invoices;
    for (const QString& pdf : testsupport::OpenEndedPdfPages()) {
        const std::string served = "img/" + QFileInfo(pdf).fileName().toStdString();
        Store(served, testsupport::ReadAll(pdf));
        invoices.push_back(Invoice(1, QString::fromStdString(served)));
    }
    Store("img/real.pdf", Pdf({QSizeF(420, 298)}));
    invoices.push_back(Invoice(1, QStringLiteral("img/real.pdf")));
    for (const InvoiceInfo& invoice : invoices) {
        SCOPED_TRACE(invoice.imgPath.toStdString());
        const ExportWorkFile picture = fetcher.InvoicePicture(invoice);
        ASSERT_FALSE(picture.IsEmpty());
        CRawImage decoded;
        ASSERT_EQ(decoded.Load(picture.Path()), 0);
        // The real page drawn at 300 dpi; the others' faces.
        const bool real = invoice.imgPath.endsWith(QLatin1String("real.pdf"));
        EXPECT_EQ(decoded.GetWidth() == 1750 && decoded.GetHeight() == 1241, real) << decoded.GetWidth() << "x" << decoded.GetHeight();
    }
    EXPECT_EQ(testsupport::RunningPageHelpers(), 1) << "the job's one helper, started again after each refusal";
}
