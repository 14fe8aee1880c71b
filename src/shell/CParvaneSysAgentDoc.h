#pragma once
// The program's single document. It holds no business document of its own: constructing it
// brings the start-up data (columns, field dictionaries, tax rates, settings, export templates,
// settings set, companies, departments) into the configuration object and the signed-in user;
// destroying it, when the main window closes, ends scanning, writes the column list back and
// deletes the temporary work folder. Pages reach it as their service object, and find the
// toolbar through it.

#include "foundation/ThreadData.h"
#include "imaging/CSaneScanner.h"

#include <QObject>
#include <QPointer>
#include <vector>

class CDib;
class CViewToolBar;
class QWidget;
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

    // ---- imaging services (CParvaneSysAgentDoc_Imaging.cpp): scanner, PDF pages, scaling ----
    int FindSupportedScanner(QString& model);
    int SelectSource(int unused, const QString& sourceName);
    // Hands theConfig's scan settings to the scanner.
    int SetScanParam();
    // Hands these settings to the scanner (a worker passes the copy it took on the GUI thread).
    int SetScanParam(const ScanPara& para);
    int TwainScanStart(int unused);
    int IsHavePaper();
    int TwainScanImage(const QString& path);
    int TwainScanEnd();
    int GetSerialNumber(QString& serial);
    // Resizes in place; false for depths other than 8 and 24.
    bool ResizeImage(CDib& image, float factor);
    // A new time-stamped JPEG in the temporary work folder; false (newPath empty) on failure,
    // notRead (when given) then true when the picture could not be read or scaled.
    bool ScaleImageToA4(const QString& imagePath, QString& newPath, bool* notRead = nullptr);
    // 1 when the PDF was read to the end (pageCount set), 0 when the page could not be rendered.
    int PdfPageToImage(const QString& pdfPath, const QString& imagePath, int* pageCount, int page);
    // True for an existing file that is not a folder.
    bool FileExists(const QString& path) const;
    // Views register themselves; destroyed ones drop out of the list.
    void AddView(QWidget* view);
    // The first registered view that is of that class or derives from it; nullptr when none.
    QWidget* GetView(const QMetaObject& type) const;
    template <class View> View* GetView() const { return static_cast<View*>(GetView(View::staticMetaObject)); }

    // Parameter blocks of the capture and upload workers, kept for the whole run.
    ThreadData& captureThreadData() { return m_captureThreadData; }
    ThreadData& uploadThreadData() { return m_uploadThreadData; }

private:
    ShellServices& m_services;
    QPointer<CViewToolBar> m_toolbar;
    ThreadData m_captureThreadData;
    ThreadData m_uploadThreadData;
    CSaneScanner m_scanner;
    std::vector<QPointer<QWidget>> m_views;
};
