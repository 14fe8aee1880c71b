#pragma once
// The pictures the demo service holds for its invoices: a plain drawn face with the invoice's
// key fields, as JPEG bytes. Text needs a QGuiApplication (fonts); without one only the frame
// and the rulings are drawn.

#include "standin/model/Invoices.h"

#include <string>

namespace standin {

// kindName: the invoice kind as the field dictionary names it (the picture's title).
std::string DemoInvoiceJpeg(const model::Invoice& invoice, const std::string& kindName);
// A small PDF naming the invoice, for the demo's PDF originals: its face on the first page, a
// list of goods on the second.
std::string DemoInvoicePdf(const model::Invoice& invoice);
// A one-page PDF of the tax office's verification of the invoice.
std::string DemoVoucherPdf(const model::Invoice& invoice);
// An attachment's file in the kind its stored name ends in: a PDF, a PNG or JPEG picture, or
// the bytes of an OFD document.
std::string DemoAttachmentFile(const model::Invoice& attachment, const std::string& picture);

}  // namespace standin
