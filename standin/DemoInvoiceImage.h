#pragma once
// The pictures the demo service holds for its invoices: a plain drawn face with the invoice's
// key fields, as JPEG bytes. Text needs a QGuiApplication (fonts); without one only the frame
// and the rulings are drawn.

#include "standin/model/Invoices.h"

#include <string>

namespace standin {

// kindName: the invoice kind as the field dictionary names it (the picture's title).
std::string DemoInvoiceJpeg(const model::Invoice& invoice, const std::string& kindName);
// A small one-page PDF naming the invoice, for the demo's PDF originals.
std::string DemoInvoicePdf(const model::Invoice& invoice);

}  // namespace standin
