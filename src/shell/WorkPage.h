#pragma once
// Hooks a work page may implement so the page switcher can tell it that it is left or shown
// again. A page widget that does not derive from WorkPage is simply hidden and shown.

class WorkPage
{
public:
    virtual ~WorkPage() = default;

    // The page is being left for another one.
    virtual void leavePage() {}
    // The page is about to be shown again (not called on its first showing).
    virtual void enterPage() {}
    // The page has just been shown again (not called on its first showing).
    virtual void pageShownAgain() {}
    // The signed-in user's own data was changed (a page showing user data shows it again).
    virtual void userDataChanged() {}
    // The page is about to be deleted (the main window closes): stop every job of its own and
    // join it, so nothing runs for the page once it is gone.
    virtual void stopJobs() {}
};
