/*
 * Provides the pictures and attachment paths an export needs, as work files in the temporary work
 * folder. InvoicePicture chooses between the stored picture and a drawn invoice face; a stored one
 * is downloaded, turned from PDF into JPG if need be, and test-decoded before it is accepted. An
 * empty ExportWorkFile stands for both failure and stop, so callers that must tell them apart ask
 * Stopped or look at the failure text.
 */
#include "export/ExportFileFetcher.h"

#include "export/ExportTargetPath.h"

#include "foundation/AnswerFailureText.h"
#include "foundation/CCommonTool.h"
#include "imaging/CRawImage.h"
#include "imaging/DocumentFileCheck.h"
#include "imaging/CScanFileNamer.h"
#include "imaging/ImageFetcher.h"
#include "invoiceface/InvoiceImageMaker.h"
#include "platform/MessageBox.h"
#include "shell/CParvaneSysAgentDoc.h"
#include "webservice/CWebServiceClient.h"

#include <QFileInfo>

namespace {

constexpr int kPictureDpi = 300;

bool IsFile(const QString& path)
{
    // An empty file counts as none, so a download or drawing that left only a file name behind is
    // not taken for a result.
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

}  // namespace

ExportFileFetcher::ExportFileFetcher(CParvaneSysAgentDoc& document, std::stop_token stop)
    : m_document(document), m_folder(theCommonTool.GetTempWorkPath()), m_stop(std::move(stop))
{
}

bool ExportFileFetcher::HasStoredPicture(int collectionTypeCode)
{
    // For any other type InvoicePicture draws the face straight away, without trying a download.
    return collectionTypeCode == 1 || collectionTypeCode == 5 || collectionTypeCode == 6 || collectionTypeCode == 7;
}

bool ExportFileFetcher::IsPdfPath(const QString& serverPath)
{
    return ServerFileEnding(serverPath) == QLatin1String("pdf");
}

bool ExportFileFetcher::IsJpgPath(const QString& serverPath)
{
    return ServerFileEnding(serverPath) == QLatin1String("jpg");
}

QString ExportFileFetcher::FetchName(const QString& serverPath)
{
    return ImageFetcher::RequestedName(serverPath, ImageFetcher::NameRule::CutOfdPair);
}

QString ExportFileFetcher::NewWorkPath(const QString& extension) const
{
    return CScanFileNamer::NextPath(m_folder, extension);
}

ExportWorkFile ExportFileFetcher::Download(const QString& fetchName, bool unscramble) const
{
    if (fetchName.isEmpty())
        return {};
    // The extension follows the requested name, not the content: whatever does not end in pdf is
    // stored as .jpg.
    ExportWorkFile file(NewWorkPath(IsPdfPath(fetchName) ? QStringLiteral(".pdf") : QStringLiteral(".jpg")));
    if (theWebClient.DownloadImg(file.Path(), fetchName, unscramble, m_stop) != 0 || !IsFile(file.Path()))
        return {};
    return file;
}

QString PdfPageRefusalText(CPdfPageRenderer::Outcome why, const QString& otherwise)
{
    // In the words the capture, 关联附件 and the viewer's checks use.
    switch (why) {
    // These outcomes have a wording of their own; any other gets the text the caller passes in.
    case CPdfPageRenderer::Outcome::TooComplex:
    case CPdfPageRenderer::Outcome::TooLarge:
    case CPdfPageRenderer::Outcome::Failed: return DocumentFileCheck::RefusalText(DocumentFileCheck::DrawingVerdict(why), true);
    default: return otherwise;
    }
}

ExportWorkFile ExportFileFetcher::FetchPicture(const QString& fetchName, QString* failure) const
{
    // The job's helper, when none runs yet, starts while the PDF downloads: its start overlaps
    // the transfer instead of following it.
    if (IsPdfPath(fetchName) && !Stopped())
        m_pages.StartHelper();
    ExportWorkFile downloaded = Download(fetchName);
    // Asked before the failure text is set, so a download cut short by a stop is not reported as
    // failed.
    if (Stopped())
        return {};
    if (downloaded.IsEmpty() && failure)
        *failure = QStringLiteral("下载失败");
    if (downloaded.IsEmpty() || !IsPdfPath(fetchName))
        return downloaded;
    ExportWorkFile page(NewWorkPath(QStringLiteral(".jpg")));
    int pageCount = 0;
    // Starts as Failed so that a call which leaves it unset cannot pass the Rendered test below.
    CPdfPageRenderer::Outcome why = CPdfPageRenderer::Outcome::Failed;
    const bool drawn = m_pages.PdfPageToImage(downloaded.Path(), page.Path(), pageCount, 1, m_stop, &why) == 1
        && why == CPdfPageRenderer::Outcome::Rendered && IsFile(page.Path());
    if (!drawn) {
        if (failure && !Stopped())
            *failure = PdfPageRefusalText(why, QStringLiteral("PDF已损坏"));
        return {};
    }
    // Marks a picture drawn from a PDF; a JPG returned as downloaded does not carry the mark.
    page.SetDrawnPage();
    return page;
}

ExportWorkFile ExportFileFetcher::DrawFace(const InvoiceInfo& invoice) const
{
    if (Stopped())
        return {};
    ExportWorkFile face(NewWorkPath(QStringLiteral(".jpg")));
    if (MakeInvoiceImage(face.Path(), invoice, kPictureDpi).isEmpty())
        return {};
    return face;
}

ExportWorkFile ExportFileFetcher::ReadablePicture(const InvoiceInfo& invoice) const
{
    ExportWorkFile picture = FetchPicture(FetchName(invoice.imgPath));
    // Decoded as the viewer decodes it: a picture with rows the decoder would make up (a cut
    // JPEG) is no picture of the invoice.
    CRawImage decoded;
    if (!picture.IsEmpty() && decoded.Load(picture.Path()) == 0)
        return picture;
    // Also reached after a stop, when FetchPicture came back empty; DrawFace then returns empty at
    // once instead of drawing.
    return DrawFace(invoice);
}

ExportWorkFile ExportFileFetcher::InvoicePicture(const InvoiceInfo& invoice) const
{
    return HasStoredPicture(invoice.collectionTypeCode) ? ReadablePicture(invoice) : DrawFace(invoice);
}

std::vector<QString> ExportFileFetcher::AttachmentPaths(const InvoiceInfo& invoice, bool* refused) const
{
    std::vector<QString> paths;
    std::vector<QString> uploadedNames;
    QString message;
    const int code = theWebClient.SelAnnexReimb(invoice.annexid, paths, uploadedNames, message, 0);
    // Set on success too. It is the only way to tell a refused request from an invoice without
    // attachments, since both return an empty list.
    if (refused)
        *refused = code != 0;
    if (code == 0)
        return paths;
    platform::ShowMessage(AnswerFailureText(code, message), platform::MsgOk | platform::MsgIconError);
    return {};
}
