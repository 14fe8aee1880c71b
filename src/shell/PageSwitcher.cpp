#include "shell/PageSwitcher.h"

#include "shell/PlaceholderPage.h"
#include "shell/WorkPage.h"

#include <QApplication>
#include <QWindow>

#include <memory>

PageSwitcher::PageSwitcher(PageContext context, std::function<QRect()> pageRect, std::function<void()> reloadSettingsSet)
    : m_context(context)
    , m_pageRect(std::move(pageRect))
    , m_reloadSettingsSet(std::move(reloadSettingsSet))
{
    m_focusWatch = QObject::connect(qApp, &QApplication::focusChanged, qApp, [this](QWidget*, QWidget* now) {
        for (int number = 1; now && number <= kPageCount; ++number) {
            if (m_pages[number] && m_pages[number]->isAncestorOf(now)) {
                m_lastFocus[number] = now;
                return;
            }
        }
    });
}

PageSwitcher::~PageSwitcher()
{
    QObject::disconnect(m_focusWatch);
}

QWidget* PageSwitcher::page(int page) const
{
    return page >= 1 && page <= kPageCount ? m_pages[page].data() : nullptr;
}

std::shared_ptr<PageSwitcher::ShowRequest> PageSwitcher::WatchActivation() const
{
    return std::make_shared<ShowRequest>(m_context.parent ? m_context.parent->window() : nullptr);
}

void PageSwitcher::switchTo(int page)
{
    const std::shared_ptr<ShowRequest> request = WatchActivation();
    hideAll();
    if (page < 1 || page > kPageCount)
        return;
    // The settings page always shows the settings set as the service has it now.
    if (page == PageSystemSetting && m_reloadSettingsSet)
        m_reloadSettingsSet();
    if (m_pages[page])
        showAgain(page, request);
    else
        create(page, request);
}

void PageSwitcher::hideAll()
{
    for (int number = 1; number <= kPageCount; ++number) {
        QWidget* widget = m_pages[number];
        if (!widget)
            continue;
        auto* workPage = dynamic_cast<WorkPage*>(widget);
        if (QWidget* focused = FocusLeftIn(widget))
            m_lastFocus[number] = focused;
        // The review area is told before it disappears, the bills area after: each relies on it.
        if (number == PageReimburseReview && workPage)
            workPage->leavePage();
        widget->hide();
        if (number == PageMyReimburse && workPage)
            workPage->leavePage();
    }
}

QWidget* PageSwitcher::FocusLeftIn(QWidget* page)
{
    // Only the page being left tells anything; the hidden ones keep what they had.
    if (!page->isVisible())
        return nullptr;
    if (QWidget* focused = QApplication::focusWidget(); focused && page->isAncestorOf(focused))
        return focused;
    // A click on the toolbar took the keyboard before the switch was asked for: the page still
    // names its control that had it last.
    QWidget* last = page->focusWidget();
    return last && page->isAncestorOf(last) ? last : nullptr;
}

void PageSwitcher::GiveKeyboardBack()
{
    for (int number = 1; number <= kPageCount; ++number) {
        QWidget* page = m_pages[number];
        if (!page || !page->isVisible())
            continue;
        // A control the page disabled or hid meanwhile has lost its claim; the page's own
        // memory is asked next.
        const auto usable = [page](QWidget* control) {
            return control && page->isAncestorOf(control) && control->isVisible() && control->isEnabled();
        };
        QWidget* target = page;
        if (usable(m_lastFocus[number]))
            target = m_lastFocus[number];
        else if (usable(page->focusWidget()))
            target = page->focusWidget();
        if (target->isEnabled())
            target->setFocus(Qt::OtherFocusReason);
        return;
    }
}

void PageSwitcher::showAgain(int page, const std::shared_ptr<ShowRequest>& request)
{
    QWidget* widget = m_pages[page];
    auto* workPage = dynamic_cast<WorkPage*>(widget);
    if (workPage)
        workPage->enterPage();
    widget->show();
    widget->raise();
    if (workPage)
        workPage->pageShownAgain();
    FocusShownPage(page, request);
}

void PageSwitcher::FocusShownPage(int page, const std::shared_ptr<ShowRequest>& request)
{
    // A page answers keys of its own (Ctrl+A, PgDn ...), which reach it only while the focus is
    // inside it, not on the toolbar button that brought it up. The focus is given once the click
    // and the page's own showing work are done: a waiting dialog the page ran while it was shown
    // again took the window's activation with it, and the window takes it back. It never takes
    // it from another program: not when the page was asked for while the window was not the
    // active one, nor when the user went to another program while the page was being shown.
    QWidget* widget = m_pages[page];
    if (!widget)
        return;
    QMetaObject::invokeMethod(
        widget,
        [widget, request, remembered = QPointer<QWidget>(m_lastFocus[page])] {
            if (!widget->isVisible())
                return;
            QWidget* target = remembered && remembered->isVisible() && widget->isAncestorOf(remembered) ? remembered.data() : widget;
            KeyboardReturn::GiveTo(target, request->activation.ProgramHoldsActivation());
        },
        Qt::QueuedConnection);
}

void PageSwitcher::create(int page, const std::shared_ptr<ShowRequest>& request)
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
    FocusShownPage(page, request);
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
