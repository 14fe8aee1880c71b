// Arbitrary bytes through the quick XML reader and QXmlStreamReader: whenever the quick reader
// reads a document to its end, the full reader must take it too and give the same tokens; and the
// quick reader handed the bytes a few at a time reads it alike.
#include "support/XmlTokenTrail.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray document(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QStringList plain;
    if (!testsupport::PlainTrail(document, plain))
        return 0;
    QStringList full;
    if (!testsupport::QtTrail(document, full) || full != plain) {
        std::fprintf(stderr, "quick:\n%s\nfull:\n%s\n", qPrintable(plain.join(u'\n')), qPrintable(full.join(u'\n')));
        std::abort();
    }
    // Pieces of 1 to 7 bytes, by the document's first byte.
    QStringList pieces;
    if (!testsupport::PlainTrail(document, pieces, size > 0 ? 1 + data[0] % 7 : 1) || pieces != plain) {
        std::fprintf(stderr, "whole:\n%s\nin pieces:\n%s\n", qPrintable(plain.join(u'\n')), qPrintable(pieces.join(u'\n')));
        std::abort();
    }
    return 0;
}
