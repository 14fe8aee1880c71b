#pragma once
// The capture roads of one host (the invoice list of a bill or the purchase-invoice page): the
// bar-code gun, manual entry, the Excel import and the upload workers they start.
//
// Everything here runs on the GUI thread except the workers' jobs. A road builds a ThreadData
// value and moves it into a worker; the worker touches no widget and no host state and hands
// what it found back to a completion on the GUI thread. The running count goes up when a worker
// starts and down in its completion, which arms the host's polling timer once no worker is left.
// The host cancels and joins the workers before it closes (the destructor does so as well).

#include "foundation/InvoiceKindCodes.h"
#include "foundation/ScanPara.h"
#include "foundation/TemporaryCopies.h"
#include "foundation/ThreadData.h"
#include "invoicecapture/CaptureHost.h"
#include "invoicecapture/TypedInvoiceWatch.h"
#include "platform/BoundedThread.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <stop_token>
#include <vector>

class AcceleratorKeyFilter;
class BarCodeEdit;
class CDlgProgress;
class CParvaneSysAgentDoc;
class QWidget;

class CaptureController : public QObject {
    Q_OBJECT
public:
    // Collection types the roads send.
    enum CollectionType { Scanner = 1, BarCodeGun = 2, ExcelImport = 3, ManualEntry = 4, ImageFiles = 5 };
    // The invoice type of rows read by the bar-code gun and of the Excel import.
    static constexpr int kBarCodeInvoiceType = invoicekind::kVatElectronicOrdinary;
    static constexpr int kExcelInvoiceType = invoicekind::kVatSpecial;

    // Where an upload worker sends its batch; read on the GUI thread when the worker starts.
    struct UploadTarget {
        CaptureFamily family = CaptureFamily::BillInvoiceList;
        int uid = 0;
        int bid = 0;  // bill host only
    };
    // What an upload worker brings back.
    struct UploadOutcome {
        std::vector<QString> failedFileNames;  // files whose upload failed, as the user named them
        bool excelBatch = false;
        std::vector<InvoiceRowInfo> failedRows;  // Excel rows the service refused, with its message
        int succeededRows = 0;                   // Excel rows verified
        int cancelledRows = 0;                   // Excel rows given back unsent as the user cancelled
        int excelSending = 0;                    // the box that shows the batch's sending (0: none)
    };
    // Told on the upload worker's thread how many of its Excel rows are through (answered or
    // given back).
    using RowsDoneReport = std::function<void(std::size_t rowsDone)>;

    // Runs on a worker thread; returns the completion to run on the GUI thread once it ended.
    using WorkerJob = std::function<std::function<void()>(std::stop_token)>;

    explicit CaptureController(CaptureHost& host, QObject* parent = nullptr);
    ~CaptureController() override;
    CaptureController(const CaptureController&) = delete;
    CaptureController& operator=(const CaptureController&) = delete;

    CaptureHost& Host() { return m_host; }

    // ---- keys and the bar-code edit --------------------------------------------------------
    // The host's bar-code button and the edit laid over it while the gun reads (hidden at start).
    void SetBarCodeControls(QWidget* button, BarCodeEdit* edit);
    // Takes the keys of the host's view: Enter reads the bar-code text (else goes to the host),
    // Ctrl+Enter and Ctrl+P go to the host's relay, Ctrl+N and Ctrl+O do nothing, and the rest
    // of the shared command keys are swallowed. The filter lives as long as the view; the host may
    // name further keys on it.
    AcceleratorKeyFilter& InstallKeys(QWidget* view);
    void OnEnterKey();

    // ---- capture roads ---------------------------------------------------------------------
    // Lays the bar-code edit over the button, hides the button and focuses the edit.
    void OnBnClickedBarCode();
    // The edit lost the focus: the button comes back, the edit hides and forgets its text.
    void OnEnKillfocusBarCode();
    // Enter while the gun reads: the edit's text becomes one typed row for an upload worker.
    void ParseBarCodeText();
    // Runs the manual-entry dialog for this host.
    void OnBnClickedManualInput();
    // Purchase page: runs the Excel import dialog and, when it ends accepted, StartExcelImport.
    void OnBnClickedExcelInput();
    // The Excel road once its dialog accepted: the accepted rows go to an upload worker, the
    // failed ones wait for the end of the last Excel batch. While the rows are sent a progress
    // box beside the page (which stays usable) counts them; its 取消 stops the sending at once:
    // the row under way is not waited for, and it and the rows after it come back with the failed
    // rows, saying so.
    void StartExcelImport(std::vector<InvoiceRowInfo> accepted, std::vector<InvoiceRowInfo> failed);
    // The progress boxes of the Excel batches still sending, for the tests.
    std::vector<CDlgProgress*> ExcelSendingBoxes() const;

