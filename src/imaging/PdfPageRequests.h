#pragma once
// What the program and its page helper process (talvorium-pdf-pages) say to each other through
// the helper's standard input and output. Each message is a 4-byte length (host order) and that
// many bytes written by QDataStream: the request's kind and its fields, or the answer's fields.
// The answer to DrawPage is followed by the picture's rows, rowBytes x height bytes, as CDib
// holds them (24-bit blue, green, red, rows padded to four bytes); the answer to PageToImage by
// the picture file's bytes, for the program to write. A request about a file brings the file
// open as a descriptor with its message's first byte (app/HelperDescriptors.h), none when the
// program could not open it; its path goes along only as the document's name: the helper opens
// no file.

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QtGlobal>

namespace pdfpages {

enum class Request : quint8 {
    OpensWithPages = 1,  // path (+ the file) -> bool
    CheckPage = 2,       // path (+ the file), page (0: open only), drawn too, CPU ms for the whole document
                         //   -> page count (-1: not opened), whole, outcome (CPdfPageRenderer::Outcome) when not
    PageToImage = 3,     // pdf path (+ the file), image path (its kind by its name), page
                         //   -> result, page count, outcome, the picture file's size; then its bytes
    DrawPage = 4,        // pdf bytes, page, dpi -> outcome, page count, width, height, dpi, rowBytes; then the rows
    OfdOpens = 5,        // path (+ the file) -> opens, refused for a picture too large
};

// A message larger than this is no message of the helper's: the largest is a request that
// carries a PDF's bytes.
inline constexpr quint32 kMostMessageBytes = quint32(1) << 30;
// An answer is a few numbers (the picture's rows follow it apart, as many as its width and height
// say): a length beyond this is no answer of the helper's, never memory to set aside for it.
inline constexpr quint32 kMostAnswerBytes = 256;
// A picture file sent for PageToImage is no larger than a file the helper could have written.
inline constexpr qint64 kMostPictureFileBytes = qint64(512) << 20;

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
