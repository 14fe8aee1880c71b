#pragma once
// What the program and its page helper process (talvorium-pdf-pages) say to each other through
// the helper's standard input and output. Each message is a 4-byte length (host order) and that
// many bytes written by QDataStream: the request's kind and its fields, or the answer's fields.
// The answer to DrawPage is followed by the picture's rows, rowBytes x height bytes, as CDib
// holds them (24-bit blue, green, red, rows padded to four bytes).

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QtGlobal>

namespace pdfpages {

enum class Request : quint8 {
    OpensWithPages = 1,  // path -> bool
    CheckPage = 2,       // path, page (0: open only), drawn too, CPU ms for the whole document
                         //   -> page count (-1: not opened), whole, outcome (CPdfPageRenderer::Outcome) when not
    PageToImage = 3,     // pdf path, image path, page -> result, page count, outcome
    DrawPage = 4,        // pdf bytes, page, dpi -> outcome, page count, width, height, dpi, rowBytes; then the rows
    OfdOpens = 5,        // path -> opens, refused for a picture too large
};

// A message larger than this is no message of the helper's: the largest is a request that
// carries a PDF's bytes.
inline constexpr quint32 kMostMessageBytes = quint32(1) << 30;
// An answer is a few numbers (the picture's rows follow it apart, as many as its width and height
// say): a length beyond this is no answer of the helper's, never memory to set aside for it.
inline constexpr quint32 kMostAnswerBytes = 256;

// The exit status of a helper that spent the CPU time allowed for a request (or for its
// document): the page asked for more than any page may.
inline constexpr int kPastCpuBudget = 9;
// ... that ran out of the address space it is held to.
inline constexpr int kPastMemory = 10;
// ... that spent the CPU time allowed for the whole document being checked, or found from the
// pages checked so far that the pages left cannot fit what is left of it: the document has more
// pages than any check may take, whatever each page asks.
inline constexpr int kPastDocumentBudget = 11;

inline constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;

template <class... Fields>
QByteArray Message(const Fields&... fields)
{
    QByteArray body;
    {
        QDataStream out(&body, QIODevice::WriteOnly);
        out.setVersion(kStreamVersion);
        (out << ... << fields);
    }
    const quint32 length = quint32(body.size());
    return QByteArray(reinterpret_cast<const char*>(&length), sizeof length) + body;
}


}  // namespace pdfpages
