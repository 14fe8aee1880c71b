#include "imaging/PdfPageChild.h"

#include "imaging/CRawImage.h"
#include "imaging/ImagingLog.h"
#include "imaging/PdfPageRequests.h"

#include <QDataStream>
#include <QFileInfo>

#include <atomic>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace {

using Outcome = CPdfPageRenderer::Outcome;

std::atomic<int> g_deadlineMs{PdfPageChild::kDeadlineMs};
std::atomic<qint64> g_addressSpaceBytes{PdfPageChild::kAddressSpaceBytes};

std::mutex g_helperPathMutex;
QString g_helperPath;  // empty: the program's own

platform::HelperProcess::Deadline DeadlineFromNow()
{
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(g_deadlineMs.load());
}

// Reads the answer's fields; false when the answer is not what the helper sends (too short, or
// more than the fields).
template <class... Fields>
bool ReadAnswer(const QByteArray& body, Fields&... fields)
{
    QDataStream in(body);
    in.setVersion(pdfpages::kStreamVersion);
    (in >> ... >> fields);
    return in.status() == QDataStream::Ok && in.atEnd();
}

// The outcome the helper sent as a byte; false for a byte that is none of them.
bool KnownOutcome(quint8 byte, Outcome& outcome)
{
    switch (Outcome(byte)) {
    case Outcome::Rendered:
    case Outcome::NoPage:
    case Outcome::Failed:
    case Outcome::TooComplex:
    case Outcome::Damaged:
        outcome = Outcome(byte);
        return true;
    }
    return false;
}

// Gives the request's turn in the helpers' memory budget back as the request ends, whatever its
// way out.
class TurnBack {
public:
    explicit TurnBack(platform::HelperMemoryBudget::Share& turn) : m_turn(turn) {}
    ~TurnBack() { m_turn.Release(); }
    TurnBack(const TurnBack&) = delete;
    TurnBack& operator=(const TurnBack&) = delete;

private:
    platform::HelperMemoryBudget::Share& m_turn;
};

}  // namespace

PdfPageChild::PdfPageChild() : m_helper([](const QString& line) { imaging::LogLine(QStringLiteral("PDF pages: ") + line); }) {}

PdfPageChild::~PdfPageChild() = default;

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
    {
        const std::lock_guard lock(g_helperPathMutex);
        if (!g_helperPath.isEmpty())
            return g_helperPath;
    }
    return platform::HelperProcess::PathOf(QStringLiteral("talvorium-pdf-pages"));
}

void PdfPageChild::SetHelperPath(const QString& path)
{
    const std::lock_guard lock(g_helperPathMutex);
    g_helperPath = path;
}

bool PdfPageChild::StartHelper()
{
    if (m_helper.Running())
        return true;
    QString error;
    const qint64 addressSpace = g_addressSpaceBytes.load();
    const QStringList arguments{QString::number(addressSpace), QString::number(qint64(::getpid()))};
    if (m_helper.Start(HelperPath(), arguments, error)) {
        m_helperBytes = addressSpace;
        return true;
    }
    imaging::LogLine(QStringLiteral("PDF pages: %1").arg(error));
    return false;
}

bool PdfPageChild::HelperLost()
{
    if (m_helper.Halted()) {
        m_helper.Kill();
        imaging::LogLine(QStringLiteral("PDF pages: a spare page helper was stopped from outside; killed"));
        return true;
    }
    return m_helper.EndedMeanwhile();
}

void PdfPageChild::Distrust(const QString& what)
{
    m_helper.Kill();
    imaging::LogLine(QStringLiteral("PDF pages: the page helper %1; killed").arg(what));
}

