#include "invoicecapture/CDlgEditAnnex.h"

#include "CorrectionFixture.h"
#include "foundation/CCommonTool.h"
#include "foundation/WorkerFailure.h"
#include "imaging/CPageBillInputShowImage.h"
#include "imaging/CRawImage.h"
#include "imaging/ImageFetcher.h"
#include "platform/BoundedThread.h"
#include "shell/CParvaneSysAgentDoc.h"
#include "shell/FakeShellServices.h"
#include "standin/model/InvoiceKinds.h"
#include "support/FetchesEnded.h"
#include "support/BusyPageHelper.h"
#include "support/CostlyPdfPages.h"
#include "support/DialogOnScreen.h"
#include "support/DrawnFace.h"
#include "support/FakePageHelper.h"
#include "support/FileBytes.h"
#include "support/HandMadeXlsx.h"
#include "support/HaruPdfBytes.h"
#include "support/InvoiceTextPdf.h"
#include "support/RefusedAllocations.h"
#include "support/ReleaseAfterPatience.h"
#include "support/StalledShare.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"
#include "support/TextFit.h"
#include "uikit/CListCtrlCl.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QFontMetrics>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTimer>
#include <hpdf.h>

#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace correctiontest;
using standin::ScriptedAnswer;

namespace {

std::string LandscapePdf()
{
    HPDF_Doc doc = HPDF_New(testsupport::IgnoreHpdfError, nullptr);
    HPDF_Page page = HPDF_AddPage(doc);
    HPDF_Page_SetWidth(page, 420);
    HPDF_Page_SetHeight(page, 298);
    return testsupport::SavedPdf(doc);
}

// An OFD package as issuers write it, small: the main document, its resources and the page's
// picture; changed members replace these.
QString OfdAttachment(const QString& path, const QByteArray& picture)
{
    const QByteArray ns = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";
    testsupport::HandMadeXlsx package;
    package.member(QStringLiteral("OFD.xml"), "<ofd:OFD " + ns + "><ofd:DocBody><ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot>"
                                              "</ofd:DocBody></ofd:OFD>")
        .member(QStringLiteral("Doc_0/Document.xml"), "<ofd:Document " + ns + "><ofd:CommonData><ofd:DocumentRes>DocumentRes.xml"
                                                      "</ofd:DocumentRes></ofd:CommonData><ofd:Pages><ofd:Page ID=\"1\" "
                                                      "BaseLoc=\"Pages/Page_0/Content.xml\"/></ofd:Pages></ofd:Document>")
        .member(QStringLiteral("Doc_0/Pages/Page_0/Content.xml"), "<ofd:Page " + ns + "><ofd:Content><ofd:Layer ID=\"2\"><ofd:ImageObject "
                                                                  "ID=\"3\" ResourceID=\"5\" Boundary=\"0 0 40 40\"/></ofd:Layer>"
                                                                  "</ofd:Content></ofd:Page>")
        .member(QStringLiteral("Doc_0/DocumentRes.xml"), "<ofd:Res " + ns + " BaseLoc=\"Res\"><ofd:MultiMedias><ofd:MultiMedia ID=\"5\" "
                                                         "Type=\"Image\" Format=\"JPEG\"><ofd:MediaFile>image_5.jpg</ofd:MediaFile>"
                                                         "</ofd:MultiMedia></ofd:MultiMedias></ofd:Res>")
        .member(QStringLiteral("Doc_0/Res/image_5.jpg"), picture);
    EXPECT_TRUE(package.write(path));
    return path;
}

std::vector<int> Ticked(const CDlgEditAnnex& dialog)
{
    std::vector<int> rows;
    for (int row = 0; row < dialog.List()->GetItemCount(); ++row)
        if (dialog.List()->GetCheck(row)) rows.push_back(row);
    return rows;
}

}  // namespace

class AttachmentDialog : public CorrectionFixture {
protected:
    // Attachments of the user, each with a picture whose width tells it apart.
    std::vector<int> attachments(int count)
    {
        std::vector<int> ids;
        for (int i = 0; i < count; ++i)
            ids.push_back(addAttachment("annex/n" + std::to_string(i) + ".jpg", 100 + i));
        return ids;
    }
    // A purchase invoice bound to the given attachments, read as the program has it.
    InvoiceInfo boundInvoice(const std::vector<int>& bound)
    {
        std::string annexid;
        for (int id : bound) annexid += (annexid.empty() ? "" : ",") + std::to_string(id);
        return record(add([&](Invoice& i) { i.annexid = annexid; }));
    }
    // An open dialog in mode 1 whose first preview has arrived.
    std::unique_ptr<CDlgEditAnnex> open(const InvoiceInfo& invoice)
    {
        auto dialog = std::make_unique<CDlgEditAnnex>();
        dialog->m_pDocument = &document;
        dialog->SetAnnexData({}, invoice, 1);
        dialog->show();
        EXPECT_TRUE(testsupport::WaitUntil([&] { return !dialog->PreviewPending(); }));
        return dialog;
    }
    // A shown dialog in that mode for a new invoice bound to nothing, of the user's bill in mode 2.
    std::unique_ptr<CDlgEditAnnex> openUnbound(int mode)
    {
        auto dialog = std::make_unique<CDlgEditAnnex>();
        dialog->m_pDocument = &document;
        dialog->m_nBid = ownBill();
        dialog->SetAnnexData({}, boundInvoice({}), mode);
        dialog->show();
        return dialog;
    }
    int rowOf(const CDlgEditAnnex& dialog, int invId) const
    {
        for (size_t i = 0; i < dialog.Annexes().size(); ++i)
            if (dialog.Annexes()[i].invId == invId) return int(i);
        return -1;
    }
    int previewWidth(const CDlgEditAnnex& dialog) const
    {
        const CRawImage* image = dialog.ImagePage()->GetImage();
        return image ? image->GetWidth() : 0;
    }

