#include "imaging/PdfPageChild.h"

#include "foundation/OutputFile.h"

#include "imaging/CRawImage.h"
#include "imaging/ImagingLog.h"
#include "imaging/PageHelperReads.h"
#include "imaging/PdfPageRequests.h"
#include "platform/ReadOnlyFile.h"

#include <QDataStream>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <limits>
#include <mutex>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Outcome = CPdfPageRenderer::Outcome;

std::atomic<int> g_deadlineMs{PdfPageChild::kDeadlineMs};
std::atomic<qint64> g_addressSpaceBytes{PdfPageChild::kAddressSpaceBytes};
std::atomic<int> g_checkPageCpuMs{PdfPageChild::kCheckPageCpuMs};
std::atomic<int> g_checkDocumentCpuMs{PdfPageChild::kCheckDocumentCpuMs};
std::atomic<int> g_drawPageCpuMs{PdfPageChild::kDrawPageCpuMs};
std::atomic<int> g_helperLifeCpuMs{PdfPageChild::kHelperLifeCpuMs};

std::mutex g_helperPathMutex;
QString g_helperPath;  // empty: the program's own

// The backstop of a request allowed cpuMs of CPU time.
platform::HelperProcess::Deadline DeadlineFromNow(int cpuMs)
{
    const qint64 ms = std::max<qint64>(g_deadlineMs.load(), qint64(cpuMs) * PdfPageChild::kBackstopPerCpu);
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
}

// The CPU time a helper may use for a request allowed cpuMs before the program ends it from
// outside. The helper ends itself at cpuMs (its own timer), and a check may take as much again to
// measure the empty pages after its page (DocumentCheckForecast); the second is the time between
// two looks of a wait and the answer's writing. Only a helper that a file took over, which no
// longer heeds its own timer, meets this limit.
qint64 OutsideCpuMs(int cpuMs)
{
    return 2 * qint64(cpuMs) + 1000;
}

// The CPU time of drawing a page, whatever the resolution asked: every road draws at up to
// CPdfPageRenderer::kDpi (a scan at its own pixels, never finer), so one budget holds for all.
int DrawCpuMs()
{
    return g_drawPageCpuMs.load();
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

// Whether a helper's wait status tells that it passed the CPU time it was given.
bool PastItsBounds(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status) == pdfpages::kPastCpuBudget;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU;
}

// Whether it ran out of the address space it is held to: its own end says so, or Poppler's
// allocator, which aborts the process when an allocation fails, said so last (goo/gmem.h).
bool PastItsMemory(int status, const QByteArray& lastErrors)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status) == pdfpages::kPastMemory;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT
        && (lastErrors.endsWith("Out of memory\n") || lastErrors.endsWith("Bogus memory allocation size\n"));
}

// Whether it passed, or foresaw it would pass, the CPU time of the whole document it checked.
bool PastItsDocumentBudget(int status)
{
    return WIFEXITED(status) && WEXITSTATUS(status) == pdfpages::kPastDocumentBudget;
}

// Whether picture file bytes sent for a picture named path are what the helper makes for it: for
// a JPEG name, JPEG data whose frame, the first one before any scan, is of 8-bit grey or colour
// and of a size the helper draws at most. A helper that a file took over sends what it likes; the
// program decodes the picture later, and random bytes, or a frame that claims a picture no page
// could be, are never taken for it.
bool APictureFile(const QByteArray& bytes, const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != u"jpg" && suffix != u"jpeg")
        return true;
    const auto byte = [&](qsizetype at) { return int(uchar(bytes[at])); };
    const auto word = [&](qsizetype at) { return byte(at) << 8 | byte(at + 1); };
    if (bytes.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8)
        return false;
    for (qsizetype at = 2; at + 4 <= bytes.size();) {
        if (byte(at) != 0xFF)
            return false;
        const int marker = byte(at + 1);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        const int length = word(at + 2);
        if (length < 2 || at + 2 + length > bytes.size() || marker == 0xDA || marker == 0xD9)
            return false;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 8)
                return false;
            const qint64 height = word(at + 5), width = word(at + 7), components = byte(at + 9);
            return byte(at + 4) == 8 && height > 0 && width > 0 && (components == 1 || components == 3)
                && width <= CPdfPageRenderer::kMaxSide && height <= CPdfPageRenderer::kMaxSide
                && width * height * components <= CPdfPageRenderer::kMaxBitmapBytes;
        }
        at += 2 + length;
    }
    return false;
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
    case Outcome::TooLarge:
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
    return {g_deadlineMs.load(),       g_addressSpaceBytes.load(), g_checkPageCpuMs.load(), g_checkDocumentCpuMs.load(),
            g_drawPageCpuMs.load(), g_helperLifeCpuMs.load()};
}

