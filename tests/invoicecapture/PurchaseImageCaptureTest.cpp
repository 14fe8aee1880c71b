// The purchase page after pictures were captured from files through its 图片录入 button: once the
// page has polled the new invoices in, the row drawn highlighted and the preview on the right (the
// picture and the face drawn from the fields) show one and the same invoice.

#include "PurchasePageFixture.h"

#include "imaging/CPageBillInputShowImage.h"
#include "imaging/CRawImage.h"
#include "invoicecapture/CaptureController.h"
#include "invoiceface/CPageBillInputShowVirtualImage.h"
#include "invoiceface/RecordingFaceCanvas.h"
#include "shell/CParvaneSysAgentDoc.h"
#include "shell/FakeShellServices.h"
#include "standin/Reply.h"
#include "support/FetchesEnded.h"
#include "support/ScopedResponders.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <QImage>
#include <QProcess>

#include <algorithm>
#include <cstdlib>
#include <map>

using namespace purchasetest;
using Page = CViewBillInputPurchase;

namespace {

constexpr const char* kPageRead = "/invoicepur/getPur";
constexpr const char* kUpload = "/invoicepur/inputInvoicePur";
constexpr int kNumberColumn = 4;  // after the check box, the picture mark, 序号 and 审核状态

class PurchaseImageCapture : public PurchasePageTest
{
protected:
    // The page on a document, as the image road needs one for its copies.
    void openWithDocument()
    {
        page = std::make_unique<CViewBillInputPurchase>(&document, nullptr);
        page->resize(1400, 900);
        page->show();
        page->OnInitialUpdate();
        page->SetPollIntervals(50, 50);
    }

    // A picture of one colour: the invoice it becomes is known by the colour it shows. scanned:
    // a scanner's one-page PDF of it (img2pdf), instead of the picture file.
    QString picture(int index, const QColor& colour, bool scanned = false)
    {
        QImage image(scanned ? 1240 : 300, scanned ? 1754 : 200, QImage::Format_RGB32);
        image.fill(colour);
        const QString base = QStringLiteral("invoice%1").arg(index);
        const QString name = base + (scanned ? QStringLiteral(".pdf") : QStringLiteral(".png"));
        if (scanned) {
            const QString jpeg = folder + u'/' + base + QStringLiteral(".jpg");
            EXPECT_TRUE(image.save(jpeg, "JPEG", 90));
            EXPECT_EQ(QProcess::execute(QStringLiteral("/usr/bin/python3"), {"-m", "img2pdf", "-o", folder + u'/' + name, jpeg}), 0)
                << "python3-img2pdf writes the scan";
        } else {
            EXPECT_TRUE(image.save(folder + u'/' + name, "PNG"));
        }
        colourOfFile[name.toStdString()] = colour;
        return folder + u'/' + name;
    }

    // The page reads answer with the newest invoice first, as a service may list them.
    void listNewestFirst()
    {
        const standin::Handler real = server.handler(kPageRead);
        server.addHandler(kPageRead, [real](const standin::RecordedRequest& request, standin::ServiceContext& context) {
            real(request, context);  // the checks of the listed invoices go on as the real read has them
            const QJsonArray purs = context.model.read([&](const standin::model::ModelData& data) {
                std::vector<const standin::model::Invoice*> mine;
                for (const standin::model::Invoice* invoice : data.invoices.all())
                    if (invoice->purchase && !invoice->putIn && invoice->uid == theCurrentUser.uid &&
                        invoice->invoiceType != invoicekind::kAttachment)
                        mine.push_back(invoice);
                std::sort(mine.begin(), mine.end(), [](auto* a, auto* b) { return a->invId > b->invId; });
                QJsonArray list;
                for (const standin::model::Invoice* invoice : mine) list.append(standin::model::InvoiceObject(*invoice));
                return list;
            });
            const QJsonObject answer{{"code", 0}, {"msg", "成功"},
                                     {"data", QJsonObject{{"total", int(purs.size())}, {"totalPage", 1}, {"purs", purs}}}};
            return standin::Reply::Coded(QJsonDocument(answer).toJson(QJsonDocument::Compact).toStdString());
        });
    }