    FakeShellServices services;
    CParvaneSysAgentDoc document{services};
};

TEST_F(AttachmentDialog, ListsAttachmentsOfTheCandidatesWithTheBoundOnesTicked)
{
    const int bill = ownBill();
    const int a = addAttachment("annex/a.jpg", 120, bill);
    const int b = addAttachment("annex/b.jpg", 130, bill);
    // Mode 2: the caller's records; only attachments become rows, in the caller's order.
    std::vector<InvoiceInfo> candidates = records({b, a});
    InvoiceInfo invoice = record(add([](Invoice&) {}));
    candidates.insert(candidates.begin(), invoice);
    invoice.annexid = QString::number(a);
    CDlgEditAnnex dialog;
    dialog.m_nBid = bill;
    dialog.SetAnnexData(candidates, invoice, 2);
    dialog.show();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !dialog.PreviewPending(); }));

    CListCtrlCl& list = *dialog.List();
    ASSERT_EQ(list.GetColumnCount(), 4);  // the tick column, then the attachment entry's fields
    EXPECT_EQ(list.GetColumnTitle(1), QStringLiteral("序号"));
    EXPECT_EQ(list.GetColumnTitle(2), QStringLiteral("附件类型"));
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.GetItemText(0, 1), QStringLiteral("1"));
    EXPECT_EQ(dialog.Annexes()[0].invId, b);
    EXPECT_EQ(Ticked(dialog), std::vector<int>{1});
    EXPECT_FALSE(list.GetHeaderCheck());
    // Row 0 is selected and previewed.
    EXPECT_EQ(list.GetSelectedItem(), 0);
    EXPECT_EQ(previewWidth(dialog), 130);

    // The header's first column ticks every row; the bound ids stay until a row is clicked.
    dialog.OnHdnItemclickList(0);
    EXPECT_EQ(Ticked(dialog), (std::vector<int>{0, 1}));
    EXPECT_EQ(dialog.BoundIds(), std::vector<QString>{QString::number(a)});
    list.SetCheck(1, false);
    dialog.OnNMClickList(1);
    EXPECT_EQ(dialog.BoundIds(), std::vector<QString>{QString::number(b)});
    EXPECT_FALSE(list.GetHeaderCheck());
}

TEST_F(AttachmentDialog, BindsAtMostEightTickedAttachments)
{
    const std::vector<int> ids = attachments(9);
    const InvoiceInfo invoice = boundInvoice({ids.begin(), ids.begin() + 8});
    auto dialog = open(invoice);
    ASSERT_EQ(Ticked(*dialog).size(), 8u);

    // A ninth: refused before anything is sent.
    dialog->List()->SetCheck(rowOf(*dialog, ids[8]), true);
    dialog->OnBnClickedConfirm();
    EXPECT_EQ(boxes.texts(), QStringList{"绑定附件已超最大值8张"});
    EXPECT_EQ(requestsOf("/invoicepur/updateAnnex"), 0u);
    EXPECT_TRUE(dialog->isVisible());

    // Eight: bound in row order.
    dialog->List()->SetCheck(rowOf(*dialog, ids[0]), false);
    dialog->OnBnClickedConfirm();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    QStringList expected;
    for (int row = 0; row < int(dialog->Annexes().size()); ++row)
        if (dialog->List()->GetCheck(row)) expected << QString::number(dialog->Annexes()[size_t(row)].invId);
    EXPECT_EQ(sent("/invoicepur/updateAnnex", "annexid"), std::vector<std::string>{expected.join(',').toStdString()});
    EXPECT_EQ(QString::fromStdString(stored(invoice.invId).annexid), expected.join(','));

    // Nothing ticked: an empty list is sent and the dialog closes.
    server.clearRequests();
    auto second = open(invoice);
    for (int row : Ticked(*second)) second->List()->SetCheck(row, false);
    second->OnBnClickedConfirm();
    EXPECT_EQ(sent("/invoicepur/updateAnnex", "annexid"), std::vector<std::string>{""});
    EXPECT_EQ(second->result(), QDialog::Accepted);
    EXPECT_TRUE(stored(invoice.invId).annexid.empty());
}

TEST_F(AttachmentDialog, DeletesAfterAskingInRowOrderAndStopsAtARefusal)
{
    const std::vector<int> ids = attachments(3);
    auto dialog = open(boundInvoice({}));
    std::vector<int> rows;
    for (int id : ids) rows.push_back(rowOf(*dialog, id));

    dialog->OnBnClickedDeleteAnnex();
    EXPECT_EQ(boxes.texts(), QStringList{"请勾选需要删除的数据"});

    for (int row : rows) dialog->List()->SetCheck(row, true);
    boxes.queueAnswer(platform::AnswerCancel);
    dialog->OnBnClickedDeleteAnnex();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("确定删除所选数据?"));
    EXPECT_EQ(boxes.requests().back().flags, platform::MsgOkCancel | platform::MsgIconWarning);
    EXPECT_EQ(requestsOf("/invoicepur/deleteAnnex"), 0u);

    // The second deletion is refused: the first stays deleted, the third is not tried, no reload.
    server.queueAnswer("/invoicepur/deleteAnnex", ScriptedAnswer::PassThrough());
    server.queueAnswer("/invoicepur/deleteAnnex", ScriptedAnswer::Json(R"({"code":-3,"msg":"附件已被使用"})"));
    server.clearRequests();
    dialog->OnBnClickedDeleteAnnex();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("附件已被使用"));
    std::sort(rows.begin(), rows.end());
    const std::vector<std::string> expected = {std::to_string(dialog->Annexes()[size_t(rows[0])].invId),
                                               std::to_string(dialog->Annexes()[size_t(rows[1])].invId)};
    EXPECT_EQ(sent("/invoicepur/deleteAnnex", "invId"), expected);
    EXPECT_EQ(requestsOf("/invoicepur/getAnnex"), 0u);

    // Accepted: the list is read again without the deleted records.
    dialog->List()->SetCheck(rows[0], false);
    server.clearRequests();
    dialog->OnBnClickedDeleteAnnex();
    EXPECT_EQ(requestsOf("/invoicepur/deleteAnnex"), 2u);
    EXPECT_EQ(requestsOf("/invoicepur/getAnnex"), 1u);
    for (int id : ids) EXPECT_EQ(rowOf(*dialog, id), -1);
}

