#pragma once
// The application: its start-up decides whether the program runs at all (single instance,
// display scale, forced-update gate, sign-in, then the document with its start-up data and the
// main window), its exit step signs the user out. It also keeps Ctrl+N from every window and
// owns the about box.

#include "shell/NewDocumentShortcutFilter.h"

#include <memory>

class CMainFrame;
class ShellServices;

class CParvaneSysAgentApp
{
public:
    explicit CParvaneSysAgentApp(ShellServices& services);
    ~CParvaneSysAgentApp();
    CParvaneSysAgentApp(const CParvaneSysAgentApp&) = delete;
    CParvaneSysAgentApp& operator=(const CParvaneSysAgentApp&) = delete;

    // The start-up; true when the main window is showing and the event loop should run.
    bool InitInstance();
    // The exit step: signs the user out. Runs on every way out once InitInstance has begun.
    int ExitInstance();
    // The about box, modal.
    void OnAppAbout();

    CMainFrame* mainFrame() const { return m_frame.get(); }

private:
    bool passesUpdateGate();

    ShellServices& m_services;
    NewDocumentShortcutFilter m_shortcutFilter;
    std::unique_ptr<CMainFrame> m_frame;
    bool m_ownsInstance = false;
    bool m_addressRefused = false;  // nothing may be sent, not even the sign-out
};
