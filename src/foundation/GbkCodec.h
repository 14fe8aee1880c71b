#pragma once
// GBK (code page 936) bytes for the few places where the service or a file format needs them.

#include <QByteArray>
#include <QString>

namespace GbkCodec {

// GBK bytes of the text; characters GBK cannot hold become "?".
QByteArray FromUnicode(const QString& text);
// Text of GBK bytes; byte sequences that are not GBK become U+FFFD.
QString ToUnicode(const QByteArray& gbk);

}  // namespace GbkCodec
