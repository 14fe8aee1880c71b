#pragma once
// A bill page inside the main window, whose status bar takes the words the page leaves there.

#include "reimburse/CDlgExpenseWorkArea.h"
#include "shell/CMainFrame.h"
#include "shell/CParvaneSysAgentDoc.h"
#include "shell/FakeShellServices.h"

#include <memory>

namespace reimbtest {

// The window for a page the fixture holds: the page goes before the window it lives in.
template <class Area>
class MainFrameFor {
public:
    explicit MainFrameFor(std::unique_ptr<Area>& area) : m_area(area) {}
    ~MainFrameFor() { m_area.reset(); }
    MainFrameFor(const MainFrameFor&) = delete;
    MainFrameFor& operator=(const MainFrameFor&) = delete;

    CMainFrame& frame() { return m_frame; }

private:
    std::unique_ptr<Area>& m_area;
    FakeShellServices m_services;
    CMainFrame m_frame{m_services, std::make_unique<CParvaneSysAgentDoc>(m_services)};
};

using MainFrameForArea = MainFrameFor<CDlgExpenseWorkArea>;

}  // namespace reimbtest
