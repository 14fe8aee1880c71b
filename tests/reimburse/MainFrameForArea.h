#pragma once
// A bill page inside the main window, whose status bar takes the words the page leaves there.

#include "reimburse/CDlgExpenseWorkArea.h"
#include "shell/CMainFrame.h"
#include "shell/CParvaneSysAgentDoc.h"
#include "shell/FakeShellServices.h"

#include <memory>

namespace reimbtest {

// The window for a page the fixture holds: the page goes before the window it lives in.
class MainFrameForArea {
public:
    explicit MainFrameForArea(std::unique_ptr<CDlgExpenseWorkArea>& area) : m_area(area) {}
    ~MainFrameForArea() { m_area.reset(); }
    MainFrameForArea(const MainFrameForArea&) = delete;
    MainFrameForArea& operator=(const MainFrameForArea&) = delete;

    CMainFrame& frame() { return m_frame; }

private:
    std::unique_ptr<CDlgExpenseWorkArea>& m_area;
    FakeShellServices m_services;
    CMainFrame m_frame{m_services, std::make_unique<CParvaneSysAgentDoc>(m_services)};
};

}  // namespace reimbtest