void PdfPageChild::SetBounds(const Bounds& bounds)
{
    g_deadlineMs.store(bounds.deadlineMs);
    g_addressSpaceBytes.store(bounds.addressSpaceBytes);
    g_checkPageCpuMs.store(bounds.checkPageCpuMs);
    g_checkDocumentCpuMs.store(bounds.checkDocumentCpuMs);
    g_drawPageCpuMs.store(bounds.drawPageCpuMs);
    g_helperLifeCpuMs.store(bounds.helperLifeCpuMs);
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
    return StartHelperFor(0);
}

bool PdfPageChild::StartHelperFor(qint64 lifeMs)
{
    if (m_helper.Running())
        return true;
    QString error;
    const qint64 addressSpace = g_addressSpaceBytes.load();
    // The kernel's limit is in whole seconds.
    const qint64 lifeSeconds = (std::max<qint64>(g_helperLifeCpuMs.load(), lifeMs + kLifeMarginMs) + 999) / 1000;
    QList<QByteArray> arguments{QByteArray::number(addressSpace), QByteArray::number(lifeSeconds), QByteArray::number(qint64(::getpid()))};
    arguments += PageHelperReads::Places();
    if (m_helper.Start(HelperPath(), arguments, error)) {
        m_helperBytes = addressSpace;
        m_helperLifeMs = lifeSeconds * 1000;
        return true;
    }
    imaging::LogLine(QStringLiteral("PDF pages: %1").arg(error));
    return false;
}

void PdfPageChild::RetireUnlessLifeLeftFor(qint64 lifeMs)
{
    if (lifeMs <= 0 || !m_helper.Running())
        return;
    const qint64 used = m_helper.CpuMsUsed();
    if (used >= 0 && used + lifeMs + kLifeMarginMs <= m_helperLifeMs)
        return;
    m_helper.Kill();
    imaging::LogLine(QStringLiteral("PDF pages: a page helper retired after %1 ms of the %2 ms of CPU time of its life").arg(used).arg(m_helperLifeMs));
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
    m_last = Answer::Lost;
    imaging::LogLine(QStringLiteral("PDF pages: the page helper %1; killed").arg(what));
}

template <class... Fields>
PdfPageChild::Answer PdfPageChild::Ask(quint8 kind, int cpuMs, qint64 lifeMs, QByteArray& answer, const std::stop_token& stop,
                                       platform::HelperProcess::Deadline& deadline, int document, const Fields&... fields)
{
    return Send(pdfpages::Message(kind, qint32(cpuMs), fields...), cpuMs, lifeMs, answer, stop, deadline, document);
}

Outcome PdfPageChild::RefusalOutcome(Answer asked)
{
    switch (asked) {
    case Answer::Refused:
    case Answer::RefusedDocument: return Outcome::TooComplex;
    case Answer::RefusedMemory: return Outcome::TooLarge;
    default: return Outcome::Failed;
    }
}

PdfPageChild::Answer PdfPageChild::Ended(bool timedOut, int cpuMs)
{
    const int status = m_helper.Kill();
    if (timedOut) {
        imaging::LogLine(QStringLiteral("PDF pages: the page helper did not answer within its backstop; the page was not drawn"));
        return Answer::Lost;
    }
    if (PastItsBounds(status) || m_helper.PastCpuLimit()) {
        imaging::LogLine(QStringLiteral("PDF pages: a page asked for more than %1 ms of CPU time; refused").arg(cpuMs));
        return Answer::Refused;
    }
    if (PastItsMemory(status, m_helper.LastErrors())) {
        imaging::LogLine(QStringLiteral("PDF pages: a page asked for more than the helper's memory; refused"));
        return Answer::RefusedMemory;
    }
    if (PastItsDocumentBudget(status)) {
        imaging::LogLine(QStringLiteral("PDF pages: a document's pages take more than the CPU time of a whole document; refused"));
        return Answer::RefusedDocument;
    }
    const QString unsealed = platform::HelperProcess::SealFailure(status);
    imaging::LogLine(QStringLiteral("PDF pages: the page helper ended on a page (status %1%2); the page was not drawn")
                         .arg(status)
                         .arg(unsealed.isEmpty() ? QString() : QStringLiteral(": ") + unsealed));
    return Answer::Lost;
}