    // The service ends the check of an uploaded invoice at the first page read that lists it, so
    // the page's polling (two seconds apart after a capture) ends soon after.
    void checkUploadsAtOnce()
    {
        const standin::Handler real = server.handler(kUpload);
        server.addHandler(kUpload, [real](const standin::RecordedRequest& request, standin::ServiceContext& context) {
            standin::Reply reply = real(request, context);
            context.model.write([](standin::model::ModelData& data) {
                for (standin::model::Invoice* invoice : data.invoices.all())
                    if (invoice->examineState == standin::model::kChecking) invoice->pendingPolls = 1;
                return 0;
            });
            return reply;
        });
    }

    // The invoices of the user's purchase list, by id, with the file each was captured from.
    std::map<int, std::string> capturedFiles()
    {
        return server.context().model.read([&](const standin::model::ModelData& data) {
            std::map<int, std::string> files;
            for (const standin::model::Invoice* invoice : data.invoices.all())
                if (invoice->purchase && invoice->uid == theCurrentUser.uid && !invoice->putIn)
                    files[invoice->invId] = invoice->origFileName;
            return files;
        });
    }

    // Until the capture is over: the upload worker arms the polling as it ends; the page polls
    // until no invoice is in check any more, then once more, and the fetches it started end.
    bool captureSettled()
    {
        const bool settled = testsupport::WaitUntil([&] {
            return page->capture().m_nRunningWorkers == 0 && !page->IsTimerRunning(CaptureHost::kPollTimer) &&
                   !page->IsTimerRunning(Page::kSecondLookTimer);
        }) && testsupport::WaitUntil([&] { return testsupport::FetchesEnded(*page); });
        QCoreApplication::processEvents();
        return settled;
    }

    // The rows the list draws in the highlight colour, read from its pixels.
    std::vector<int> rowsDrawnHighlighted()
    {
        CListCtrlCl& list = *Peek(*page).list();
        const QImage shown = list.grab().toImage();
        const QColor highlight = list.palette().color(QPalette::Active, QPalette::Highlight);
        std::vector<int> rows;
        for (int row = 0; row < list.GetItemCount(); ++row) {
            const QRect cell = list.GetSubItemRect(row, 1);  // the picture-mark column: no text, no mark here
            const QPoint spot = list.viewport()->mapTo(&list, QPoint(cell.center().x(), cell.center().y()));
            if (shown.pixelColor(spot) == highlight)
                rows.push_back(row);
        }
        return rows;
    }

    // Whether the drawn face of the preview writes this invoice number.
    bool faceShowsNumber(const QString& number)
    {
        RecordingFaceCanvas canvas;
        page->facePage()->Renderer().DrawInvoiceFace(canvas, FaceRect(0, 0, 1000, 600), true);
        return !number.isEmpty() && canvas.findText(number) != nullptr;
    }

    // The colour in the middle of the picture the preview holds; invalid without one.
    QColor previewPictureColour()
    {
        const CRawImage* image = page->imagePage()->GetImage();
        if (!image || image->GetWidth() == 0)
            return QColor();
        const QImage view = image->ImageView();
        return view.pixelColor(view.width() / 2, view.height() / 2);
    }

