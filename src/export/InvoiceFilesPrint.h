#pragma once
// Printing of one invoice's files from a dialog that shows it: the user ticks the files in
// "选择应用项" and chooses the printer ("请安装PDF相应软件驱动!" when none is installed); then
// each ticked file gets a page of its own in the document "Invoice": the invoice picture at the
// paper size of its kind in the middle (its face drawn from the fields when the service keeps
// no picture of it or the picture cannot be had), the voucher over the printable area, each
// attachment at its physical size, shrunk to fit. The pictures are fetched into files of their
// own without freezing the window (disabled meanwhile); a voucher or attachment that cannot be
// had keeps its page, left blank, and is listed in one box after the job ("%1 项未能打印:").

#include "foundation/InvoiceInfo.h"

#include <functional>
#include <memory>

class CRawImage;
class QPainter;
class QRect;
class QWidget;

class InvoiceFilesPrint {
public:
    // Draws the dialog's print image into the box of the page being printed.
    using DrawPrintImage = std::function<void(QPainter& painter, const QRect& box)>;

    // printImage is the dialog's picture of the page being printed: set for each page while it
    // is drawn, empty again after it. Attachments are printed only with withAttachments and an
    // invoice that has attachment ids.
    static void Run(QWidget* window, const InvoiceInfo& invoice, bool withAttachments,
                    std::unique_ptr<CRawImage>& printImage, const DrawPrintImage& drawPrintImage);
};