TEST_F(AttachmentDialog, UploadsPreparedFilesUnderTheirNamesAndReloads)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("annex-upload"));
    QImage(40, 60, QImage::Format_RGB32).save(folder + "/scan.JPEG");
    QFile broken(folder + "/broken.png");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    // A photo cut short on its way (a copy broken off): its start is a JPEG's.
    QImage(400, 300, QImage::Format_RGB32).save(folder + "/whole.jpg");
    QFile whole(folder + "/whole.jpg");
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QFile cut(folder + "/损坏的图片.jpg");
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(whole.read(whole.size() / 2));
    cut.close();
    ASSERT_TRUE(testsupport::WriteWhole(folder + "/a|b.pdf", QByteArray::fromStdString(LandscapePdf())));

    for (const int mode : {1, 2}) {
        const InvoiceInfo invoice = boundInvoice({});
        CDlgEditAnnex dialog;
        dialog.m_pDocument = &document;
        dialog.m_nBid = ownBill();
        dialog.SetAnnexData({}, invoice, mode);
        dialog.show();
        server.clearRequests();
        boxes.queueAnswer(platform::AnswerOk);
        pickers.queueOpen({folder + "/scan.JPEG", folder + "/broken.png", folder + "/损坏的图片.jpg", folder + "/a|b.pdf"});
        dialog.OnBnClickedAddAnnex();

        const char* path = mode == 1 ? "/invoicepur/uploadAnnex" : "/agent/bill/invoice/uploadAnnex";
        const auto uploads = server.requestsFor(path);
        ASSERT_EQ(uploads.size(), 1u) << mode;
        EXPECT_EQ(uploads[0].text("origFileName").value_or(""), "scan.JPEG|a_b.pdf");
        EXPECT_EQ(uploads[0].files().size(), 2u);
        EXPECT_EQ(uploads[0].text(mode == 1 ? "invId" : "bid").value_or(""),
                  std::to_string(mode == 1 ? invoice.invId : dialog.m_nBid));
        // The pictures that could not be scaled are named with the reason, and left out.
        EXPECT_EQ(boxes.texts().count(QStringLiteral("broken.png（不是图片）,损坏的图片.jpg（已损坏）附件上传失败！")), mode)
            << boxes.texts().join(u'\n').toStdString();
        EXPECT_EQ(requestsOf(mode == 1 ? "/invoicepur/getAnnex" : "/agent/bill/invoice/getReim"), 1u);
    }
    EXPECT_EQ(pickers.openRequests().front().filter, CDlgEditAnnex::AnnexFileFilter());
    EXPECT_TRUE(pickers.openRequests().front().multiple);

    // A cancelled file dialog sends nothing and still reads the list again.
    CDlgEditAnnex dialog;
    dialog.SetAnnexData({}, boundInvoice({}), 1);
    server.clearRequests();
    dialog.OnBnClickedAddAnnex();
    EXPECT_EQ(requestsOf("/invoicepur/uploadAnnex"), 0u);
    EXPECT_EQ(requestsOf("/invoicepur/getAnnex"), 1u);
}

// Memory run out while added files are read: nothing is sent and each file is named with the
// reason. The failure is handled without allocating (where the memory is gone, an allocation
// throws again): the handler named the files and threw out of the dialog instead.
TEST_F(AttachmentDialog, MemoryRunOutWhileFilesAreAddedNamesEachWithTheReason)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("annex-memory"));
    ASSERT_TRUE(testsupport::WriteWhole(folder + "/scan.jpg", QByteArray::fromStdString(testsupport::JpegBytes(60, 40))));
    ASSERT_TRUE(testsupport::WriteWhole(folder + "/note.pdf", QByteArray::fromStdString(LandscapePdf())));
    const auto dialog = openUnbound(1);
    server.clearRequests();
    pickers.queueOpen({folder + "/scan.jpg", folder + "/note.pdf"});
    ThrowInNextWorkOf(QStringLiteral("attachment upload"));
    {
        const testsupport::RefusedInCatchHandlers refused;
        EXPECT_NO_THROW(dialog->OnBnClickedAddAnnex());
    }
    EXPECT_EQ(server.requestsFor("/invoicepur/uploadAnnex").size(), 0u);
    EXPECT_TRUE(boxes.texts().contains(QStringLiteral("scan.jpg（内存不足）,note.pdf（内存不足）附件上传失败！")))
        << boxes.texts().join(u'\n').toStdString();
}

