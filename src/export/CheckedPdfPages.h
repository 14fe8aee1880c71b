#pragma once
// The pages of one PDF document added in order while their JPEG pictures are checked on other
// cores: each picture is checked once, as soon as it is handed over, and embedded once its check
// and every page before it are done. The document is touched on the adding thread only. At most
// a few pages wait at a time, so the pictures held besides the document stay few.

#include "export/HaruDocument.h"
#include "export/PdfPageSize.h"

#include <QByteArray>
#include <QThreadPool>

#include <deque>
#include <functional>
#include <future>
#include <optional>

class CheckedPdfPages
{
public:
    using Step = std::function<void()>;

    using Check = std::function<bool(const QByteArray& pictureBytes)>;

    // check: whether a picture is whole, run on the other cores.
    explicit CheckedPdfPages(HaruDocument& pdf, Check check = HaruDocument::IsWholeJpeg);
    // Finish(), where a check or a step that throws is logged and the pages after it still
    // added: nothing is thrown out of it.
    ~CheckedPdfPages();
    Q_DISABLE_COPY(CheckedPdfPages)

    // The picture's page in its turn, as HaruDocument::AddPicturePage makes it; where it makes
    // none (no size, a damaged or unreadable picture, the document full), refused is run in the
    // page's turn instead.
    void AddPicturePage(QByteArray pictureBytes, std::optional<PdfPageSize> size, Step refused);
    // Runs step in its turn: after every page handed over before it (a placeholder page, a
    // failure to report in the order of the pages).
    void InTurn(Step step);
    // Adds every page still waiting; the document is then complete.
    void Finish();

private:
    struct Waiting {
        QByteArray bytes;
        std::optional<PdfPageSize> size;
        std::future<bool> whole;  // the picture's check; not valid for a plain step
        Step otherwise;           // the refusal, or the plain step
    };

    // Adds the waiting pages at the front whose checks are done; with wait, also the first one.
    void AddReady(bool wait);
    void AddFront();

    HaruDocument& m_pdf;
    Check m_check;
    QThreadPool m_checkers;
    std::deque<Waiting> m_waiting;
    std::size_t m_mostWaiting;
};
