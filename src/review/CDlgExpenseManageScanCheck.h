#pragma once
// The scan-and-compare dialog "扫描审核": the reviewer scans the paper invoices of a bill, the
// service recognises every uploaded page, and the dialog shows the bill's invoices (bill pane)
// beside the pages that match them (paper pane), with the images of both, pairing by hand and
// deletion of scans, and the counts that decide between "一致" and "不一致".
//
// Threads: a scan run is one worker (ScanCompareThread) that takes its inputs by value and
// reports back by queued calls; the refresh requests run on a RequestPoller; the images come
// through one ImageFetcher per side. The dialog alone owns its members and timers and stops and
// joins its worker before it goes.

#include "foundation/ListViewExDispInfo.h"
#include "foundation/ReimbBillInfo.h"
#include "foundation/ScanCardInfo.h"
#include "foundation/ScanCheckInfo.h"
#include "foundation/ScanPara.h"
#include "imaging/ImageFetcher.h"
#include "imaging/ImageViewState.h"
#include "review/ScanRefreshTimerRule.h"
#include "review/ScanSideCount.h"

#include <QColor>
#include <QDialog>
#include <QRect>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

class CGdipButton;
class CListViewEX;
class CPageBillInputShowImage;
class CParvaneSysAgentDoc;
class QFrame;
class QLabel;
class RequestPoller;

class CDlgExpenseManageScanCheck : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kBillPaneId = 1655;
    static constexpr int kPaperPaneId = 1656;
    static constexpr int kRefreshTimer = ScanRefreshTimerRule::kRefreshTimer;
    static constexpr int kConfirmTimer = ScanRefreshTimerRule::kConfirmTimer;
    static constexpr int kOpeningPeriodMs = 1000;
    static constexpr int kFirstUploadPeriodMs = 2000;
    static constexpr int kRunEndPeriodMs = 1000;
    static constexpr int kAfterChangePeriodMs = 500;
    static constexpr int kBatchLow = 0;
    static constexpr int kBatchHigh = 10000;

    // What a scan run takes with it when it starts.
    struct ScanJob
    {
        QString model;
        bool scannerOpen = false;
        int uid = 0;
        QString orgId;
        int bid = 0;
        QString extension;   // from ImageFormat
        bool keepFiles = false;
        std::vector<QString> batchNos;
        ScanPara settings;
        QString folder;
    };
    // What the worker tells the dialog while it runs; called on the worker's thread.
    struct ScanReports
    {
        std::function<void()> scannerOpened;
        std::function<void(const QString& batchNo, int pageIndex)> pageUploaded;
    };
    // What a finished run hands back.
    struct ScanOutcome
    {
        std::vector<std::pair<QString, QString>> failedPages;  // page ("第n张") and why its upload failed
    };

    // The parent may be null; the document's scanner layer serves the scan runs and outlives the
    // dialog.
    explicit CDlgExpenseManageScanCheck(CParvaneSysAgentDoc& document, QWidget* parent = nullptr);
    ~CDlgExpenseManageScanCheck() override;

    void SetBill(ReimbBillInfo bill);
    // Builds the panes from the bill, fetches and matches the pages, counts and starts timer 1.
    // Called once before the dialog is shown.
    void OnInitDialog();

    // "一致"/"不一致" buttons: the decision, refused during a scan run.
    void OnBnClickedMatch();
    void OnBnClickedMismatch();
    void OnBnClickedClear();
    void OnBnClickedScanCompare();

    // Numbers from low to high, none taken twice in the call nor equal (ignoring case) to a number
    // in use; fewer than count when not enough are free. Uniform among the free values.
    static std::vector<QString> GenerateBatchNumbers(int low, int high, int count, std::vector<QString> inUse);
    // Scans while the feeder holds paper and uploads every page; runs on the scan worker.
    static ScanOutcome ScanCompareThread(CParvaneSysAgentDoc& document, ScanJob job, const ScanReports& reports,
                                         std::stop_token stop);

    // State the owner and the tests read.
    bool m_bConsistent = false;
    std::vector<int> m_vecMatchedIds;
    std::vector<int> m_vecUnmatchedIds;
    bool IsScanning() const { return m_bScanning; }
    bool IsScannerOpen() const { return m_bScannerOpen; }
    const std::vector<QString>& BatchNumbers() const { return m_vecBatchNo; }
    const std::vector<ScanCheckInfo>& Scans() const { return m_vecScans; }
    // The refresh timer that runs (0: none) and its period.
    int ActiveTimer() const;
    int ActiveTimerPeriod() const { return m_activePeriodMs; }
    CListViewEX* BillPane() const { return m_pBillPane; }
    CListViewEX* PaperPane() const { return m_pPaperPane; }
    CPageBillInputShowImage* BillViewer() const { return m_pageBillImage; }
    CPageBillInputShowImage* PaperViewer() const { return m_pagePaperImage; }
    // The picture each side shows last ("" when cleared).
    QString BillImagePath() const { return m_strBillImagePath; }
    QString PaperImagePath() const { return m_strPaperImagePath; }
    QString LabelText(int controlId) const;
    bool IsDecisionShown(bool consistent) const;
    QColor UnmatchedColour(bool billSide) const { return billSide ? m_clrBillUnmatched : m_clrPaperUnmatched; }