// A PDF or OFD attachment is read before it is sent, as the invoices' capture reads them: one
// that no screen could show later is refused with the reason, in the words a damaged picture
// gets, and the rest go. PDFs of several writers and whole OFD packages are all taken. A broken
// PDF went up without a word and showed "图片下载失败" in the preview.
TEST_F(AttachmentDialog, DamagedDocumentsAreRefusedWithTheirReasonAndRealOnesSent)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("annex-documents"));
    QStringList valid;
    testsupport::WriteInvoiceTextPdf(folder + "/qt.pdf", 1, [](int, int line) { return QStringLiteral("差旅说明 第%1行").arg(line); });
    valid << folder + "/qt.pdf";
    ASSERT_TRUE(testsupport::WriteWhole(folder + "/haru.pdf", QByteArray::fromStdString(LandscapePdf())));
    valid << folder + "/haru.pdf";
    const QByteArray jpeg = QByteArray::fromStdString(testsupport::JpegBytes(600, 400));
    ASSERT_TRUE(testsupport::WriteWhole(folder + "/scan.jpg", jpeg));
    if (QProcess::execute(QStringLiteral("/usr/bin/python3"), {"-m", "img2pdf", "-o", folder + "/img2pdf.pdf", folder + "/scan.jpg"}) == 0)
        valid << folder + "/img2pdf.pdf";
    else
        ADD_FAILURE() << "python3-img2pdf writes a PDF";
    const QString kept = testpaths::SourceDir() + QStringLiteral("/tests/data/real-pages/");
    for (const char* name : {"libreoffice.pdf", "ghostscript.pdf"}) {
        ASSERT_TRUE(QFile::copy(kept + name, folder + "/" + name)) << name;
        valid << folder + "/" + name;
    }
    valid << OfdAttachment(folder + "/合同.ofd", jpeg);

    const QByteArray whole = testsupport::ReadAll(folder + "/qt.pdf");
    ASSERT_TRUE(testsupport::WriteWhole(folder + "/cut.pdf", whole.left(whole.size() / 3)));
    ASSERT_TRUE(testsupport::WriteWhole(folder + "/损坏的说明.pdf", "%PDF-1.4 sent as it is"));
    ASSERT_TRUE(testsupport::WriteWhole(folder + "/notzip.ofd", "OFD demo attachment"));
    OfdAttachment(folder + "/cut-picture.ofd", jpeg.left(jpeg.size() / 2));
    const QStringList broken = {folder + "/cut.pdf", folder + "/损坏的说明.pdf", folder + "/notzip.ofd", folder + "/cut-picture.ofd"};

    for (const int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        const auto dialog = openUnbound(mode);
        server.clearRequests();
        pickers.queueOpen(valid + broken);
        dialog->OnBnClickedAddAnnex();

        const auto uploads = server.requestsFor(mode == 1 ? "/invoicepur/uploadAnnex" : "/agent/bill/invoice/uploadAnnex");
        ASSERT_EQ(uploads.size(), 1u);
        QStringList sentNames;
        for (const QString& file : valid) sentNames << QFileInfo(file).fileName();
        EXPECT_EQ(uploads[0].text("origFileName").value_or(""), sentNames.join(u'|').toStdString());
        EXPECT_EQ(uploads[0].files().size(), size_t(valid.size()));
        EXPECT_TRUE(boxes.texts().contains(QStringLiteral("cut.pdf（无法打开）,损坏的说明.pdf（无法打开）,notzip.ofd（已损坏）,"
                                                          "cut-picture.ofd（已损坏）附件上传失败！")))
            << boxes.texts().join(u'\n').toStdString();
    }
}

// An attachment is kept as it is: a whole PDF whose page is too costly to draw even coarser (10^3
// fills of the page) goes up with the rest, and the words say its picture cannot be shown. It
// was refused as if damaged.
TEST_F(AttachmentDialog, AWholeDocumentWhosePictureCannotBeDrawnIsSentAndSaidSo)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("annex-undrawn"));
    testsupport::WriteInvoiceTextPdf(folder + "/说明.pdf", 1, [](int, int line) { return QStringLiteral("差旅说明 第%1行").arg(line); });
    ASSERT_TRUE(testsupport::WriteWhole(folder + "/图纸.pdf", testsupport::PageFillsPdf(3)));
    const QStringList picked = {folder + "/说明.pdf", folder + "/图纸.pdf"};
    for (const int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        const auto dialog = openUnbound(mode);
        server.clearRequests();
        const int before = boxes.count();
        pickers.queueOpen(picked);
        dialog->OnBnClickedAddAnnex();

        const auto uploads = server.requestsFor(mode == 1 ? "/invoicepur/uploadAnnex" : "/agent/bill/invoice/uploadAnnex");
        ASSERT_EQ(uploads.size(), 1u);
        EXPECT_EQ(uploads[0].text("origFileName").value_or(""), std::string("说明.pdf|图纸.pdf"));
        EXPECT_EQ(uploads[0].files().size(), 2u);
        EXPECT_EQ(boxes.texts().mid(before), QStringList{QStringLiteral("图纸.pdf（页面过于复杂）附件已上传，但其图片无法显示。")});
    }
}

