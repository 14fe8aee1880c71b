#pragma once
// Shows one work page at a time: hides every page that exists, tells the leaving work areas,
// creates the requested page on first use (through the page registry, or a captioned empty page
// when no library provides it), places it and shows it. Pages live as long as their parent.

#include "shell/PageRegistry.h"
#include "uikit/KeyboardReturn.h"

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class PageSwitcher
{
public:
    PageSwitcher(PageContext context, std::function<QRect()> pageRect, std::function<void()> reloadSettingsSet);
    ~PageSwitcher();
    PageSwitcher(const PageSwitcher&) = delete;
    PageSwitcher& operator=(const PageSwitcher&) = delete;

    // Shows the page 1 to 6; any other number only hides every page.
    void switchTo(int page);
    // The page widget, nullptr until it was created.
    QWidget* page(int page) const;
    // Places every existing page at the page rectangle again.
    void placePages();
    // Gives the keyboard back to the shown page: to its control that had it last while that one
    // can take it, else to the page. Nothing when no page is shown or the page is disabled.
    void GiveKeyboardBack();
    // Lets every page stop and join its jobs, then deletes it once control is back in the event
    // loop (the main window is closing).
    void destroyPages();

private:
    static constexpr int kPageCount = 6;

    // What decides whether showing a page may activate the main window again: whether the
    // window was the active one when the page was asked for, and whether the focus went to
    // another program since.
    struct ShowRequest
    {
        explicit ShowRequest(const QWidget* window) : activation(window) {}
        ActivationWatch activation;
    };
    std::shared_ptr<ShowRequest> WatchActivation() const;

    void hideAll();
    // The control of a shown page that had the keyboard last, also when a click outside the page
    // (the toolbar's button) has taken it since; nullptr for a hidden page or none.
    static QWidget* FocusLeftIn(QWidget* page);
    void showAgain(int page, const std::shared_ptr<ShowRequest>& request);
    void create(int page, const std::shared_ptr<ShowRequest>& request);
    // Gives the shown page the keyboard: back to the control that had it when the page was left,
    // else to the page itself (which hands it to its focus proxy).
    void FocusShownPage(int page, const std::shared_ptr<ShowRequest>& request);

    PageContext m_context;
    std::function<QRect()> m_pageRect;
    std::function<void()> m_reloadSettingsSet;
    std::array<QPointer<QWidget>, kPageCount + 1> m_pages;  // index = page number
    // The control of each page that had the keyboard last, kept as the keyboard moves.
    std::array<QPointer<QWidget>, kPageCount + 1> m_lastFocus;
    QMetaObject::Connection m_focusWatch;
};