    testsupport::ScopedFilePicker picker;
    FakeShellServices services;
    CParvaneSysAgentDoc document{services};
    const QString folder = testsupport::FreshFolder(QStringLiteral("picked"));
    std::map<std::string, QColor> colourOfFile;
};

bool Near(const QColor& a, const QColor& b)
{
    // The uploaded copy is a JPEG: a flat colour comes back within a few steps.
    return a.isValid() && std::abs(a.red() - b.red()) < 16 && std::abs(a.green() - b.green()) < 16 &&
           std::abs(a.blue() - b.blue()) < 16;
}

TEST_F(PurchaseImageCapture, TheHighlightedRowAndThePreviewShowOneInvoiceOnceThePicturesAreIn)
{
    const struct Case {
        const char* name;
        int invoicesBefore;
        bool newestFirst;
        int selectedBefore;  // -1: the list's own choice
        int pictures;
        bool newOneHighlighted;
        bool scanned = false;  // one-page scan PDFs instead of pictures
    } cases[] = {
        {"an empty list, one picture", 0, false, -1, 1, true},
        {"an empty list, three pictures", 0, false, -1, 3, true},
        {"newest first, the first row selected, one picture", 3, true, 0, 1, true},
        {"newest first, the first row selected, three pictures", 3, true, 0, 3, true},
        {"newest first, another row selected, two pictures", 3, true, 2, 2, false},
        {"oldest first, another row selected, two pictures", 3, false, 1, 2, false},
        {"an empty list, one scan PDF", 0, false, -1, 1, true, true},
        {"newest first, the first row selected, one scan PDF", 3, true, 0, 1, true, true},
        {"newest first, the first row selected, two scan PDFs", 3, true, 0, 2, true, true},
    };
    const QColor colours[] = {QColor(220, 30, 30), QColor(30, 200, 40), QColor(40, 60, 210)};
    const standin::Handler listedByTheService = server.handler(kPageRead);
    checkUploadsAtOnce();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page.reset();
        server.addHandler(kPageRead, listedByTheService);
        server.context().model.write([&](standin::model::ModelData& data) {
            for (standin::model::Invoice* invoice : data.invoices.all())
                if (invoice->purchase && invoice->uid == theCurrentUser.uid) invoice->putIn = true;
            return 0;
        });
        addPassed(c.invoicesBefore);
        if (c.newestFirst)
            listNewestFirst();
        openWithDocument();
        CListCtrlCl& list = *Peek(*page).list();
        if (c.selectedBefore >= 0) {
            list.SetSelectedItem(c.selectedBefore);
            ASSERT_TRUE(testsupport::WaitUntil([&] { return testsupport::FetchesEnded(*page); }));
        }
        const std::map<int, std::string> before = capturedFiles();

        QStringList files;
        for (int i = 0; i < c.pictures; ++i)
            files << picture(i, colours[i], c.scanned);
        picker.queueOpen(files);
        QTest::mouseClick(page->control(Page::ButtonImages), Qt::LeftButton);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return list.GetItemCount() == c.invoicesBefore + c.pictures; }));
        ASSERT_TRUE(captureSettled());

        const std::vector<int> highlighted = rowsDrawnHighlighted();
        ASSERT_EQ(highlighted.size(), 1u);
        const int row = highlighted.front();
        EXPECT_EQ(list.GetSelectedItem(), row);
        const InvoiceInfo& rowInvoice = Peek(*page).pageInvoices().at(size_t(row));
        const QString rowNumber = list.GetItemText(row, kNumberColumn);
        EXPECT_EQ(rowNumber, rowInvoice.invoiceTexts[size_t(InvoiceText::invoiceNumber)]);

        // The preview: the selected invoice, its face and, for a captured one, its picture.
        EXPECT_EQ(page->currentInvoice().invId, rowInvoice.invId);
        EXPECT_TRUE(faceShowsNumber(rowNumber)) << rowNumber.toStdString();
        const std::map<int, std::string> after = capturedFiles();
        const bool isNew = !before.count(rowInvoice.invId);
        EXPECT_EQ(isNew, c.newOneHighlighted);
        if (isNew) {
            const QColor colour = colourOfFile.at(after.at(rowInvoice.invId));
            EXPECT_TRUE(Near(previewPictureColour(), colour))
                << previewPictureColour().name().toStdString() << " for " << colour.name().toStdString();
        }
    }
}

}  // namespace

// The row that was highlighted when the list lost the keyboard leaves the list while the user
// captures: no row is drawn highlighted for it, the new invoice that takes its place included.
TEST_F(PurchaseImageCapture, AHighlightLeavesWithItsRow)
{
    checkUploadsAtOnce();
    addPassed(2);
    const int leaving = add(Purchase{});
    openWithDocument();
    CListCtrlCl& list = *Peek(*page).list();
    list.SetSelectedItem(2);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return testsupport::FetchesEnded(*page); }));
    list.setFocus();
    page->control(Page::EditPage)->setFocus();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !list.hasFocus(); }));
    removeInvoice(leaving);
    page->SetTimer(CaptureHost::kPollTimer, page->PollInterval());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return list.GetItemCount() == 2; }));

    picker.queueOpen({picture(0, QColor(220, 30, 30))});
    QTest::mouseClick(page->control(Page::ButtonImages), Qt::LeftButton);
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        return list.GetItemCount() == 3 && Peek(*page).pageInvoices().back().invId != leaving;
    }));
    ASSERT_TRUE(captureSettled());

    const std::vector<int> highlighted = rowsDrawnHighlighted();
    EXPECT_LE(highlighted.size(), 1u);
    for (int row : highlighted) {
        EXPECT_EQ(list.GetSelectedItem(), row);
        EXPECT_EQ(page->currentInvoice().invId, Peek(*page).pageInvoices().at(size_t(row)).invId);
    }
}