    // ---- scanner and image files (CaptureController_Scan.cpp, CaptureController_Images.cpp) --
    // Probes for a supported scanner. Found with no scan running: the purchase page clears and
    // reloads its filters, then a scan worker starts and is counted. Found while one runs:
    // nothing. Not found: the scanner session ends, the next scan reports the scanner again, and
    // the user is told.
    void OnBnClickedScanner();
    // The host's filters are reset, the user picks invoice files and, unless that is cancelled, a
    // worker prepares them under the host's progress dialog and hands them to upload workers.
    // Returns once the progress dialog ended and the preparing worker returned. The dialog's
    // cancel, offered while the files are prepared, stops the preparing at once: nothing of the
    // pick is sent and none of its copies stays. A host closing meanwhile cancels the workers
    // (CancelAndJoinWorkers) and ends its dialog (CloseProgress).
    void OnBnClickedImageFiles();
    // The host's timer 4: nothing while a worker runs; then keep-open goes off on the progress
    // dialog, which closes at its next tick, and true tells the host to stop the timer.
    bool OnProgressTimer();

    // What a scan worker needs, read on the GUI thread when it starts.
    struct ScanJob {
        UploadTarget target;
        QString orgId;              // the company the scanner is reported for
        QString model;              // the scanner found by the probe
        ScanPara settings;          // the scan settings of the configuration
        bool twainStarted = false;  // the session is open and the scanner was reported
        QString extension;          // of the page files: ".jpg", ".tif" or ".bmp"
        bool keepFiles = false;     // pages stay in the folder after their upload
        QString folder;             // the temporary work folder
    };
    // What a scan worker brings back.
    struct ScanOutcome {
        QString failureText;         // "第%d张," for each page whose upload failed
        bool driverCrashed = false;  // purchase page: an exception ended the page loop
    };
    // Moments of a scan the GUI thread hears of while it runs.
    enum class ScanEvent { ScannerReported, FirstPageUploaded };
    using ScanReport = std::function<void(ScanEvent)>;
    // The scan worker's job: opens the session and reports the scanner on its first run, hands
    // over the scan settings, then scans, uploads (collection type 1) and, unless kept, deletes
    // page after page while the feeder has paper. Every driver call runs under the crash filter.
    // Stops between pages once the stop is requested. report is called on the worker's thread.
    static ScanOutcome ScanThreadProc(CParvaneSysAgentDoc& document, const ScanJob& job, const ScanReport& report,
                                      std::stop_token stop);

    // The copies an image-import worker prepared.
    struct PreparedFiles {
        TemporaryCopies copies;           // in the temporary work folder, removed unless sent
        std::vector<QString> names;       // the chosen files' names, index-aligned with the copies
        std::vector<QString> unprepared;  // names of chosen files that could not be prepared, each with its reason when known
    };
    // The image-import worker's job: images (jpg, jpeg, tif, bmp, png in any case) become JPEG
    // copies scaled to A4, any other file is copied as it is; each under a time-stamped name in
    // folder. The progress dialog counts the files done and offers its cancel while the files
    // are read. Stops at once when the stop is requested, also inside the check of a document
    // (its page helper killed), and then keeps none of its copies. A document is checked on its
    // copy (PickedFilesPreparer): the bytes checked are the bytes sent.
    static PreparedFiles ImageImportThreadProc(const QStringList& files,
                                               const QString& folder, CaptureFamily family, CDlgProgress& progress,
                                               std::stop_token stop);
    // The file dialog's filter.
    static QString ImageFileFilter();

    // ---- workers ---------------------------------------------------------------------------
    // Moves the block into a new upload worker and counts it.
    void StartUploadWorker(ThreadData data);
    // Runs a job on a thread of its own under its own stop; its transfers stop with it. The
    // completion runs on the GUI thread unless the workers were cancelled first. The caller
    // counts the worker. Returns the worker's id; 0 when no thread could be started, which the
    // user is told ("内存不足"): the job then never runs.
    int LaunchWorker(WorkerJob job);
    // Stops every running worker, waits for them and drops their completions; the counts go to 0.
    // A worker that does not end within a bound (held in a system call) is given up: it runs on,
    // reaching nothing of this controller or its host.
    void CancelAndJoinWorkers();

