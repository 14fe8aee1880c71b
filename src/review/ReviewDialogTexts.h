#pragma once
// The texts of the invoice review dialog, kept apart from its widgets: the invoice's detail text
// in its short and full form, and a warning message reshaped into three lines. Both keep the
// service's "\r\n" line breaks.

#include "foundation/InvoiceInfo.h"

#include <QString>
#include <QStringList>
#include <vector>

class QFontMetrics;

// Short form: billing date, amounts and cause, four lines apart, with no break at the end.
// Full form: the invoice type, those four, then every field of the record in its order, the
// goods and flight lists row by row.
QString ReviewDetailText(const InvoiceInfo& invoice, bool expanded, const std::vector<InvTypeInfo>& dictionary);

// The rows of a goods or flight list value ("&&" between rows), each with its keys named in
// Chinese, every row closed by a separator line.
QString ReviewListRowsText(const QString& value, bool flights);

// The captions of the text's lines ("发票号码" of "发票号码: 58620855"), each with its colon.
QStringList DetailCaptions(const QString& text);

// The text as a box lineWidth wide shows it with its captions whole: a line of "caption: value"
// wider than the box breaks after the caption's colon, so the value starts a line of its own
// (where it wraps as it must) and the caption is never split, nor a word of the value left
// alone under it. Lines that fit stay as they are.
QString CaptionsWholeText(const QString& text, const QFontMetrics& metrics, int lineWidth);

// A warning "<what>，<amount>元<punctuation><limit>元…" as three lines: the text before the first
// "，", then through the first "元" after it, then from the second character after that "元"
// through the next "元". A message missing the "，" or either "元" comes back unchanged.
QString ThreeLineWarning(const QString& message);