// While the picked files are read (a document whose page draws for many minutes), the dialog
// keeps answering: its add button reads "取 消" and stops the check at once, as closing the
// dialog does; the check's helper is killed rather than waited for, nothing is sent or told,
// and no copy stays in the work folder. The dialog was greyed whole for the check's two minutes.
TEST_F(AttachmentDialog, TheCheckOfAddedFilesStopsAtOnceOnCancelOrClose)
{
    const testsupport::ScopedPageBounds bounds({testsupport::kPatientMs * 4, PdfPageChild::kAddressSpaceBytes});
    // A helper that checks the page for ever: one the drawing allowance cannot tell apart.
    const testsupport::ScopedHelperPath checkingForEver(testsupport::FakeHelper(QStringLiteral("spins")));
    const QString folder = testsupport::FreshFolder(QStringLiteral("annex-stopped"));
    ASSERT_TRUE(QFile::copy(testsupport::OpenEndedPdfPages()[1], folder + "/mesh.pdf"));
    QImage(40, 60, QImage::Format_RGB32).save(folder + "/scan.jpg");
    // The copies made for a check or upload, named by their time (the previews the dialog
    // fetches keep names of their own).
    const auto copies = [] {
        QStringList names;
        for (const QString& name : QDir(theCommonTool.GetTempWorkPath()).entryList(QDir::Files))
            if (name.front().isDigit()) names << name;
        return names;
    };
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "closed" : "cancelled");
        const auto dialog = openUnbound(1);
        QPushButton* add = nullptr;
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("添加附件")) add = button;
        const QStringList before = copies();
        server.clearRequests();
        pickers.queueOpen({folder + "/scan.jpg", folder + "/mesh.pdf"});
        std::optional<testsupport::HelperGoneWatch> watch;
        bool answering = false;
        QTimer::singleShot(0, [&] {
            const int helper = testsupport::BusyPageHelper();
            ASSERT_NE(helper, 0);
            watch.emplace(helper);
            answering = add->isEnabled() && add->text() == QStringLiteral("取 消") && !dialog->ConfirmButton()->isEnabled()
                && !dialog->List()->isEnabled();
            if (close)
                QTest::keyClick(dialog.get(), Qt::Key_Escape);
            else if (answering)
                QTest::mouseClick(add, Qt::LeftButton);
        });
        dialog->OnBnClickedAddAnnex();
        ASSERT_TRUE(watch.has_value());
        EXPECT_TRUE(answering) << "the add button is the check's cancel, the rest waits";
        EXPECT_TRUE(watch->GoneByItself()) << "the check's helper still drew " << testsupport::kPatientMs / 1000 << " s after the stop";
        // Killed, not let finish: it drew next to nothing after the stop.
        EXPECT_LT(watch->CpuAfterStart(), watch->CpuAtStart()) << "the helper drew on after the stop";
        EXPECT_EQ(testsupport::RunningPageHelpers(), 0);
        EXPECT_EQ(requestsOf("/invoicepur/uploadAnnex"), 0u);
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'\n').toStdString();
        EXPECT_EQ(copies(), before);
        EXPECT_EQ(dialog->isVisible(), !close);
        EXPECT_EQ(add->text(), QStringLiteral("添加附件"));
        EXPECT_TRUE(add->isEnabled() && dialog->ConfirmButton()->isEnabled());
        // A cancelled dialog reads its list again, a closed one asks nothing more.
        EXPECT_EQ(requestsOf("/invoicepur/getAnnex"), close ? 0u : 1u);
    }
}

// Picked paths that hold whoever opens them until someone writes there (a pipe named as a
// document, as a picture) are refused at once as not opened, and the rest is sent. On a share that
// stopped answering, the opening waits in the kernel, where no stop reaches it: the add button's
// 取消 and the dialog's closing are heard all the same, while the share still stalls, with nothing
// sent or told; once the share is cut off the work given up on ends, reaching nothing of the
// dialog. The dialog's wait for that work held it, and the program's end, for good.
TEST_F(AttachmentDialog, AFileThatHoldsItsOpeningHoldsNeitherTheCancelNorTheClose)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("annex-held"));
    ASSERT_TRUE(testsupport::WriteWhole(folder + "/scan.jpg", QByteArray::fromStdString(testsupport::JpegBytes(60, 40))));
    const QStringList pipes = {folder + "/x.pdf", folder + "/y.jpg"};
    for (const QString& pipe : pipes)
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    {
        const auto dialog = openUnbound(1);
        server.clearRequests();
        pickers.queueOpen({pipes[0], folder + "/scan.jpg", pipes[1]});
        testsupport::ReleaseAfterPatience release([&] { return testsupport::PipesWrittenTo(pipes); });
        dialog->OnBnClickedAddAnnex();
        EXPECT_FALSE(release.Finish()) << "the work was held in a pipe's opening";
        const auto uploads = server.requestsFor("/invoicepur/uploadAnnex");
        ASSERT_EQ(uploads.size(), 1u);
        EXPECT_EQ(uploads[0].text("origFileName").value_or(""), "scan.jpg");
        EXPECT_TRUE(boxes.texts().contains(QStringLiteral("x.pdf（不是普通文件）,y.jpg（不是普通文件）附件上传失败！")))
            << boxes.texts().join(u'\n').toStdString();
    }
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "closed" : "cancelled");
        testsupport::StalledShare share(folder + (close ? "/closed-share" : "/cancelled-share"));
        if (!share.mounted())
            GTEST_SKIP() << "no FUSE file system can be mounted here";
        const auto dialog = openUnbound(1);
        QPushButton* add = nullptr;
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("添加附件")) add = button;
        ASSERT_TRUE(add);
        server.clearRequests();
        const int boxesBefore = int(boxes.texts().size());
        pickers.queueOpen({share.path("x.pdf")});
        testsupport::ReleaseAfterPatience release([&] {
            share.abort();
            return true;
        });
        QTimer::singleShot(0, [&] {
            // The work line names the file as its opening begins.
            EXPECT_TRUE(testsupport::WaitUntil([&] {
                for (QLabel* line : dialog->findChildren<QLabel*>())
                    if (line->isVisible() && line->text() == QStringLiteral("正在检查 x.pdf"))
                        return true;
                return false;
            }));
            if (close)
                QTest::keyClick(dialog.get(), Qt::Key_Escape);
            else
                QTest::mouseClick(add, Qt::LeftButton);
        });
        dialog->OnBnClickedAddAnnex();
        ASSERT_FALSE(release.Finish()) << "the dialog waited until the share was cut off";
        EXPECT_EQ(dialog->isVisible(), !close);
        EXPECT_EQ(add->text(), QStringLiteral("添加附件"));
        EXPECT_EQ(requestsOf("/invoicepur/uploadAnnex"), 0u);
        EXPECT_EQ(int(boxes.texts().size()), boxesBefore) << boxes.texts().join(u'\n').toStdString();
        share.abort();
        EXPECT_TRUE(testsupport::WaitUntil([] { return platform::BoundedThread::GivenUpStillRunning() == 0; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(int(boxes.texts().size()), boxesBefore) << boxes.texts().join(u'\n').toStdString();
    }
}

// While the picked files are checked the dialog says what it does, in the capture's words: the
// file whose page is checked and its pages, on a line the words fit, beside the cancel; it
// showed only "取 消". The line goes with the work.
TEST_F(AttachmentDialog, WhileAddedFilesAreCheckedTheDialogSaysWhichFileAndItsPages)
{
    const testsupport::ScopedPageBounds bounds({testsupport::kPatientMs * 4, PdfPageChild::kAddressSpaceBytes});
    // A helper that checks the page for ever: one the drawing allowance cannot tell apart.
    const testsupport::ScopedHelperPath checkingForEver(testsupport::FakeHelper(QStringLiteral("spins")));
    const QString folder = testsupport::FreshFolder(QStringLiteral("annex-told"));
    const QString name = QStringLiteral("北京恒通二手车经纪有限公司车辆买卖合同及过户登记材料扫描件第一页.pdf");
    ASSERT_TRUE(QFile::copy(testsupport::OpenEndedPdfPages()[1], folder + u'/' + name));
    QImage(40, 60, QImage::Format_RGB32).save(folder + "/scan.jpg");
    const auto dialog = openUnbound(1);
    pickers.queueOpen({folder + "/scan.jpg", folder + u'/' + name});
    QString shown, full;
    bool fits = false;
    QTimer::singleShot(0, [&] {
        ASSERT_NE(testsupport::BusyPageHelper(), 0);
        QLabel* line = nullptr;
        testsupport::WaitUntil([&] {
            for (QLabel* label : dialog->findChildren<QLabel*>())
                if (label->isVisible() && label->toolTip().endsWith(QStringLiteral("共有 1 页")))
                    line = label;
            return line != nullptr;
        });
        if (line) {
            shown = line->text();
            full = line->toolTip();
            fits = line->fontMetrics().horizontalAdvance(shown) <= line->contentsRect().width();
        }
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("取 消"))
                QTest::mouseClick(button, Qt::LeftButton);
    });
    dialog->OnBnClickedAddAnnex();
    EXPECT_EQ(full, QStringLiteral("正在检查 %1：已检查 0 页,共有 1 页").arg(name));
    EXPECT_TRUE(shown.startsWith(QStringLiteral("正在检查 北京")) && shown.endsWith(QStringLiteral("：已检查 0 页,共有 1 页")))
        << shown.toStdString();
    EXPECT_TRUE(fits) << shown.toStdString();
    for (QLabel* label : dialog->findChildren<QLabel*>())
        EXPECT_FALSE(label->isVisible() && label->text().contains(QStringLiteral("检查"))) << "the words outlived the work";
    EXPECT_EQ(testsupport::RunningPageHelpers(), 0);
}

