#include "shell/PageSwitcher.h"

#include "shell/PlaceholderPage.h"
#include "shell/WorkPage.h"

PageSwitcher::PageSwitcher(PageContext context, std::function<QRect()> pageRect, std::function<void()> reloadSettingsSet)
    : m_context(context)
    , m_pageRect(std::move(pageRect))
    , m_reloadSettingsSet(std::move(reloadSettingsSet))
{
}

QWidget* PageSwitcher::page(int page) const
{
    return page >= 1 && page <= kPageCount ? m_pages[page].data() : nullptr;
}

void PageSwitcher::switchTo(int page)
{
    hideAll();
    if (page < 1 || page > kPageCount)
        return;
    // The settings page always shows the settings set as the service has it now.
    if (page == PageSystemSetting && m_reloadSettingsSet)
        m_reloadSettingsSet();
    if (m_pages[page])
        showAgain(page);
    else
        create(page);
}

void PageSwitcher::hideAll()
{
    for (int number = 1; number <= kPageCount; ++number) {
        QWidget* widget = m_pages[number];
        if (!widget)
            continue;
        auto* workPage = dynamic_cast<WorkPage*>(widget);
        // The review area is told before it disappears, the bills area after: each relies on it.
        if (number == PageReimburseReview && workPage)
            workPage->leavePage();
        widget->hide();
        if (number == PageMyReimburse && workPage)
            workPage->leavePage();
    }
}

void PageSwitcher::showAgain(int page)
{
    QWidget* widget = m_pages[page];
    auto* workPage = dynamic_cast<WorkPage*>(widget);
    if (workPage)
        workPage->enterPage();
    widget->show();
    widget->raise();
    if (workPage)
        workPage->pageShownAgain();
    TakeKeys(page);
}

void PageSwitcher::TakeKeys(int page)
{
    // The invoice pages answer keys of their own (Ctrl+A, Ctrl+E ...), which reach a page only
    // while the focus is inside it, not on the toolbar button that brought it up.
    if ((page == PagePurchaseInput || page == PageInvoiceManage) && m_pages[page])
        m_pages[page]->setFocus();
}

void PageSwitcher::create(int page)
{
    QWidget* widget = nullptr;
    if (const PageFactory factory = PageRegistry::Instance().factory(page))
        widget = factory(m_context);
    else
        widget = new PlaceholderPage(PageRegistry::Caption(page), m_context.parent);
    // A page that could not be built stays empty and is tried again on the next request.
    if (!widget)
        return;
    m_pages[page] = widget;
    widget->setGeometry(m_pageRect());
    widget->show();
    widget->raise();
    TakeKeys(page);
}

void PageSwitcher::placePages()
{
    const QRect rect = m_pageRect();
    for (int number = 1; number <= kPageCount; ++number) {
        if (m_pages[number])
            m_pages[number]->setGeometry(rect);
    }
}

void PageSwitcher::destroyPages()
{
    for (auto& widget : m_pages) {
        if (!widget)
            continue;
        if (auto* workPage = dynamic_cast<WorkPage*>(widget.data()))
            workPage->stopJobs();
        widget->hide();
        // Code of the page may still be on the stack below this call (a nested loop it waits
        // in); it must find its page alive when it returns.
        widget->deleteLater();
        widget.clear();
    }
}
