// Stands in for the page helper process (talvorium-pdf-pages) in the tests of what the program
// takes from it: it speaks the helper's protocol (imaging/PdfPageRequests.h) and misbehaves as
// its name says, the word after its last '-' (the tests start it through links named
// talvorium-pdf-pages-<behaviour>, so it counts among the page helpers of the test process):
//   honest      answers every request rightly: opens, a 2 x 2 white picture at the dpi asked (a
//               picture file: a JPEG's frame of that size)
//   hang        reads the first request and never answers
//   stops       stops itself (SIGSTOP) at the first request, then answers honestly if continued
//   spew        writes 48 MB of warnings to its errors at each request, then answers honestly
//   huge        announces an answer of 1 GiB, then sends nothing more
//   outcome     answers a picture with an outcome the helper never sends
//   dpi         draws the picture at twice the dpi asked
//   longer      answers with bytes beyond the answer's fields
//   outofmemory ends at the first request as Poppler's allocator ends a process whose memory ran
//               out: "Out of memory" on its errors, then abort()
//   noise       answers a picture file with bytes that are no picture
//   drawspins   answers honestly, but draws a page for ever, busy (as a page of Poppler's that
//               draws for hours), until it is killed
//   spins       counts a checked document's pages honestly (one), but checks, draws or writes a
//               page for ever, busy, until it is killed: a page whose cost the drawing
//               allowance does not see, checked or drawn until the program's stop
// usage: talvorium-pdf-pages-<behaviour> <most bytes of address space> <the program's process id>

#include "app/HelperChannelIo.h"
#include "imaging/PdfPageRequests.h"

#include <QByteArray>
#include <QDataStream>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

using helperio::WriteAll;

bool ReadAll(char* out, qint64 size)
{
    return helperio::ReadAll(STDIN_FILENO, out, size);
}

bool Send(const QByteArray& message)
{
    return WriteAll(STDOUT_FILENO, message.constData(), message.size());
}

[[noreturn]] void WaitForever()
{
    for (;;)
        ::pause();
}

bool Answer(const std::string& behaviour, const QByteArray& body)
{
    QDataStream in(body);
    in.setVersion(pdfpages::kStreamVersion);
    quint8 kind = 0;
    qint32 cpuMs = 0;  // the request's CPU time, which the fake does not need
    in >> kind >> cpuMs;
    if (behaviour == "hang")
        WaitForever();
    if (behaviour == "outofmemory") {
        std::fputs("Out of memory\n", stderr);
        std::abort();
    }
    if (behaviour == "stops")
        ::raise(SIGSTOP);
    if (behaviour == "spew") {
        const std::string line = "Warning: a picture's chunk is not what it says it is, drawn all the same\n";
        for (qint64 written = 0; written < (qint64(48) << 20); written += qint64(line.size()))
            WriteAll(STDERR_FILENO, line.data(), qint64(line.size()));
    }
    if (behaviour == "huge") {
        const quint32 length = quint32(1) << 30;
        WriteAll(STDOUT_FILENO, reinterpret_cast<const char*>(&length), sizeof length);
        WaitForever();
    }
    const auto spin = [] {
        std::atomic<quint64> turns{0};
        for (;;)
            turns.fetch_add(1, std::memory_order_relaxed);
    };
    if (behaviour == "spins" && pdfpages::Request(kind) != pdfpages::Request::OpensWithPages) {
        QString path;
        qint32 page = 1;
        if (pdfpages::Request(kind) == pdfpages::Request::CheckPage)
            in >> path >> page;
        if (page != 0)
            spin();
    }
    const QByteArray beyond = behaviour == "longer" ? QByteArray(8, 'x') : QByteArray();
    const auto sendWithBeyond = [&](QByteArray message) {
        quint32 length = 0;
        std::memcpy(&length, message.constData(), sizeof length);
        length += quint32(beyond.size());
        std::memcpy(message.data(), &length, sizeof length);
        return Send(message + beyond);
    };
    switch (pdfpages::Request(kind)) {
    case pdfpages::Request::DrawPage: {
        if (behaviour == "drawspins")
            spin();
        QByteArray pdf;
        qint32 page = 0;
        double dpi = 0;
        in >> pdf >> page >> dpi;
        const quint8 outcome = behaviour == "outcome" ? 77 : 0;
        const qint32 drawnDpi = behaviour == "dpi" ? qint32(dpi) * 2 : qint32(dpi);
        const qint32 side = 2;
        const qint64 rowBytes = 8;  // two 24-bit pixels, padded to four bytes
        return sendWithBeyond(pdfpages::Message(outcome, qint32(1), side, side, drawnDpi, rowBytes))
            && Send(QByteArray(int(rowBytes * side), char(0xff)));
    }
    case pdfpages::Request::CheckPage: return sendWithBeyond(pdfpages::Message(qint32(1), true, quint8(0)));
    case pdfpages::Request::PageToImage: {
        // A picture file's bytes follow the answer, for the program to write: the start of a JPEG
        // of 2 x 2 colour pixels, or bytes that are no picture.
        static const char kJpegFrame[] = "\xFF\xD8\xFF\xC0\x00\x11\x08\x00\x02\x00\x02\x03\x01\x11\x00\x02\x11\x01\x03\x11\x01\xFF\xD9";
        const QByteArray picture = behaviour == "noise" ? QByteArray("not a picture, but bytes to keep")
                                                        : QByteArray(kJpegFrame, sizeof kJpegFrame - 1);
        return sendWithBeyond(pdfpages::Message(qint32(1), qint32(1), quint8(0), qint64(picture.size()))) && Send(picture);
    }
    case pdfpages::Request::OpensWithPages: return sendWithBeyond(pdfpages::Message(true));
    case pdfpages::Request::OfdOpens: return sendWithBeyond(pdfpages::Message(true, false));
    }
    return false;
}

}  // namespace

int main(int, char** argv)
{
    const std::string name = argv[0];
    const std::string behaviour = name.substr(name.rfind('-') + 1);
    for (;;) {
        quint32 length = 0;
        if (!ReadAll(reinterpret_cast<char*>(&length), sizeof length))
            return 0;
        QByteArray body(qsizetype(length), Qt::Uninitialized);
        if (!ReadAll(body.data(), length) || !Answer(behaviour, body))
            return 1;
    }
}
