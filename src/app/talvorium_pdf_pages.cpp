// The page helper process: draws and checks the pages of PDF files and checks OFD packages for
// the program (imaging/PdfPageChild.h), one request after another as they come on standard
// input, each answered on standard output (imaging/PdfPageRequests.h), until its input ends.
// The files are hostile input: whatever Poppler does with one (runs out of the address space
// this process limits itself to, draws for hours, faults) ends or stalls this process only; the
// program kills it at its deadline and refuses the page.
// usage: talvorium-pdf-pages <most bytes of address space, 0 for no limit> <the program's process id>

#include "app/HelperProcessStart.h"
#include "imaging/CRawImage.h"
#include "imaging/DocumentFileCheck.h"
#include "imaging/PdfPageDrawing.h"
#include "imaging/PdfPageRequests.h"

#include <QCoreApplication>
#include <QDataStream>

#include <GlobalParams.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using pdfpages::Request;

// Exit statuses besides helperstart's; the program refuses the page it asked for whatever the status.
constexpr int kFailedOnPage = 7;
constexpr int kBadRequest = 8;

bool ReadAll(int fd, char* out, qint64 size)
{
    qint64 read = 0;
    while (read < size) {
        const ssize_t got = ::read(fd, out + read, size_t(size - read));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        read += got;
    }
    return true;
}

bool WriteAll(int fd, const char* bytes, qint64 size)
{
    qint64 written = 0;
    while (written < size) {
        const ssize_t put = ::send(fd, bytes + written, size_t(size - written), MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        written += put;
    }
    return true;
}

class PageServer {
public:
    explicit PageServer(int channel) : m_channel(channel) {}

    // Answers requests until the input ends (true) or cannot be read or answered (false).
    bool Serve()
    {
        for (;;) {
            quint32 length = 0;
            if (!ReadAll(m_channel, reinterpret_cast<char*>(&length), sizeof length))
                return true;
            if (length > pdfpages::kMostMessageBytes)
                return false;
            QByteArray body(qsizetype(length), Qt::Uninitialized);
            if (!ReadAll(m_channel, body.data(), length))
                return false;
            if (!Answer(body))
                return false;
        }
    }

private:
    bool Send(const QByteArray& message) { return WriteAll(m_channel, message.constData(), message.size()); }

    bool Answer(const QByteArray& body)
    {
        QDataStream in(body);
        in.setVersion(pdfpages::kStreamVersion);
        quint8 kind = 0;
        in >> kind;
        switch (Request(kind)) {
        case Request::OpensWithPages: {
            QString path;
            in >> path;
            return in.status() == QDataStream::Ok && Send(pdfpages::Message(PdfPageDrawing::OpensWithPages(path)));
        }
        case Request::CheckPage: {
            QString path;
            qint32 page = 0;
            bool drawn = false;
            in >> path >> page >> drawn;
            if (in.status() != QDataStream::Ok)
                return false;
            // Page 0 opens the document anew, as it is now; later pages go on with it.
            if (page == 0 || !m_check || m_check->Path() != path)
                m_check = std::make_unique<PdfPageDrawing::DocumentCheck>(path);
            const qint32 count = m_check->PageCount();
            bool tooComplex = false;
            const bool whole = page >= 1 && m_check->PageWhole(page, tooComplex, drawn);
            return Send(pdfpages::Message(count, whole, tooComplex));
        }
        case Request::PageToImage: {
            QString pdf, image;
            qint32 page = 0;
            in >> pdf >> image >> page;
            if (in.status() != QDataStream::Ok)
                return false;
            int count = 0;
            CPdfPageRenderer::Outcome outcome = CPdfPageRenderer::Outcome::Failed;
            const int result = PdfPageDrawing::PdfPageToImage(pdf, image, count, page, {}, &outcome);
            return Send(pdfpages::Message(qint32(result), qint32(count), quint8(outcome)));
        }
        case Request::DrawPage: {
            QByteArray pdf;
            qint32 page = 0;
            double dpi = 0;
            in >> pdf >> page >> dpi;
            if (in.status() != QDataStream::Ok)
                return false;
            CRawImage picture;
            int count = 0;
            CPdfPageRenderer::Outcome outcome = PdfPageDrawing::RenderPage(pdf, page, dpi, picture, count);
            pdf.clear();
            if (outcome == CPdfPageRenderer::Outcome::Rendered
                && (picture.IsEmpty() || picture.GetBitCount() != 24 || picture.GetRowBytes() != CDib::PaddedRowBytes(picture.GetWidth(), 24)))
                outcome = CPdfPageRenderer::Outcome::Failed;
            if (outcome != CPdfPageRenderer::Outcome::Rendered)
                return Send(pdfpages::Message(quint8(outcome), qint32(count), qint32(0), qint32(0), qint32(0), qint64(0)));
            return Send(pdfpages::Message(quint8(outcome), qint32(count), qint32(picture.GetWidth()), qint32(picture.GetHeight()),
                                          qint32(picture.GetXDpi()), qint64(picture.GetRowBytes())))
                && WriteAll(m_channel, reinterpret_cast<const char*>(picture.GetBits()), picture.GetBufferBytes());
        }
        case Request::OfdOpens: {
            QString path;
            in >> path;
            return in.status() == QDataStream::Ok && Send(pdfpages::Message(DocumentFileCheck::OfdOpens(path)));
        }
        }
        return false;
    }

    int m_channel;
    std::unique_ptr<PdfPageDrawing::DocumentCheck> m_check;
};

}  // namespace

int main(int argc, char** argv)
{
    long long addressSpace = 0;
    long long parent = 0;
    if (argc != 3 || !helperstart::ParseCount(argv[1], addressSpace) || !helperstart::ParseCount(argv[2], parent))
        return helperstart::kBadArguments;
    if (const int failed = helperstart::Begin(parent, addressSpace))
        return failed;
    // The answers go to the program alone: whatever a library prints goes where errors go.
    const int channel = ::dup(STDOUT_FILENO);
    if (channel < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return helperstart::kBadArguments;
    QCoreApplication app(argc, argv);
    const GlobalParamsIniter popplerSettings([](ErrorCategory, Goffset, const char*) {});
    try {
        return PageServer(channel).Serve() ? 0 : kBadRequest;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "talvorium-pdf-pages: a page failed: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "talvorium-pdf-pages: a page failed\n");
    }
    return kFailedOnPage;
}
