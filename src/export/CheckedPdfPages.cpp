#include "export/CheckedPdfPages.h"

#include <QThread>
#include <QtGlobal>

#include <algorithm>
#include <exception>
#include <memory>

CheckedPdfPages::CheckedPdfPages(HaruDocument& pdf, Check check)
    : m_pdf(pdf), m_check(std::move(check))
{
    // The adding thread embeds; the other cores check. Two pages a checker keep each busy while
    // the next is handed over.
    const int checkers = std::max(1, QThread::idealThreadCount() - 1);
    m_checkers.setMaxThreadCount(checkers);
    m_mostWaiting = std::size_t(2 * checkers);
}

CheckedPdfPages::~CheckedPdfPages()
{
    // A destructor that throws ends the program; the page that threw has left the queue, so
    // each turn of the loop makes progress.
    while (!m_waiting.empty()) {
        try {
            Finish();
        } catch (const std::exception& e) {
            qWarning("PDF pages: a page's check or step failed: %s", e.what());
        } catch (...) {
            qWarning("PDF pages: a page's check or step failed");
        }
    }
}

void CheckedPdfPages::AddPicturePage(QByteArray pictureBytes, std::optional<PdfPageSize> size, Step refused)
{
    Waiting page{std::move(pictureBytes), size, {}, std::move(refused)};
    if (size) {
        auto check = std::make_shared<std::packaged_task<bool()>>(
            [check = m_check, bytes = page.bytes] { return check(bytes); });
        page.whole = check->get_future();
        m_checkers.start([check] { (*check)(); });
    }
    m_waiting.push_back(std::move(page));
    AddReady(false);
    while (m_waiting.size() > m_mostWaiting)
        AddReady(true);
}

void CheckedPdfPages::InTurn(Step step)
{
    m_waiting.push_back(Waiting{{}, std::nullopt, {}, std::move(step)});
    AddReady(false);
}

void CheckedPdfPages::Finish()
{
    while (!m_waiting.empty())
        AddReady(true);
}

void CheckedPdfPages::AddReady(bool wait)
{
    while (!m_waiting.empty()) {
        const Waiting& front = m_waiting.front();
        if (!wait && front.whole.valid() && front.whole.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return;
        AddFront();
        wait = false;
    }
}

void CheckedPdfPages::AddFront()
{
    Waiting page = std::move(m_waiting.front());
    m_waiting.pop_front();
    const bool added = page.whole.valid() && page.whole.get()
                       && m_pdf.AddPicturePage(page.bytes, *page.size, HaruDocument::JpegCheck::Done);
    if (!added && page.otherwise)
        page.otherwise();
}
