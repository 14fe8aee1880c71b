#pragma once
// "关联附件": the attachments of one invoice. On the service an attachment is a record of its
// own (invoice type 101) and an invoice names its bound attachments in its "annexid". The
// dialog lists the attachment records that can be bound with those already bound ticked, shows
// the selected one's file, uploads new files, deletes records and, on "确 定", binds the ticked
// ones (at most 8).
//
// Mode 1 serves a purchase invoice (the /invoicepur family), mode 2 an invoice of a bill (the
// /agent/bill/invoice family). The opener sets m_nBid in mode 2, calls SetAnnexData and runs
// exec(); the result is Accepted after a successful binding. Requests run without freezing the
// window; the preview is fetched on a worker and only the newest selection's file is shown.

#include "foundation/InvoiceInfo.h"
#include "foundation/TemporaryCopies.h"
#include "foundation/TitleFieldInfo.h"
#include "imaging/ImageFetcher.h"

#include <QDialog>
#include <QRect>
#include <QStringList>

#include <stop_token>
#include <vector>

class CListCtrlCl;
class CPageBillInputShowImage;
class CParvaneSysAgentDoc;
class QLabel;
class QPushButton;

class CDlgEditAnnex : public QDialog {
    Q_OBJECT
public:
    // The most attachments one invoice may be bound to.
    static constexpr int kMaxBound = 8;

    explicit CDlgEditAnnex(QWidget* parent = nullptr);
    ~CDlgEditAnnex() override;

    // Mode 1 reads the user's attachment records from the service and ignores candidates;
    // mode 2 offers the candidates (all records of the bill). The invoice's "annexid" gives the
    // ticks.
    void SetAnnexData(std::vector<InvoiceInfo> candidates, InvoiceInfo invoice, int mode);

    int m_nBid = 0;  // the bill in mode 2
    // The document that scales the chosen pictures to A4; without one pictures are not sent.
    CParvaneSysAgentDoc* m_pDocument = nullptr;

    // ---- what the dialog does -------------------------------------------------------------------
    void OnInitDialog();
    void InitListColumns();
    void AutoSizeColumns();
    void LayoutControls();
    void LoadAnnexList();
    // Writes a record into a row (appended with insert).
    void FillRow(const InvoiceInfo& record, bool insert, int row);
    void SyncHeaderCheck();
    void OnBnClickedConfirm();
    void OnBnClickedExit();
    // Picks files, reads and sends them while the window keeps answering: meanwhile the add
    // button reads "取 消" and stops the work at once, as closing the dialog does, and the line
    // beside the buttons says what is done (the file read, a document's pages checked, the
    // sending); none of the copies made for the work stays in the work folder.
    void OnBnClickedAddAnnex();
    void OnBnClickedDeleteAnnex();
    // A row became the selected one: its file is fetched for the preview.
    void OnLvnItemchangedList(int row);
    // The user flipped a row's tick.
    void OnNMClickList(int row);
    // A click on the header: the first column ticks or clears every row.
    void OnHdnItemclickList(int column);
    void OnAnnexDownloaded(const ImageFetcher::Result& result);

    // The file filter of "添加附件".
    static QString AnnexFileFilter();
    // The names sent with an upload: each chosen file's name ("|" would split it, so it becomes
    // "_"), joined by "|".
    static QString UploadNames(const QStringList& chosenFiles);

    // ---- for the tests that look inside --------------------------------------------------------
    CListCtrlCl* List() const { return m_listAnnex; }
    CPageBillInputShowImage* ImagePage() const { return m_pageImage; }
    QPushButton* ConfirmButton() const { return m_btnConfirm; }
    const std::vector<InvoiceInfo>& Annexes() const { return m_vecAnnex; }
    const std::vector<QString>& BoundIds() const { return m_vecBoundIds; }
    const InvoiceInfo& Invoice() const { return m_invoice; }
    int DownloadResult() const { return m_nDownloadResult; }
    // Whether a preview fetch is under way.
    bool PreviewPending() const { return m_previewPending; }

signals:
    // The preview of the selected row reached the image page.
    void previewShown(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    struct PreparedUpload {
        TemporaryCopies copies;  // in the temporary work folder, removed once sent or dropped
        QStringList chosen;      // files that got a copy, in the dialog's order
        QStringList unprepared;  // names of the files that could not be prepared, each with its reason
        QStringList undrawn;     // names of the files kept whose picture cannot be shown, each with why
    };
    // Stops at once when the stop is requested, also inside the check of a document. Runs on a
    // worker: what it does is told on the work line through the dialog's event loop.
    PreparedUpload PrepareUpload(const QStringList& files, const std::stop_token& stop);
    // From any thread: the work line says words while the addition of files runs.
    void TellWork(const QString& words);
    void ShowAddRunning(bool running);
    void ReloadCandidates();
    std::vector<InvoiceInfo> ReadUserAnnexes();
    std::vector<int> TickedRows() const;
    void RebuildBoundIds();

    CListCtrlCl* m_listAnnex = nullptr;
    QPushButton* m_btnConfirm = nullptr;
    QPushButton* m_btnExit = nullptr;
    CPageBillInputShowImage* m_pageImage = nullptr;
    QRect m_rcImage;
    InvoiceInfo m_curAnnex;
    QString m_strImagePath;
    ImageFetcher* m_previewFetcher = nullptr;  // the preview download, one at a time
    int m_nDownloadResult = 0;
    std::vector<TitleFieldInfo> m_vecColumns;
    std::vector<InvoiceInfo> m_vecCandidates;
    InvoiceInfo m_invoice;
    std::vector<InvoiceInfo> m_vecAnnex;
    std::vector<QString> m_vecBoundIds;
    int m_nMode = 1;
    QPushButton* m_btnAddAnnex = nullptr;
    QPushButton* m_btnDeleteAnnex = nullptr;
    QLabel* m_workLine = nullptr;
    bool m_initialised = false;
    bool m_previewPending = false;
    std::stop_source* m_addStop = nullptr;  // the running addition of files, whose cancel the add button is
    bool m_closing = false;
};
