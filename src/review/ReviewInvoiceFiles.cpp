/*
 * Carries out the file commands of the invoice dialog by handing the invoice to the save-as and
 * print runs, and draws the pictured invoice into image files. SetPictureRows fills the pictured
 * record and its rows, from which the record is then drawn; the print image is a separate member
 * that the print run is given.
 */
#include "review/ReviewInvoiceFiles.h"

#include "export/InvoiceFilesPrint.h"
#include "export/InvoiceFilesSaveAs.h"
#include "export/PrintComposer.h"
#include "imaging/CRawImage.h"
#include "invoiceface/FindGoodsText.h"
#include "invoiceface/InvoiceImageMaker.h"
#include "review/CDlgExpenseManageInvoiceReject.h"
#include "uikit/DetailDialogOperations.h"

#include <QPainter>

ReviewInvoiceFiles::ReviewInvoiceFiles(QWidget* dialog) : m_dialog(dialog) {}

ReviewInvoiceFiles::~ReviewInvoiceFiles() = default;

void ReviewInvoiceFiles::OnSaveAs(const InvoiceInfo& invoice, int reviewMode)
{
    InvoiceFilesSaveAs::AttachmentLister lister;
    // In other review modes the lister stays an empty function, so the run has no source of
    // attachments.
    if (reviewMode == CDlgExpenseManageInvoiceReject::kBrowseReview) lister = &InvoiceFilesSaveAs::ReimbursementAttachments;
    InvoiceFilesSaveAs::Run(m_dialog, invoice, lister);
}

void ReviewInvoiceFiles::OnPrint(const InvoiceInfo& invoice, int reviewMode)
{
    InvoiceFilesPrint::Run(m_dialog, invoice, reviewMode == CDlgExpenseManageInvoiceReject::kBrowseReview, m_pPrintImage,
                           [this](QPainter& painter, const QRect& box) { DrawPrintImage(painter, box, 0); });
}

QString ReviewInvoiceFiles::DrawInvoicePicture(const QString& path, InvoiceInfo record)
{
    // Must come first, since the image is made from the stored record and not from the parameter.
    SetPictureRows(std::move(record));
    return MakeInvoiceImage(path, m_pictureInvoice, 300);
}

void ReviewInvoiceFiles::SetPictureRows(InvoiceInfo record)
{
    m_pictureInvoice = std::move(record);
    // Reads the member because the parameter has just been moved from.
    m_pictureRows = ParseGoodsRows(FindGoodsText(m_pictureInvoice, GoodsTextRule::FirstListField), QString());
}

bool ReviewInvoiceFiles::SaveInvoiceImage(QString path, int format, int quality, int width, int height)
{
    return !MakeInvoiceImage(path, m_pictureInvoice, ImgSizeInfo{format, quality, width, height, 300}).isEmpty();
}

void ReviewInvoiceFiles::DrawPrintImage(QPainter& painter, const QRect& box, int /*angle*/)
{
    if (m_pPrintImage) PrintComposer::DrawPicture(painter, *m_pPrintImage, box);
}

int ReviewInvoiceFiles::GetEncoderClsid(const QString& mimeType, QByteArray* format)
{
    return DetailDialogOperations::GetEncoderClsid(mimeType, format);
}