// An OFD attachment is kept by the service with the picture it renders of it, as an OFD invoice
// is: the preview shows that picture, and the OFD itself is what the service holds under its
// own name. It said "文件“….ofd”已损坏或不是图片，无法显示。".
TEST_F(AttachmentDialog, AnAddedOfdShowsThePictureTheServiceKeepsOfIt)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("annex-ofd"));
    const QString ofd = OfdAttachment(folder + "/电子发票.ofd", QByteArray::fromStdString(testsupport::JpegBytes(300, 200)));
    for (const int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        const auto dialog = openUnbound(mode);
        pickers.queueOpen({ofd});
        dialog->OnBnClickedAddAnnex();
        int row = -1;
        for (size_t i = 0; i < dialog->Annexes().size(); ++i)
            if (dialog->Annexes()[i].annexTexts[AnnexText::origFileName] == QStringLiteral("电子发票.ofd")) row = int(i);
        ASSERT_GE(row, 0);
        const QString imgPath = dialog->Annexes()[size_t(row)].imgPath;
        ASSERT_TRUE(imgPath.contains(QStringLiteral(".ofd,"))) << imgPath.toStdString();
        const auto held = server.context().files.find(imgPath.left(imgPath.indexOf(QStringLiteral(".ofd,")) + 4).toStdString());
        ASSERT_TRUE(held);
        EXPECT_EQ(QByteArray::fromStdString(held->bytes), testsupport::ReadAll(ofd));

        dialog->List()->SetSelectedItem(row);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !dialog->PreviewPending(); }));
        EXPECT_EQ(dialog->DownloadResult(), 0);
        const QImage shown = testsupport::HeldPicture(*dialog->ImagePage());
        EXPECT_NE(shown, CImageViewerPage::CannotShowPicture(QStringLiteral("文件“电子发票.ofd”已损坏或不是图片，无法显示。"))
                             .convertToFormat(QImage::Format_BGR888));
        EXPECT_GT(previewWidth(*dialog), 600);  // the service's picture of the page
    }
}

// A preview on its way (an A3 plan's page takes tens of seconds) turns the page's busy sign, as
// the bill page's preview does, instead of a white panel; it goes once the picture came.
TEST_F(AttachmentDialog, APreviewOnItsWayShowsTheBusySign)
{
    const std::vector<int> ids = attachments(2);
    auto dialog = open(boundInvoice({}));
    // The row not previewed yet; its picture held back by the service.
    const int row = rowOf(*dialog, ids[0]) == 0 ? rowOf(*dialog, ids[1]) : rowOf(*dialog, ids[0]);
    const int width = 100 + (dialog->Annexes()[size_t(row)].invId == ids[0] ? 0 : 1);
    EXPECT_FALSE(dialog->ImagePage()->IsShowingBusy());
    server.setAnswer("/download/downloadImg", standin::ScriptedAnswer::PassThrough().after(std::chrono::milliseconds(2500)));
    dialog->List()->SetSelectedItem(row);
    ASSERT_TRUE(dialog->PreviewPending());
    EXPECT_TRUE(testsupport::WaitUntil([&] { return dialog->ImagePage()->IsShowingBusy(); }));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !dialog->PreviewPending(); }));
    EXPECT_FALSE(dialog->ImagePage()->IsShowingBusy());
    EXPECT_EQ(previewWidth(*dialog), width);
}

