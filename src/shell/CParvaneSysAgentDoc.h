#pragma once
// The program's single document. It holds no business document of its own: constructing it
// brings the start-up data (columns, field dictionaries, tax rates, settings, export templates,
// settings set, companies, departments) into the configuration object and the signed-in user;
// destroying it, when the main window closes, ends scanning, writes the column list back and
// deletes the temporary work folder. Pages reach it as their service object, and find the
// toolbar through it.

#include "foundation/ThreadData.h"

#include <QObject>
#include <QPointer>
#include <vector>

class CViewToolBar;
class ShellServices;

class CParvaneSysAgentDoc : public QObject
{
    Q_OBJECT
public:
    explicit CParvaneSysAgentDoc(ShellServices& services);
    ~CParvaneSysAgentDoc() override;

    // The toolbar attached by the main view; nullptr before it exists.
    CViewToolBar* toolbar() const;
    void attachToolbar(CViewToolBar* toolbar);

    // Parameter blocks of the capture and upload workers, kept for the whole run.
    ThreadData& captureThreadData() { return m_captureThreadData; }
    ThreadData& uploadThreadData() { return m_uploadThreadData; }

private:
    ShellServices& m_services;
    QPointer<CViewToolBar> m_toolbar;
    ThreadData m_captureThreadData;
    ThreadData m_uploadThreadData;
};