PdfPageChild::Answer PdfPageChild::Send(const QByteArray& request, int cpuMs, qint64 lifeMs, QByteArray& answer, const std::stop_token& stop,
                                        platform::HelperProcess::Deadline& deadline, int document)
{
    using Io = platform::HelperProcess::Io;
    m_last = Answer::Got;
    // The turn is as large as the helper that will work may grow: the running one's address
    // space, or the one a helper started now gets. No limit takes the whole budget. The backstop
    // runs from the turn on.
    if (!m_turn.Held()) {
        const qint64 bytes = m_helper.Running() ? m_helperBytes : g_addressSpaceBytes.load();
        m_turn = platform::HelperMemoryBudget::Program().Take(bytes > 0 ? bytes : platform::HelperMemoryBudget::Program().Bytes(), stop);
        if (!m_turn.Held())
            return m_last = Answer::Stopped;
    }
    deadline = DeadlineFromNow(cpuMs);
    // A helper started by a thread that has ended since was ended with it: one more start.
    for (int attempt = 0; attempt < 2; ++attempt) {
        RetireUnlessLifeLeftFor(lifeMs);
        if (!StartHelperFor(lifeMs))
            return m_last = Answer::Unavailable;
        m_helper.LimitCpuFromNow(OutsideCpuMs(cpuMs));
        const Io sent = m_helper.Write(request, deadline, stop, document >= 0 ? QList<int>{document} : QList<int>{});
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
            return m_last = Answer::Lost;
        }
        if (got == Io::Done) {
            answer.resize(qsizetype(length));
            got = m_helper.Read(answer.data(), length, deadline, stop);
        }
        switch (got) {
        case Io::Done: return m_last = Answer::Got;
        case Io::Stopped: m_helper.Kill(); return m_last = Answer::Stopped;
        case Io::Halted: Distrust(QStringLiteral("was stopped from outside")); return m_last = Answer::Lost;
        case Io::TimedOut:
        case Io::Ended: break;
        }
        return m_last = Ended(got == Io::TimedOut, cpuMs);
    }
    return m_last = Answer::Unavailable;
}

bool PdfPageChild::OpensWithPages(const QString& pdfPath, std::stop_token stop)
{
    const TurnBack turnBack(m_turn);
    QByteArray answer;
    platform::HelperProcess::Deadline deadline;
    const int cpuMs = g_checkPageCpuMs.load();
    const platform::ReadOnlyFile document(pdfPath);
    if (Ask(quint8(pdfpages::Request::OpensWithPages), cpuMs, cpuMs, answer, stop, deadline, document.Descriptor(), pdfPath) != Answer::Got)
        return false;
    bool opens = false;
    if (!ReadAnswer(answer, opens)) {
        Distrust(QStringLiteral("answered what was not asked"));
        return false;
    }
    return opens;
}

