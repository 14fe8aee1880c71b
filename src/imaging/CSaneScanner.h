#pragma once
// The scanner layer over SANE: finds a supported document scanner among the local devices,
// opens it, hands it the scan settings, and scans page after page into image files until the
// feeder runs out. Every SANE call of the process runs under one lock, so a scan on a worker
// and a probe on the GUI thread never meet inside the library; the probe answers from the last
// device list while a page is being read.

#include "foundation/ScanPara.h"

#include <QString>
#include <QStringList>

#include <memory>

class CSaneScanner {
public:
    explicit CSaneScanner(QStringList supportedModels = SupportedModels());
    ~CSaneScanner();
    CSaneScanner(const CSaneScanner&) = delete;
    CSaneScanner& operator=(const CSaneScanner&) = delete;

    // The 22 document scanner models the program works with, as their SANE backends name them
    // (the last is SANE's test device).
    static QStringList SupportedModels();
    // 0 -> 150 dpi, 1 -> 200, 2 -> 300, anything else -> 600.
    static int DpiForResolutionIndex(int index);

    // 1 when a local device's model is one of the supported models (exact text; devices in the
    // library's order, models in list order); model then names it. 0 otherwise.
    int FindSupportedScanner(QString& model);
    // Starts the SANE session. Returns 0.
    int TwainScanStart(int unused);
    // Opens the first local device of that model. Returns 0.
    int SelectSource(int unused, const QString& model);
    // Colour, the resolution of para.Resolution, the feeder (duplex when TwoSidedScan is set and
    // offered) and inversion of each page when ImageInvert is set. Returns 0.
    int SetScanParam(const ScanPara& para);
    // Scans one page (the one IsHavePaper started, else a new one) into the file, in the format
    // of its extension. 0 when the page was written; non-zero ends the caller's page loop.
    int TwainScanImage(const QString& path);
    // Non-zero while the feeder has another page; that page is started and kept for the next
    // TwainScanImage. A flatbed has one page per run.
    int IsHavePaper();
    // Cancels any page and closes the device. Returns 0.
    int TwainScanEnd();
    // The open device's SANE name, which stands for the serial number; empty when none is
    // open. Returns 0.
    int GetSerialNumber(QString& serial);

    // The resolution the open device reports, in dpi; 0 without a device.
    int GetDeviceResolution();
    // The source the open device reports; empty without a device or source option.
    QString GetDeviceSource();

private:
    struct Device;
    class Session;

    void ApplySettings();
    int ReadPage(const QString& path);

    QStringList m_supportedModels;
    std::unique_ptr<Device> m_device;
    bool m_sessionStarted = false;
    bool m_frameStarted = false;
    int m_pagesScanned = 0;
    bool m_feeder = true;
    bool m_haveSettings = false;
    int m_dpi = 300;
    bool m_duplex = false;
    bool m_invert = false;
};