TEST_F(AttachmentDialog, PreviewsPdfPageOneOfdPicturesAndOnlyTheNewestSelection)
{
    const int pdf = addAttachment("annex/p.pdf", 10);
    server.context().files.put("annex/p.pdf", LandscapePdf(), true);
    const int ofd = addAttachment("annex/o.ofd,annex/o.jpg", 77);
    const int slow = addAttachment("annex/slow.jpg", 55);
    auto dialog = open(boundInvoice({}));

    dialog->List()->SetSelectedItem(rowOf(*dialog, pdf));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !dialog->PreviewPending(); }));
    EXPECT_EQ(dialog->DownloadResult(), 0);
    EXPECT_GT(previewWidth(*dialog), 1000);  // page 1 of the landscape PDF at 300 dpi
    EXPECT_TRUE(QDir(theCommonTool.GetTempWorkPath()).entryList({"*.pdf"}, QDir::Files).isEmpty());

    dialog->List()->SetSelectedItem(rowOf(*dialog, ofd));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !dialog->PreviewPending(); }));
    EXPECT_EQ(server.lastRequest()->text("fileName").value_or(""), "annex/o.jpg");
    EXPECT_EQ(previewWidth(*dialog), 77);

    // The first download is held back; the second selection's picture is the one that stays.
    server.addHandler("/download/downloadImg", [](const standin::RecordedRequest& request, standin::ServiceContext& context) {
        const std::string name = request.field("fileName")->value;
        if (name == "annex/slow.jpg") std::this_thread::sleep_for(std::chrono::milliseconds(800));
        auto bytes = context.files.wireBytes(name);
        return bytes ? standin::Reply::Plain(std::move(*bytes), "application/octet-stream")
                     : standin::Reply::Status(404, "not found");
    });
    std::vector<QString> shown;
    QObject::connect(dialog.get(), &CDlgEditAnnex::previewShown, [&](const QString& path) { shown.push_back(path); });
    const size_t slowSent = server.answersSentFor("/download/downloadImg");
    dialog->List()->SetSelectedItem(rowOf(*dialog, slow));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return server.lastRequest()->text("fileName").value_or("") == "annex/slow.jpg"; }));
    // While the chosen row's picture is on its way, the one chosen before is no longer shown.
    EXPECT_TRUE(testsupport::HeldPicture(*dialog->ImagePage()).isNull());
    dialog->List()->SetSelectedItem(rowOf(*dialog, ofd));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !dialog->PreviewPending(); }));
    // The held-back picture has gone out and no download is left running: whatever it brought
    // arrives now.
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return server.answersSentFor("/download/downloadImg") >= slowSent + 2 && testsupport::FetchesEnded(*dialog); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(previewWidth(*dialog), 77);

    // A record whose file is gone shows the program's failure picture.
    const int gone = add([](Invoice& i) {
        i.invoiceType = invoicekind::kAttachment;
        i.imgPath = "annex/gone.jpg";
    });
    dialog->OnBnClickedAddAnnex();  // cancelled: only the reload, which brings the new record
    dialog->List()->SetSelectedItem(rowOf(*dialog, gone));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !dialog->PreviewPending(); }));
    EXPECT_NE(dialog->DownloadResult(), 0);
    EXPECT_EQ(previewWidth(*dialog), QImage(ImageFetcher::FailurePicture()).width());

    // A record whose file arrived but cannot be shown says so in place of it, naming the file as
    // the user added it: a picture that is none (it named the program's own work file), and a PDF
    // whose page cannot be drawn (it said "图片下载失败").
    struct Unshown {
        const char* stored;
        const char* bytes;
        const char* addedAs;
        const char* words;
    };
    for (const Unshown& entry : {Unshown{"annex/88.jpg", "not a picture", "收据.jpg", "图片“收据.jpg”已损坏或不是图片，无法显示。"},
                                 Unshown{"annex/89.pdf", "%PDF-1.4 no pages", "损坏的说明.pdf",
                                         "文件“损坏的说明.pdf”已损坏或不是图片，无法显示。"}}) {
        SCOPED_TRACE(entry.stored);
        server.context().files.put(entry.stored, entry.bytes, true);
        const int unshown = add([&](Invoice& i) {
            i.invoiceType = invoicekind::kAttachment;
            i.imgPath = entry.stored;
            i.origFileName = entry.addedAs;
        });
        dialog->OnBnClickedAddAnnex();  // cancelled: only the reload, which brings the new record
        dialog->List()->SetSelectedItem(rowOf(*dialog, unshown));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !dialog->PreviewPending(); }));
        EXPECT_EQ(dialog->DownloadResult(), 0);
        EXPECT_EQ(testsupport::HeldPicture(*dialog->ImagePage()),
                  CImageViewerPage::CannotShowPicture(QString::fromUtf8(entry.words)).convertToFormat(QImage::Format_BGR888));
    }
}

// The demo's attachment columns: the name column takes the list's width, and a name longer than
// that shows whole on hover.
TEST_F(AttachmentDialog, EveryTextOfTheDialogFitsItsControlWithLongNames)
{
    for (InvTypeInfo& type : theConfig.m_vecInvType)
        if (type.InvoiceTypeIndex == invoicekind::kAttachment)
            type.vecField = {DictField("annexType", "附件类型"), DictField("annexName", "附件名称")};
    // The attachment kind of the stored records names its file.
    InvTypeInfo kind;
    kind.InvoiceTypeIndex = invoicekind::kMotorVehicleSales;
    kind.vecField = {DictField("annexName", "附件名称")};
    theConfig.m_vecAnnexType = {kind};
    const std::vector<int> ids = attachments(2);
    const auto named = [](const char* name) {
        return [name](Invoice& a) {
            a.origFileName = name;
            a.val = standin::model::AttachmentFields(a, Invoice{});
        };
    };
    change(ids[0], named("合同扫描件.jpg"));
    change(ids[1], named("北京恒通二手车经纪有限公司车辆买卖合同及过户登记材料扫描件.pdf"));
    auto dialog = open(boundInvoice({}));
    const CListCtrlCl& list = *dialog->List();
    ASSERT_GE(list.GetItemCount(), 2);  // the user's own attachments come first
    // The columns fill the list at least, and take the room of the long name: the list scrolls
    // sideways to show it whole.
    EXPECT_GE(list.horizontalHeader()->length(), list.viewport()->width());
    const QFontMetrics metrics(list.Appearance().cellFont);
    for (int column = 1; column < list.GetColumnCount(); ++column)
        for (int row = 0; row < list.GetItemCount(); ++row)
            EXPECT_LE(metrics.horizontalAdvance(list.GetItemText(row, column)) + 1, list.GetColumnWidth(column))
                << list.GetItemText(row, column).toStdString();
    EXPECT_GT(list.horizontalScrollBar()->maximum(), 0) << "nothing to scroll to";

    const QStringList cut = testsupport::CutTexts(dialog.get());
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}

