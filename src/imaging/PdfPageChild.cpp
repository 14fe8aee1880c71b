#include "imaging/PdfPageChild.h"

#include "imaging/CRawImage.h"
#include "imaging/ImagingLog.h"
#include "imaging/PdfPageRequests.h"

#include <QDataStream>
#include <QFileInfo>

#include <atomic>
#include <cstring>
#include <unistd.h>

namespace {

using Outcome = CPdfPageRenderer::Outcome;

std::atomic<int> g_deadlineMs{PdfPageChild::kDeadlineMs};
std::atomic<qint64> g_addressSpaceBytes{PdfPageChild::kAddressSpaceBytes};

platform::HelperProcess::Deadline DeadlineFromNow()
{
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(g_deadlineMs.load());
}

// Reads the answer's fields; false when the answer is not what the helper sends.
template <class... Fields>
bool ReadAnswer(const QByteArray& body, Fields&... fields)
{
    QDataStream in(body);
    in.setVersion(pdfpages::kStreamVersion);
    (in >> ... >> fields);
    return in.status() == QDataStream::Ok;
}

}  // namespace

PdfPageChild::Bounds PdfPageChild::CurrentBounds()
{
    return {g_deadlineMs.load(), g_addressSpaceBytes.load()};
}

void PdfPageChild::SetBounds(const Bounds& bounds)
{
    g_deadlineMs.store(bounds.deadlineMs);
    g_addressSpaceBytes.store(bounds.addressSpaceBytes);
}

QString PdfPageChild::HelperPath()
{
    return platform::HelperProcess::PathOf(QStringLiteral("talvorium-pdf-pages"));
}

bool PdfPageChild::StartHelper()
{
    if (m_helper.Running())
        return true;
    QString error;
    const QStringList arguments{QString::number(g_addressSpaceBytes.load()), QString::number(qint64(::getpid()))};
    if (m_helper.Start(HelperPath(), arguments, error))
        return true;
    imaging::LogLine(QStringLiteral("PDF pages: %1").arg(error));
    return false;
}

PdfPageChild::Answer PdfPageChild::Ask(const QByteArray& request, QByteArray& answer, const std::stop_token& stop,
                                       platform::HelperProcess::Deadline& deadline)
{
    using Io = platform::HelperProcess::Io;
    m_lastRefused = false;
    deadline = DeadlineFromNow();
    // A helper started by a thread that has ended since was ended with it: one more start.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!StartHelper())
            return Answer::Unavailable;
        const Io sent = m_helper.Write(request, deadline, stop);
        if (sent == Io::Ended && attempt == 0) {
            m_helper.Kill();
            continue;
        }
        Io got = sent;
        quint32 length = 0;
        if (sent == Io::Done)
            got = m_helper.Read(reinterpret_cast<char*>(&length), sizeof length, deadline, stop);
        if (got == Io::Done && length > pdfpages::kMostMessageBytes)
            got = Io::Ended;
        if (got == Io::Done) {
            answer.resize(qsizetype(length));
            got = m_helper.Read(answer.data(), length, deadline, stop);
        }
        switch (got) {
        case Io::Done: return Answer::Got;
        case Io::Stopped: m_helper.Kill(); return Answer::Stopped;
        case Io::TimedOut:
        case Io::Ended: break;
        }
        const int status = m_helper.Kill();
        imaging::LogLine(got == Io::TimedOut ? QStringLiteral("PDF pages: a page took longer than %1 ms to draw; refused").arg(g_deadlineMs.load())
                                             : QStringLiteral("PDF pages: the page helper ended on a page (status %1); refused").arg(status));
        m_lastRefused = true;
        return Answer::Refused;
    }
    return Answer::Unavailable;
}

bool PdfPageChild::OpensWithPages(const QString& pdfPath, std::stop_token stop)
{
    QByteArray answer;
    platform::HelperProcess::Deadline deadline;
    if (Ask(pdfpages::Message(quint8(pdfpages::Request::OpensWithPages), pdfPath), answer, stop, deadline) != Answer::Got)
        return false;
    bool opens = false;
    return ReadAnswer(answer, opens) && opens;
}

