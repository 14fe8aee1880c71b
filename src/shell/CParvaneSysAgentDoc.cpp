/*
 * Ties the start-up load and the closing steps to the document's lifetime.
 */
#include "shell/CParvaneSysAgentDoc.h"

#include "shell/CViewToolBar.h"
#include "shell/ShellServices.h"

CParvaneSysAgentDoc::CParvaneSysAgentDoc(ShellServices& services)
    : m_services(services)
{
    m_services.runStartupDataLoad();
}

CParvaneSysAgentDoc::~CParvaneSysAgentDoc()
{
    TwainScanEnd();
    m_services.finishDocument();
}

CViewToolBar* CParvaneSysAgentDoc::toolbar() const
{
    return m_toolbar;
}

void CParvaneSysAgentDoc::attachToolbar(CViewToolBar* toolbar)
{
    // The QPointer does not own the toolbar and becomes null once it is destroyed.
    m_toolbar = toolbar;
    AddView(toolbar);
}