    // The upload worker's job: files (collection types 1, 5) are uploaded one by one and deleted
    // once the service took them; typed rows (2, 4) are sent for verification; Excel rows (3,
    // purchase page only) are verified as VAT invoices and refused ones kept with the service's
    // message; after a row the service left unanswered, or once the stop is requested, the rows
    // left come back unsent at once, and rowsDone hears of each row through. Other types send
    // nothing. Stops between items once the stop is requested; the copies of picked files (type
    // 5) not sent by then are removed.
    static UploadOutcome UploadThreadProc(const ThreadData& data, const UploadTarget& target, std::stop_token stop,
                                          const RowsDoneReport& rowsDone = {});

    // ---- state (GUI thread) ----------------------------------------------------------------
    // Invoices typed by hand into this host whose check has not answered yet; the host's list
    // tells the user what the check changed once it lists them checked.
    TypedInvoiceWatch& TypedInvoices() { return m_typedInvoices; }
    // After the host read its list: for invoices typed by hand that it lists checked, what the
    // check changed of the typed figures or filled in is told to the user, once, after the read.
    void TellWhatChecksChanged(const std::vector<InvoiceInfo>& listed);

    int m_nRunningWorkers = 0;  // scan and upload workers started and not yet ended
    bool m_bScanning = false;   // a scan worker runs
    bool m_bTwainStarted = false;  // the scanner was opened and reported to the service

    // Purchase page's Excel import: the accepted rows of the last import, the failed rows of the
    // imports still running, the rows verified and the Excel batches not yet ended.
    std::vector<InvoiceRowInfo> m_vecExcelRows;
    std::vector<InvoiceRowInfo> m_vecFailedRows;
    int m_nExcelSucceeded = 0;
    int m_nExcelBatches = 0;
    int m_nExcelCancelledRows = 0;  // rows of those imports the user's 取消 left unsent

signals:
    // A worker's end was booked: its reports shown, the count lowered, the timer armed.
    void workerEnded();

private:
    TypedInvoiceWatch m_typedInvoices;

    struct Worker {
        std::stop_source stop;
        platform::BoundedThread thread;
    };

    void FinishWorker(int id, const std::function<void()>& completion);
    // Waits until the worker returned and runs its completion (nothing once it was cancelled). A
    // stopped worker that does not end within a bound is given up, its completion dropped.
    void WaitForWorker(int id);
    // Requests the worker's stop; its completion, when it runs, hears it.
    void StopWorker(int id);
    // Runs call on the GUI thread later, unless the worker's stop was requested by then.
    void PostWhileRunning(std::stop_token stop, std::function<void()> call);
    // An upload worker whose failure box also names files that never reached it; an Excel batch's
    // progress goes to its sending box. Returns the worker's id, 0 when none could start.
    int StartUploadBatch(ThreadData data, std::vector<QString> notPrepared, int excelSending = 0);
    // A progress box for an Excel batch of rows, shown beside the page; its 取消 stops the batch's
    // worker once it is known (StartExcelImport).
    void OpenExcelSendingBox(int excelSending, std::size_t rows);
    // Closes the batch's box, if it is still there.
    void CloseExcelSendingBox(int excelSending);
    void OnScanWorkerEnded(const ScanOutcome& outcome);
    int ScanPollInterval() const;
    void StartImageBatches(PreparedFiles prepared);
    // Names the files not uploaded. Where no other worker is left to wait for (lastWorker), the
    // image road's progress goes first: the refusal is the pick's last word, not a box in front
    // of a full bar that looks like a finished upload.
    void ShowUploadFailures(const std::vector<QString>& names, bool lastWorker);
    void OnUploadWorkerEnded(const UploadOutcome& outcome);
    void FinishExcelBatch(const UploadOutcome& outcome);
    void AskToExportFailedRows();
    // One worker fewer (never below 0); the polling starts once none is left.
    void CountWorkerEnded();
    UploadTarget CurrentUploadTarget() const;

    CaptureHost& m_host;
    QPointer<QWidget> m_barCodeButton;
    QPointer<BarCodeEdit> m_barCodeEdit;
    std::map<int, Worker> m_workers;
    int m_nextWorkerId = 0;
    // The progress boxes of the Excel batches still sending, and the workers they may stop.
    struct ExcelSending {
        int worker = 0;
        std::unique_ptr<CDlgProgress> box;
    };
    std::map<int, ExcelSending> m_excelSendings;
    int m_nextExcelSending = 0;
    // The image road's progress runs (the host's dialog may serve other work at other times).
    bool m_imageProgressShown = false;
};