bool PdfPageChild::PagePicturesWhole(const QString& pdfPath, bool* tooComplex, std::stop_token stop, bool drawn)
{
    if (tooComplex)
        *tooComplex = false;
    // Page by page, each with a deadline of its own: a document of many real pages is no page
    // that draws for long.
    qint32 count = 0;
    for (qint32 page = 0; page <= count; ++page) {
        QByteArray answer;
        platform::HelperProcess::Deadline deadline;
        const Answer asked = Ask(pdfpages::Message(quint8(pdfpages::Request::CheckPage), pdfPath, page, drawn), answer, stop, deadline);
        if (asked != Answer::Got) {
            if (tooComplex)
                *tooComplex = asked == Answer::Refused;
            return false;
        }
        qint32 pages = -1;
        bool whole = false, overBudget = false;
        if (!ReadAnswer(answer, pages, whole, overBudget) || pages < 0)
            return false;
        if (page == 0) {
            count = pages;
            continue;
        }
        if (!whole) {
            if (tooComplex)
                *tooComplex = overBudget;
            return false;
        }
    }
    return true;
}

int PdfPageChild::PdfPageToImage(const QString& pdfPath, const QString& imagePath, int& pageCount, int page, std::stop_token stop,
                                 Outcome* why)
{
    Outcome unused = Outcome::Rendered;
    Outcome& outcome = why ? *why : unused;
    outcome = Outcome::Failed;
    QByteArray answer;
    platform::HelperProcess::Deadline deadline;
    const Answer asked = Ask(pdfpages::Message(quint8(pdfpages::Request::PageToImage), pdfPath, imagePath, qint32(page)), answer, stop,
                             deadline);
    if (asked != Answer::Got) {
        if (asked == Answer::Refused)
            outcome = Outcome::TooComplex;
        return 0;
    }
    qint32 result = 0, count = 0;
    quint8 drawn = 0;
    if (!ReadAnswer(answer, result, count, drawn))
        return 0;
    outcome = Outcome(drawn);
    if (result == 1)
        pageCount = count;
    return result == 1 ? 1 : 0;
}

Outcome PdfPageChild::RenderPage(const QByteArray& pdf, int page, double dpi, CRawImage& picture, int& pageCount, std::stop_token stop)
{
    QByteArray answer;
    platform::HelperProcess::Deadline deadline;
    const Answer asked = Ask(pdfpages::Message(quint8(pdfpages::Request::DrawPage), pdf, qint32(page), dpi), answer, stop, deadline);
    if (asked != Answer::Got)
        return asked == Answer::Refused ? Outcome::TooComplex : Outcome::Failed;
    quint8 drawn = 0;
    qint32 count = 0, width = 0, height = 0, pictureDpi = 0;
    qint64 rowBytes = 0;
    if (!ReadAnswer(answer, drawn, count, width, height, pictureDpi, rowBytes))
        return Outcome::Failed;
    const Outcome outcome = Outcome(drawn);
    if (outcome != Outcome::Rendered) {
        if (outcome == Outcome::NoPage)
            pageCount = count;
        return outcome;
    }
    // The rows follow: sizes within what the renderer draws, else no picture of the helper's.
    const bool sane = width > 0 && height > 0 && width <= CPdfPageRenderer::kMaxSide && height <= CPdfPageRenderer::kMaxSide
        && rowBytes == CDib::PaddedRowBytes(width, 24) && rowBytes * height <= CPdfPageRenderer::kMaxBitmapBytes;
    if (!sane || picture.Create(width, height, 24, pictureDpi) != 1) {
        m_helper.Kill();
        return Outcome::Failed;
    }
    using Io = platform::HelperProcess::Io;
    const Io rows = m_helper.Read(reinterpret_cast<char*>(picture.GetBits()), rowBytes * height, deadline, stop);
    if (rows != Io::Done) {
        picture.Free();
        m_helper.Kill();
        if (rows == Io::Stopped)
            return Outcome::Failed;
        m_lastRefused = true;
        return Outcome::TooComplex;
    }
    picture.SetDpi(pictureDpi, pictureDpi);
    pageCount = count;
    return Outcome::Rendered;
}

bool PdfPageChild::OfdOpens(const QString& path, std::stop_token stop)
{
    QByteArray answer;
    platform::HelperProcess::Deadline deadline;
    if (Ask(pdfpages::Message(quint8(pdfpages::Request::OfdOpens), path), answer, stop, deadline) != Answer::Got)
        return false;
    bool opens = false;
    return ReadAnswer(answer, opens) && opens;
}