bool PdfPageChild::PagePicturesWhole(const QString& pdfPath, Outcome* why, std::stop_token stop, bool drawn,
                                     const PageProgress& progress)
{
    Outcome unused = Outcome::Rendered;
    Outcome& outcome = why ? *why : unused;
    outcome = Outcome::NoPage;
    // Page by page, each within its own CPU time and all within the document's, which the
    // helper keeps from the document's opening (page 0) on. Each page takes its own turn in the
    // memory budget, so pictures wait for a page, not for a whole document.
    const qint32 documentCpuMs = g_checkDocumentCpuMs.load();
    // Opened once: every page is judged on the same bytes, whatever happens to the path meanwhile.
    const platform::ReadOnlyFile document(pdfPath);
    qint32 count = 0;
    for (qint32 page = 0; page <= count; ++page) {
        const TurnBack turnBack(m_turn);
        QByteArray answer;
        platform::HelperProcess::Deadline deadline;
        // The document's first request asks for a helper whose life takes the whole document: a
        // helper retired between its pages would begin the document's time anew.
        const Answer asked = Ask(quint8(pdfpages::Request::CheckPage), g_checkPageCpuMs.load(), page == 0 ? documentCpuMs : 0, answer,
                                 stop, deadline, document.Descriptor(), pdfPath, page, drawn, documentCpuMs);
        if (asked != Answer::Got) {
            outcome = RefusalOutcome(asked);
            return false;
        }
        qint32 pages = -1;
        bool whole = false;
        quint8 said = 0;
        Outcome told = Outcome::Failed;
        if (!ReadAnswer(answer, pages, whole, said) || pages < -1 || (!whole && page > 0 && !KnownOutcome(said, told))) {
            Distrust(QStringLiteral("answered what was not asked"));
            outcome = Outcome::Failed;
            return false;
        }
        if (pages < 0)
            return false;
        if (page == 0) {
            count = pages;
            if (progress)
                progress(0, count);
            continue;
        }
        if (!whole) {
            outcome = told;
            return false;
        }
        if (progress)
            progress(page, count);
    }
    outcome = Outcome::Rendered;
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
    const int cpuMs = DrawCpuMs();
    const platform::ReadOnlyFile document(pdfPath);
    const Answer asked = Ask(quint8(pdfpages::Request::PageToImage), cpuMs, cpuMs, answer, stop, deadline, document.Descriptor(), pdfPath,
                             imagePath, qint32(page));
    if (asked != Answer::Got) {
        outcome = RefusalOutcome(asked);
        return 0;
    }
    qint32 result = 0, count = 0;
    quint8 drawn = 0;
    qint64 pictureBytes = 0;
    Outcome told = Outcome::Failed;
    if (!ReadAnswer(answer, result, count, drawn, pictureBytes) || (result != 0 && result != 1) || count < 0 || !KnownOutcome(drawn, told)
        || pictureBytes < 0 || pictureBytes > pdfpages::kMostPictureFileBytes || (pictureBytes > 0 && (result != 1 || told != Outcome::Rendered))) {
        Distrust(QStringLiteral("answered what was not asked"));
        return 0;
    }
    // The helper writes no file: the picture's bytes follow its answer, and are written here.
    if (pictureBytes > 0) {
        QByteArray picture(qsizetype(pictureBytes), Qt::Uninitialized);
        using Io = platform::HelperProcess::Io;
        const Io read = m_helper.Read(picture.data(), pictureBytes, deadline, stop);
        if (read != Io::Done) {
            if (read == Io::Halted)
                Distrust(QStringLiteral("was stopped from outside"));
            else
                m_last = Ended(read == Io::TimedOut, cpuMs);
            if (m_last == Answer::Refused)
                outcome = Outcome::TooComplex;
            m_helper.Kill();
            return 0;
        }
        if (!APictureFile(picture, imagePath)) {
            Distrust(QStringLiteral("sent a picture file that is none"));
            return 0;
        }
        OutputFile file(imagePath);
        if (!file.open() || file.write(picture) != picture.size() || !file.commit()) {
            outcome = Outcome::Failed;
            return 0;
        }
    } else if (result == 1 && told == Outcome::Rendered && count > 0) {
        Distrust(QStringLiteral("drew a page without its picture"));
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
    // No road draws finer than the viewer: one budget for every road holds only at its resolution.
    dpi = std::min(dpi, CPdfPageRenderer::kDpi);
    QByteArray answer;
    platform::HelperProcess::Deadline deadline;
    const int cpuMs = DrawCpuMs();
    const Answer asked = Ask(quint8(pdfpages::Request::DrawPage), cpuMs, cpuMs, answer, stop, deadline, -1, pdf, qint32(page), dpi);
    if (asked != Answer::Got)
        return RefusalOutcome(asked);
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
    // The rows follow: a picture at the resolution asked, or a scan's at its own coarser one (as
    // CPdfPageRenderer::PageRaster draws it), its sizes within what the renderer draws, else no
    // picture of the helper's.
    const bool sane = width > 0 && height > 0 && width <= CPdfPageRenderer::kMaxSide && height <= CPdfPageRenderer::kMaxSide
        && pictureDpi >= std::min(CPdfPageRenderer::kLeastScanDpi, int(dpi)) && pictureDpi <= int(dpi) && rowBytes == CDib::PaddedRowBytes(width, 24) && rowBytes * height <= CPdfPageRenderer::kMaxBitmapBytes;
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
        if (rows == Io::Stopped) {
            m_helper.Kill();
            return Outcome::Failed;
        }
        if (rows == Io::Halted) {
            Distrust(QStringLiteral("was stopped from outside"));
            return Outcome::Failed;
        }
        m_last = Ended(rows == Io::TimedOut, cpuMs);
        return RefusalOutcome(m_last);
    }
    picture.SetDpi(pictureDpi, pictureDpi);
    pageCount = count;
    return Outcome::Rendered;
}

bool PdfPageChild::OfdOpens(const QString& path, std::stop_token stop, bool* tooLarge)
{
    const TurnBack turnBack(m_turn);
    if (tooLarge)
        *tooLarge = false;
    QByteArray answer;
    platform::HelperProcess::Deadline deadline;
    const int cpuMs = g_checkDocumentCpuMs.load();
    const platform::ReadOnlyFile document(path);
    if (Ask(quint8(pdfpages::Request::OfdOpens), cpuMs, cpuMs, answer, stop, deadline, document.Descriptor(), path) != Answer::Got)
        return false;
    bool opens = false, large = false;
    if (!ReadAnswer(answer, opens, large)) {
        Distrust(QStringLiteral("answered what was not asked"));
        return false;
    }
    if (tooLarge)
        *tooLarge = !opens && large;
    return opens;
}