signals:
    // A refresh timer was (re)started with that period.
    void timerStarted(int timerId, int periodMs);
    // A side's picture was put into its viewer.
    void imageShown(bool billSide, const QString& path);
    // A scan run ended (after its counters were applied).
    void scanRunEnded();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

public slots:
    void reject() override;

private:
    struct RefreshAnswer
    {
        int code = -1;
        bool complete = false;
        std::vector<ScanCheckInfo> scans;
    };

    void CreateControls();
    void LayoutControls();
    void ApplyLabelFonts();
    void UpdateCounters(bool billSide, const std::vector<ScanCardGroup>& layout);
    void CountBothSides();
    bool RefuseDuringScan();
    void Decide(bool consistent);

    // Timers 1 and 2: the refresh ticks, one at a time.
    void SetTimer(int timerId, int periodMs);
    void StopTimers();
    void OnRefreshAnswer(int timerId, RefreshAnswer answer);

    // Linked panes.
    void OnPaneNotification(bool fromBill, const ListViewExDispInfo& info);
    void OnBillCardClick(const ListViewExDispInfo& info);
    void OnPaperCardClick(const ListViewExDispInfo& info);
    void OnGroupToggle(bool fromBill, const ListViewExDispInfo& info);
    void OnPaperDrop(const ListViewExDispInfo& info);
    void OnPaperDeleteCard(const ListViewExDispInfo& info);
    void OnPaperDeleteAll();

    // Images.
    // drawWithoutPath: what an invoice without a picture of its own (entered by hand) shows.
    void ShowImage(bool billSide, const QString& serverPath, int angle, ImageFetcher::Drawer drawWithoutPath = {});
    void ClearImage(bool billSide);
    void OnImageReady(bool billSide, const ImageFetcher::Result& result);
    void OnImageViewChanged(const ImageViewState& state);

    // Scan runs.
    void OnScannerOpened();
    void OnPageUploaded(const QString& batchNo, int pageIndex);
    void OnScanRunEnded(const ScanOutcome& outcome);
    void StopScanWorker();

    CParvaneSysAgentDoc& m_document;
    ReimbBillInfo m_bill;
    std::vector<ScanCheckInfo> m_vecScans;
    QColor m_clrBillUnmatched;
    QColor m_clrPaperUnmatched;
    QRect m_rcBillUnmatched;
    QRect m_rcPaperUnmatched;
    bool m_bScanning = false;
    bool m_bScannerOpen = false;
    CListViewEX* m_pBillPane = nullptr;
    CListViewEX* m_pPaperPane = nullptr;
    std::vector<ScanCardGroup> m_vecPaperGroups;
    std::vector<ScanCardGroup> m_vecBillGroups;
    CPageBillInputShowImage* m_pageBillImage = nullptr;
    CPageBillInputShowImage* m_pagePaperImage = nullptr;
    std::vector<QString> m_vecBatchNo;
    int m_nDownloadResult = 0;
    QString m_strBillImagePath;
    QString m_strPaperImagePath;
    QString m_strBillServerPath;
    QString m_strPaperServerPath;
    int m_nBillAngle = 0;
    int m_nPaperAngle = 0;
    ImageFetcher m_billDownload;
    ImageFetcher m_paperDownload;

    CGdipButton* m_btnScanCompare = nullptr;
    CGdipButton* m_btnMatch = nullptr;
    CGdipButton* m_btnMismatch = nullptr;
    CGdipButton* m_btnClear = nullptr;
    QLabel* m_labelBillName = nullptr;
    QFrame* m_separator = nullptr;
    QWidget* m_billPlaceholder = nullptr;
    QWidget* m_paperPlaceholder = nullptr;
    std::map<int, QLabel*> m_labels;  // the side labels by control id

    RequestPoller* m_poller = nullptr;
    ScanRefreshTimerRule m_refreshRule;
    int m_activeTimer = 0;
    int m_activePeriodMs = 0;

    std::unique_ptr<std::jthread> m_scanWorker;
};