PdfPageChild::Answer PdfPageChild::Ask(const QByteArray& request, QByteArray& answer, const std::stop_token& stop,
                                       platform::HelperProcess::Deadline& deadline)
{
    using Io = platform::HelperProcess::Io;
    m_lastRefused = false;
    // The turn is as large as the helper that will work may grow: the running one's address
    // space, or the one a helper started now gets. No limit takes the whole budget.
    if (!m_turn.Held()) {
        const qint64 bytes = m_helper.Running() ? m_helperBytes : g_addressSpaceBytes.load();
        m_turn = platform::HelperMemoryBudget::Program().Take(bytes > 0 ? bytes : platform::HelperMemoryBudget::Program().Bytes(), stop);
        if (!m_turn.Held())
            return Answer::Stopped;
    }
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
        if (got == Io::Done && length > pdfpages::kMostAnswerBytes) {
            Distrust(QStringLiteral("announced an answer of %1 bytes").arg(length));
            return Answer::Failed;
        }
        if (got == Io::Done) {
            answer.resize(qsizetype(length));
            got = m_helper.Read(answer.data(), length, deadline, stop);
        }
        switch (got) {
        case Io::Done: return Answer::Got;
        case Io::Stopped: m_helper.Kill(); return Answer::Stopped;
        case Io::Halted: Distrust(QStringLiteral("was stopped from outside")); return Answer::Failed;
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
    const TurnBack turnBack(m_turn);
    QByteArray answer;
    platform::HelperProcess::Deadline deadline;
    if (Ask(pdfpages::Message(quint8(pdfpages::Request::OpensWithPages), pdfPath), answer, stop, deadline) != Answer::Got)
        return false;
    bool opens = false;
    if (!ReadAnswer(answer, opens)) {
        Distrust(QStringLiteral("answered what was not asked"));
        return false;
    }
    return opens;
}

bool PdfPageChild::PagePicturesWhole(const QString& pdfPath, bool* tooComplex, std::stop_token stop, bool drawn)
{
    if (tooComplex)
        *tooComplex = false;
    // Page by page, each with a deadline of its own: a document of many real pages is no page
    // that draws for long. Each page takes its own turn in the memory budget, so pictures wait
    // for a page, not for a whole document.
    qint32 count = 0;
    for (qint32 page = 0; page <= count; ++page) {
        const TurnBack turnBack(m_turn);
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
        if (!ReadAnswer(answer, pages, whole, overBudget) || pages < -1) {
            Distrust(QStringLiteral("answered what was not asked"));
            return false;
        }
        if (pages < 0)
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
    const TurnBack turnBack(m_turn);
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
    Outcome told = Outcome::Failed;
    if (!ReadAnswer(answer, result, count, drawn) || (result != 0 && result != 1) || count < 0 || !KnownOutcome(drawn, told)) {
        Distrust(QStringLiteral("answered what was not asked"));
        return 0;
    }
    outcome = told;
    if (result == 1)
        pageCount = count;
    return result == 1 ? 1 : 0;
}

Outcome PdfPageChild::RenderPage(const QByteArray& pdf, int page, double dpi, CRawImage& picture, int& pageCount, std::stop_token stop)
{
    // The turn lasts until the rows are read: the helper holds them until then.
    const TurnBack turnBack(m_turn);
    QByteArray answer;
    platform::HelperProcess::Deadline deadline;
    const Answer asked = Ask(pdfpages::Message(quint8(pdfpages::Request::DrawPage), pdf, qint32(page), dpi), answer, stop, deadline);
    if (asked != Answer::Got)
        return asked == Answer::Refused ? Outcome::TooComplex : Outcome::Failed;
    quint8 drawn = 0;
    qint32 count = 0, width = 0, height = 0, pictureDpi = 0;
    qint64 rowBytes = 0;
    Outcome outcome = Outcome::Failed;
    if (!ReadAnswer(answer, drawn, count, width, height, pictureDpi, rowBytes) || count < 0 || !KnownOutcome(drawn, outcome)) {
        Distrust(QStringLiteral("answered what was not asked"));
        return Outcome::Failed;
    }
    if (outcome != Outcome::Rendered) {
        if (outcome == Outcome::NoPage)
            pageCount = count;
        return outcome;
    }
    // The rows follow: a picture at the resolution asked, its sizes within what the renderer
    // draws, else no picture of the helper's.
    const bool sane = width > 0 && height > 0 && width <= CPdfPageRenderer::kMaxSide && height <= CPdfPageRenderer::kMaxSide
        && pictureDpi == int(dpi) && rowBytes == CDib::PaddedRowBytes(width, 24) && rowBytes * height <= CPdfPageRenderer::kMaxBitmapBytes;
    if (!sane) {
        Distrust(QStringLiteral("announced a picture that was not asked (%1 x %2 at %3 dpi)").arg(width).arg(height).arg(pictureDpi));
        return Outcome::Failed;
    }
    if (picture.Create(width, height, 24, pictureDpi) != 1) {
        m_helper.Kill();
        return Outcome::Failed;
    }
    using Io = platform::HelperProcess::Io;
    const Io rows = m_helper.Read(reinterpret_cast<char*>(picture.GetBits()), rowBytes * height, deadline, stop);
    if (rows != Io::Done) {
        picture.Free();
        m_helper.Kill();
        if (rows == Io::Stopped || rows == Io::Halted)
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
    const TurnBack turnBack(m_turn);
    QByteArray answer;
    platform::HelperProcess::Deadline deadline;
    if (Ask(pdfpages::Message(quint8(pdfpages::Request::OfdOpens), path), answer, stop, deadline) != Answer::Got)
        return false;
    bool opens = false;
    if (!ReadAnswer(answer, opens)) {
        Distrust(QStringLiteral("answered what was not asked"));
        return false;
    }
    return opens;
}