// Files of one name added together (a receipt's photo, its PDF and its OFD) read apart in the
// list the service gives back: each row named with its file's ending. All three read "good".
TEST_F(AttachmentDialog, FilesOfOneNameAddedTogetherReadApartByTheirEndings)
{
    // The attachment columns and the attachment kind's fields as the service defines them.
    for (InvTypeInfo& type : theConfig.m_vecInvType)
        if (type.InvoiceTypeIndex == invoicekind::kAttachment)
            type.vecField = {DictField("annexType", "附件类型"), DictField("annexName", "附件名称")};
    InvTypeInfo kind;
    kind.InvoiceTypeIndex = 3;
    kind.vecField = {DictField("annexName", "附件名称"), DictField("remarks", "备注")};
    theConfig.m_vecAnnexType = {kind};
    const QString folder = testsupport::FreshFolder(QStringLiteral("annex-one-name"));
    const QByteArray jpeg = QByteArray::fromStdString(testsupport::JpegBytes(300, 200));
    ASSERT_TRUE(testsupport::WriteWhole(folder + "/good.jpg", jpeg));
    ASSERT_TRUE(testsupport::WriteWhole(folder + "/good.pdf", QByteArray::fromStdString(LandscapePdf())));
    OfdAttachment(folder + "/good.ofd", jpeg);

    const auto dialog = openUnbound(2);
    pickers.queueOpen({folder + "/good.jpg", folder + "/good.ofd", folder + "/good.pdf"});
    dialog->OnBnClickedAddAnnex();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !dialog->PreviewPending(); }));
    const CListCtrlCl& list = *dialog->List();
    int nameColumn = -1;
    for (int column = 1; column < list.GetColumnCount(); ++column)
        if (list.GetColumnTitle(column) == QStringLiteral("附件名称")) nameColumn = column;
    ASSERT_GE(nameColumn, 1);
    QStringList names;
    for (int row = 0; row < list.GetItemCount(); ++row)
        names << list.GetItemText(row, nameColumn);
    names.sort();
    EXPECT_EQ(names.join(u',').toStdString(), "good.jpg,good.ofd,good.pdf");
}

TEST_F(AttachmentDialog, FitsTheScreenItOpensOn)
{
    // Laid out for 1000 x 620 pixels: on the suite's 800 pixel screen, and on a 1366 x 768
    // laptop screen scaled to 150 % (911 x 512 of the program's pixels), it keeps to the screen,
    // its buttons where a click reaches them.
    const InvoiceInfo invoice = record(add([](Invoice&) {}));
    const auto dialog = open(invoice);
    const QRect screen = dialog->screen()->availableGeometry();
    // The window itself; a title bar the desktop adds is the desktop's to place.
    EXPECT_TRUE(screen.contains(dialog->geometry())) << dialog->width() << "x" << dialog->height() << " on " << screen.width() << "x"
                                                     << screen.height();
    for (const QPushButton* button : dialog->findChildren<QPushButton*>())
        EXPECT_TRUE(dialog->rect().contains(button->geometry())) << button->text().toStdString();
}

// On both screens at 100, 150 and 200 % (through ctest): the dialog keeps to the work area, and
// each button's caption keeps at least half a character's room from the button's edges (at
// 200 % 添加附件 and 删除附件 touched them).
class DesktopScaleAttachmentDialog : public AttachmentDialog {};

TEST_F(DesktopScaleAttachmentDialog, KeepsToTheScreenWithRoomAroundEachCaption)
{
    const auto dialog = open(boundInvoice(attachments(1)));
    testsupport::ExpectDialogFitsTheScreen(*dialog, testsupport::SizedBy::Design);
    const auto buttons = dialog->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 4);
    for (QPushButton* button : buttons) {
        SCOPED_TRACE(button->text().toStdString());
        const QImage shown = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const qreal ratio = shown.devicePixelRatio();
        // The caption's ink in the middle rows, clear of the frame's side lines.
        const int frame = int(3 * ratio);
        int inkLeft = shown.width();
        int inkRight = -1;
        for (int y = shown.height() / 4; y < shown.height() * 3 / 4; ++y) {
            for (int x = frame; x < shown.width() - frame; ++x) {
                if (QColor(shown.pixel(x, y)).lightness() < 110) {
                    inkLeft = std::min(inkLeft, x);
                    inkRight = std::max(inkRight, x);
                }
            }
        }
        ASSERT_GE(inkRight, inkLeft) << "no caption drawn";
        const int room = int(button->fontMetrics().height() * ratio / 2);
        EXPECT_GE(inkLeft, room) << "of " << shown.width() << " device pixels";
        EXPECT_GE(shown.width() - 1 - inkRight, room) << "of " << shown.width() << " device pixels";
        EXPECT_TRUE(dialog->childAt(button->geometry().center()) == button);
    }
}
