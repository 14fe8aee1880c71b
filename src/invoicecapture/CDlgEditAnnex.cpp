#include "invoicecapture/CDlgEditAnnex.h"

#include "foundation/AnswerFailureText.h"
#include "foundation/BillStates.h"
#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/UserInfo.h"
#include "foundation/WorkerFailure.h"
#include "imaging/CPageBillInputShowImage.h"
#include "imaging/DocumentFileCheck.h"
#include "imaging/ImageFetcher.h"
#include "imaging/PdfPageChild.h"
#include "invoicecapture/PickedFilesPreparer.h"
#include "invoicecapture/PickedFilesProgress.h"
#include "platform/BoundedThread.h"
#include "platform/FilePicker.h"
#include "platform/MessageBox.h"
#include "platform/QueuedCall.h"
#include "shell/CParvaneSysAgentDoc.h"
#include "shell/DialogServiceCall.h"
#include "shell/RunWithoutFreezing.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/PushButtonCaptions.h"
#include "uikit/ReportListSizing.h"
#include "uikit/ScreenFit.h"
#include "webservice/CWebServiceClient.h"
#include "webservice/InvoiceSortRules.h"

#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <system_error>

namespace {

// n + (s - 1) × n × 0.8: the list's sizes at the display scale s.
double Scaled(double n, double scale)
{
    return (scale - 1) * n * 0.8 + n;
}

}  // namespace

CDlgEditAnnex::CDlgEditAnnex(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("关联附件"));
    setFont(QFont(QStringLiteral("宋体"), 9));
    const double scale = theCommonTool.GetDpiScale();
    resize(uikit::SizeOnScreen(*this, QSize(int(1000 * scale), int(620 * scale))));

    m_listAnnex = new CListCtrlCl(this);
    m_pageImage = new CPageBillInputShowImage(this);
    m_btnConfirm = new QPushButton(QStringLiteral("确 定"), this);
    m_btnExit = new QPushButton(QStringLiteral("退 出"), this);
    m_btnAddAnnex = new QPushButton(QStringLiteral("添加附件"), this);
    m_btnDeleteAnnex = new QPushButton(QStringLiteral("删除附件"), this);
    m_workLine = new QLabel(this);
    m_workLine->hide();
    for (QPushButton* button : {m_btnConfirm, m_btnExit, m_btnAddAnnex, m_btnDeleteAnnex}) button->setAutoDefault(false);
    connect(m_btnConfirm, &QPushButton::clicked, this, [this] { OnBnClickedConfirm(); });
    connect(m_btnExit, &QPushButton::clicked, this, [this] { OnBnClickedExit(); });
    connect(m_btnAddAnnex, &QPushButton::clicked, this, [this] { OnBnClickedAddAnnex(); });
    connect(m_btnDeleteAnnex, &QPushButton::clicked, this, [this] { OnBnClickedDeleteAnnex(); });
    connect(m_listAnnex, &CListCtrlCl::selectedItemChanged, this, [this](int row) { OnLvnItemchangedList(row); });
    connect(m_listAnnex, &CListCtrlCl::checkChanged, this, [this](int row, bool) { OnNMClickList(row); });
    connect(m_listAnnex, &CListCtrlCl::columnClicked, this, [this](int column) { OnHdnItemclickList(column); });

    m_previewFetcher = new ImageFetcher(this);
    connect(m_previewFetcher, &ImageFetcher::fetched, this, [this](quint64, const ImageFetcher::Result& result) {
        OnAnnexDownloaded(result);
        ImageFetcher::Discard(result);
    });
}

CDlgEditAnnex::~CDlgEditAnnex() = default;

void CDlgEditAnnex::SetAnnexData(std::vector<InvoiceInfo> candidates, InvoiceInfo invoice, int mode)
{
    m_nMode = mode;
    m_invoice = std::move(invoice);
    m_vecCandidates = mode == 1 ? ReadUserAnnexes() : std::move(candidates);
    m_vecBoundIds = m_invoice.annexid.isEmpty() ? std::vector<QString>{}
                                                : theCommonTool.SplitString(QStringLiteral(","), m_invoice.annexid);
}

std::vector<InvoiceInfo> CDlgEditAnnex::ReadUserAnnexes()
{
    const int uid = theCurrentUser.uid;
    setEnabled(false);
    std::vector<InvoiceInfo> records = RunWithoutFreezing<std::vector<InvoiceInfo>>([uid] {
        std::vector<InvoiceInfo> found;
        QString msg;
        theWebClient.GetAnnex(uid, &found, &msg);
        return found;
    });
    setEnabled(true);
    return records;
}

// ---- opening -----------------------------------------------------------------------------------

void CDlgEditAnnex::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_initialised) OnInitDialog();
}

void CDlgEditAnnex::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (m_initialised) LayoutControls();
}

void CDlgEditAnnex::OnInitDialog()
{
    if (m_initialised) return;
    m_initialised = true;
    // The list is placed before its columns are sized, so that its last column fills the width
    // the list really has.
    LayoutControls();
    InitListColumns();
    m_pageImage->SetImage(QString(), 0, 0, 0, 1.0);
    LoadAnnexList();
    SyncHeaderCheck();
}

void CDlgEditAnnex::InitListColumns()
{
    const double scale = theCommonTool.GetDpiScale();
    m_listAnnex->SetExtendedStyle(CListCtrlCl::kGridLines | CListCtrlCl::kCheckBoxes | CListCtrlCl::kHeaderDragDrop |
                                  CListCtrlCl::kFullRowSelect);
    m_listAnnex->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listAnnex->SetHeaderHeight(float(Scaled(26, scale)));
    m_listAnnex->SetHeaderFontSize(int(Scaled(14, scale)), 0);
    m_listAnnex->SetRowHeight(int(Scaled(24, scale)));
    m_listAnnex->SetFontSize(int(Scaled(14, scale)), 0);
    m_listAnnex->DeleteAllItems();
    while (m_listAnnex->GetColumnCount() > 0) m_listAnnex->DeleteColumn(0);

    m_vecColumns.clear();
    for (const InvTypeInfo& type : theConfig.m_vecInvType) {
        if (type.InvoiceTypeIndex != invoicekind::kAttachment) continue;
        for (const InvFieldInfo& field : type.vecField) {
            TitleFieldInfo column;
            column.FieldNameEN = field.CloudName;
            column.FieldNameCN = field.FieldName;
            column.bShow = 1;
            m_vecColumns.push_back(column);
        }
        break;
    }
    m_listAnnex->InsertColumn(0, QString(), CListCtrlCl::kFormatLeft, int(24 * scale));
    int position = 1;
    for (const TitleFieldInfo& column : m_vecColumns)
        if (column.bShow) m_listAnnex->InsertColumn(position++, column.FieldNameCN, CListCtrlCl::kFormatLeft, 100);
    AutoSizeColumns();
}

void CDlgEditAnnex::AutoSizeColumns()
{
    uikit::FitColumnsToTextAndTitle(*m_listAnnex, 1);
}

void CDlgEditAnnex::LayoutControls()
{
    const QRect client = rect().adjusted(10, 10, -10, 0);
    const double w = client.width();
    const double h = client.height();
    m_listAnnex->setGeometry(client.left(), client.top(), int(w * 0.3), int(h * 0.9));
    m_rcImage = QRect(QPoint(client.left() + int(w * 0.3), client.top()),
                      QPoint(client.right(), client.top() + int(h * 0.9)));
    m_pageImage->setGeometry(m_rcImage);
    m_pageImage->show();
    // The buttons share one size: their shares of the dialog, grown where a caption needs more
    // with half a character's room on each side (on a small dialog of a scaled screen their
    // shares drew the captions against the buttons' edges).
    const int character = m_btnConfirm->fontMetrics().height();
    const QSize buttonSize = uikit::SizeForCaptions({m_btnConfirm, m_btnExit, m_btnAddAnnex, m_btnDeleteAnnex},
                                                    QSize(int(h * 0.15), int(h * 0.05)), QSize(character, 2));
    const int bw = buttonSize.width();
    const int bh = buttonSize.height();
    const int y = int(client.top() + h * 0.9 + (h * 0.1 - bh) / 2);
    const int right = client.left() + client.width();
    m_btnExit->setGeometry(right - bw, y, bw, bh);
    m_btnConfirm->setGeometry(right - 2 * bw - 20, y, bw, bh);
    m_btnAddAnnex->setGeometry(client.left(), y, bw, bh);
    m_btnDeleteAnnex->setGeometry(client.left() + bw + 5, y, bw, bh);
    // Between the buttons on the left and those on the right.
    const int lineLeft = client.left() + 2 * bw + 5 + character;
    m_workLine->setGeometry(lineLeft, y, std::max(0, right - 2 * bw - 20 - character - lineLeft), bh);
}

// ---- the list ----------------------------------------------------------------------------------

void CDlgEditAnnex::LoadAnnexList()
{
    m_vecAnnex.clear();
    m_listAnnex->SetRedraw(false);
    m_listAnnex->DeleteAllItems();
    for (const InvoiceInfo& record : m_vecCandidates) {
        if (record.invoiceTypeCode != invoicekind::kAttachment) continue;
        m_vecAnnex.push_back(record);
        FillRow(record, true, int(m_vecAnnex.size()) - 1);
    }
    if (m_vecAnnex.empty()) {
        m_previewFetcher->Cancel();
        m_previewPending = false;
        m_pageImage->ShowBusy(false);
        m_pageImage->SetImage(QString(), 0, 0, 0, 1.0);
    } else {
        m_listAnnex->SetSelectedItem(-1);
        m_listAnnex->SetSelectedItem(0);
        m_listAnnex->setCurrentIndex(m_listAnnex->model()->index(0, 0));
    }
    for (int row = 0; row < int(m_vecAnnex.size()); ++row) {
        const QString id = QString::number(m_vecAnnex[size_t(row)].invId);
        if (std::find(m_vecBoundIds.begin(), m_vecBoundIds.end(), id) != m_vecBoundIds.end())
            m_listAnnex->SetCheck(row, true);
    }
    // Sized to their titles alone, the columns cut a long attachment name with nothing to
    // scroll to: they take the room of the rows' texts, and the list scrolls sideways.
    AutoSizeColumns();
    m_listAnnex->SetRedraw(true);
}

void CDlgEditAnnex::FillRow(const InvoiceInfo& record, bool insert, int row)
{
    if (insert) row = m_listAnnex->InsertItem(m_listAnnex->GetItemCount(), QString());
    int cell = 1;
    for (const TitleFieldInfo& column : m_vecColumns) {
        if (!column.bShow) continue;
        const QString& key = column.FieldNameEN;
        QString text;
        if (key == QStringLiteral("index")) {
            text = QString::number(row + 1);
        } else if (key == QStringLiteral("rejectInfo")) {
            text = record.rejectInfo;
        } else if (key == QStringLiteral("examineState")) {
            text = record.examineStateText;
            if (record.examineStateCode == 1) m_listAnnex->SetItemTextColor(row, cell, QColor(255, 0, 0));
        } else if (key == QStringLiteral("costType")) {
            text = record.costType;
        } else if (key == QStringLiteral("totalAmount")) {
            text = record.invoiceTexts[InvoiceText::totalAmount];
        } else if (key == QStringLiteral("trueAmount")) {
            text = record.trueAmount;
        } else if (key == QStringLiteral("cause")) {
            text = record.cause;
        } else if (key == QStringLiteral("reimbursementState")) {
            text = record.reimbursementStateText;
            if (record.reimbursementStateCode == billstate::kRejectedState) m_listAnnex->SetRowTextColor(row, QColor(255, 0, 0));
        } else if (key == QStringLiteral("invoiceType")) {
            text = theCommonTool.GetInvoiceTypeName(record.invoiceTypeCode);
        } else if (key == QStringLiteral("amountTax")) {
            text = record.invoiceTexts[InvoiceText::amountTax];
        } else if (key == QStringLiteral("annexType")) {
            text = record.annexTexts[AnnexText::annexTypeText];
        } else if (key == QStringLiteral("invoiceNumber")) {
            text = record.invoiceTexts[InvoiceText::invoiceNumber];
        } else if (key == QStringLiteral("invoiceCode")) {
            text = record.invoiceTexts[InvoiceText::invoiceCode];
        } else {
            for (const InvFieldInfo& field : record.val)
                if (field.CloudName == key) {
                    text = field.strValue;
                    break;
                }
        }
        m_listAnnex->SetItemText(row, cell++, text);
    }
}

void CDlgEditAnnex::SyncHeaderCheck()
{
    m_listAnnex->SetHeaderCheckFromRows();
}

std::vector<int> CDlgEditAnnex::TickedRows() const
{
    std::vector<int> rows;
    for (int row = 0; row < m_listAnnex->GetItemCount(); ++row)
        if (m_listAnnex->GetCheck(row)) rows.push_back(row);
    return rows;
}

void CDlgEditAnnex::RebuildBoundIds()
{
    m_vecBoundIds.clear();
    for (int row : TickedRows()) m_vecBoundIds.push_back(QString::number(m_vecAnnex[size_t(row)].invId));
}

void CDlgEditAnnex::OnNMClickList(int row)
{
    if (row < 0 || row >= int(m_vecAnnex.size())) return;
    RebuildBoundIds();
    SyncHeaderCheck();
}

void CDlgEditAnnex::OnHdnItemclickList(int column)
{
    if (column != 0 || !(m_listAnnex->GetExtendedStyle() & CListCtrlCl::kCheckBoxes)) return;
    m_listAnnex->FlipAllChecks();
}

// ---- preview -----------------------------------------------------------------------------------

void CDlgEditAnnex::OnLvnItemchangedList(int row)
{
    if (row < 0 || row >= int(m_vecAnnex.size())) return;
    m_curAnnex = m_vecAnnex[size_t(row)];
    // The picture up is the attachment chosen before: it goes at once, not to stand beside this
    // row while its own is on its way. The newest selection wins: the fetch before it is stopped
    // and never shows.
    m_pageImage->ClearPicture();
    m_previewPending = true;
    m_previewFetcher->Request(m_curAnnex.imgPath, ImageFetcher::NameRule::CutOfdPair);
    // A document's page may take a while to be drawn: the page turns its busy sign meanwhile.
    m_pageImage->ShowBusySoon();
}

void CDlgEditAnnex::OnAnnexDownloaded(const ImageFetcher::Result& result)
{
    // A document that arrived but whose page cannot be drawn was downloaded all the same.
    m_nDownloadResult = result.ok || result.undecodable ? 0 : -1;
    m_strImagePath = result.path;  // the fetched picture, or "DownLoadFailed.jpg" from the program folder
    m_pageImage->ShowBusy(false);
    // A file that arrived but cannot be shown is named as the user added it.
    QString addedAs = m_curAnnex.annexTexts[AnnexText::origFileName];
    if (addedAs.isEmpty())
        addedAs = QFileInfo(ImageFetcher::RequestedName(m_curAnnex.imgPath, ImageFetcher::NameRule::CutOfdPair)).fileName();
    // Not "图片下载失败" for a PDF that arrived: the page says in place why it shows nothing.
    if (result.tooComplex)
        m_pageImage->ShowTooComplex(addedAs, true);
    else if (result.tooLarge)
        m_pageImage->ShowTooLarge(addedAs, true);
    else if (result.notDrawn)
        m_pageImage->ShowNotDrawn(addedAs, true);
    else if (result.undecodable)
        m_pageImage->ShowUndecodable(addedAs, true);
    else
        m_pageImage->SetImage(m_strImagePath, 0, 0, 0, 1.0, addedAs);
    m_previewPending = false;
    emit previewShown(m_strImagePath);
}

// ---- binding -----------------------------------------------------------------------------------

void CDlgEditAnnex::OnBnClickedConfirm()
{
    const std::vector<int> ticked = TickedRows();
    if (int(ticked.size()) > kMaxBound) {
        platform::ShowMessage(QStringLiteral("绑定附件已超最大值8张"), platform::MsgIconError);
        return;
    }
    if (m_nMode != 1 && m_nMode != 2) {
        accept();
        return;
    }
    QStringList ids;
    for (int row : ticked) ids << QString::number(m_vecAnnex[size_t(row)].invId);
    const QString invId = QString::number(m_invoice.invId);
    const QString annexid = ids.join(QLatin1Char(','));
    const int mode = m_nMode;
    const bool stored = CallShowingFailure(*this, [invId, annexid, mode](QString& msg) {
        return mode == 1 ? theWebClient.UpdateAnnexPur(invId, annexid, msg) : theWebClient.UpdateAnnexReimb(invId, annexid, msg);
    });
    if (!stored)
        return;
    accept();
}

void CDlgEditAnnex::OnBnClickedExit()
{
    reject();
}

// ---- deleting ----------------------------------------------------------------------------------

void CDlgEditAnnex::OnBnClickedDeleteAnnex()
{
    const std::vector<int> ticked = TickedRows();
    if (ticked.empty()) {
        platform::ShowMessage(QStringLiteral("请勾选需要删除的数据"), platform::MsgIconError);
        return;
    }
    // Bound attachments start ticked: one click would delete them from the service unasked.
    if (platform::ShowMessage(QStringLiteral("确定删除所选数据?"), platform::MsgOkCancel | platform::MsgIconWarning) !=
        platform::AnswerOk)
        return;
    std::vector<QString> ids;
    for (int row : ticked) ids.push_back(QString::number(m_vecAnnex[size_t(row)].invId));
    const int mode = m_nMode;
    const bool deleted = CallShowingFailure(*this, [ids, mode](QString& msg) {
        int code = 0;
        for (const QString& id : ids) {
            code = mode == 1 ? theWebClient.DeleteAnnexPur(id, msg) : theWebClient.DeleteAnnexReimb(id, msg);
            if (code != 0) break;  // the rows before stay deleted
        }
        return code;
    });
    if (!deleted)
        return;
    ReloadCandidates();
}

// ---- uploading ---------------------------------------------------------------------------------

QString CDlgEditAnnex::AnnexFileFilter()
{
    return QStringLiteral("JPG格式(*.jpg,*.jpeg) (*.jpg *.jpeg);;TIF格式(*.tif) (*.tif);;BMP格式(*.bmp) (*.bmp);;"
                          "PNG格式(*.png) (*.png);;PDF格式(*.pdf) (*.pdf);;OFD格式(*.ofd) (*.ofd);;"
                          "所有支持格式(*.*) (*)");
}

QString CDlgEditAnnex::UploadNames(const QStringList& chosenFiles)
{
    QStringList names;
    for (const QString& file : chosenFiles) names << QFileInfo(file).fileName().replace(QLatin1Char('|'), QLatin1Char('_'));
    return names.join(QLatin1Char('|'));
}

void CDlgEditAnnex::TellWork(const QString& words)
{
    // A work given up on (held in a system call after the dialog closed) tells no one.
    platform::BoundedThread::WhileWaitedFor([&] {
        platform::PostQueued(this, [this, words] {
            // Words that arrive after the work ended say nothing any more.
            if (!m_addStop)
                return;
            m_workLine->setText(m_workLine->fontMetrics().elidedText(words, Qt::ElideMiddle, m_workLine->contentsRect().width()));
            m_workLine->setToolTip(words);
        });
    });
}

CDlgEditAnnex::PreparedUpload CDlgEditAnnex::PrepareUpload(const QStringList& files, const std::stop_token& stop)
{
    PreparedUpload prepared;
    const QString folder = theCommonTool.GetTempWorkPath();
    // One page helper reads every document of the batch, as the invoices' capture reads them:
    // a document the service would keep but no screen could show is refused here, not later.
    PdfPageChild documentCheck;
    const PickedFilesProgress told(int(files.size()), [this](int, const QString& words) { TellWork(words); });
    // A picture that cannot be taken is named with the reason, as the invoices' capture names it.
    // A whole document whose pages cannot be drawn is sent as it is, and named with the reason.
    PickedFilesPreparer::Prepare(
        files, folder, documentCheck, told, stop,
        [&prepared](const QString& file, const QString& name, const QString& copy, const QString& reason) {
            const QString named = reason.isEmpty() ? name : name + QStringLiteral("（") + reason + QStringLiteral("）");
            if (copy.isEmpty()) {
                prepared.unprepared << named;
                return;
            }
            prepared.copies.Add(copy);
            prepared.chosen << file;
            if (!reason.isEmpty())
                prepared.undrawn << named;
        },
        true);
    return prepared;
}

void CDlgEditAnnex::ShowAddRunning(bool running)
{
    // While the files are read and sent only the add button answers, as the cancel of that work.
    m_btnAddAnnex->setText(running ? QStringLiteral("取 消") : QStringLiteral("添加附件"));
    m_workLine->clear();
    m_workLine->setToolTip(QString());
    m_workLine->setVisible(running);
    for (QWidget* control : std::initializer_list<QWidget*>{m_listAnnex, m_btnConfirm, m_btnExit, m_btnDeleteAnnex, m_pageImage})
        control->setEnabled(!running);
}

void CDlgEditAnnex::OnBnClickedAddAnnex()
{
    if (m_addStop) {
        m_addStop->request_stop();
        return;
    }
    platform::OpenFileRequest request;
    request.filter = AnnexFileFilter();
    request.multiple = true;
    const QStringList files = platform::CurrentFilePicker().openFiles(request);
    if (!files.isEmpty()) {
        struct Outcome {
            PreparedUpload prepared;
            int code = 0;
            QString msg;
            bool failed = false;       // the work threw: nothing was sent
            bool outOfMemory = false;  // because the memory ran out
        };
        const int uid = theCurrentUser.uid;
        const int owner = m_nMode == 1 ? m_invoice.invId : m_nBid;
        const bool purchase = m_nMode == 1;
        std::stop_source stop;
        m_addStop = &stop;
        ShowAddRunning(true);
        Outcome outcome;
        try {
            outcome = RunStoppable<Outcome>(
                [this, files, uid, owner, purchase](std::stop_token token) {
                    return CatchWorkerFailure(
                        QStringLiteral("attachment upload"),
                        [&] {
                            Outcome result;
                            result.prepared = PrepareUpload(files, token);
                            if (result.prepared.copies.Paths().empty() || token.stop_requested()) return result;
                            TellWork(QStringLiteral("附件上传中···"));
                            const QString names = UploadNames(result.prepared.chosen);
                            const std::vector<QString>& paths = result.prepared.copies.Paths();
                            result.code = purchase ? theWebClient.UploadAnnexPur(uid, owner, paths, names, &result.msg)
                                                   : theWebClient.UploadAnnexReimb(uid, owner, paths, names, &result.msg);
                            result.prepared.copies.RemoveAll();
                            return result;
                        },
                        [](const QString& why) {
                            // Handled where the memory may have run out: nothing is allocated here,
                            // the files are named once the work is back on the window's thread.
                            Outcome failed;
                            failed.failed = true;
                            failed.outOfMemory = why == OutOfMemoryText();
                            return failed;
                        });
                },
                stop.get_token());
        } catch (const std::system_error&) {
            // No thread to read and send the files: each is named with the reason.
            outcome.failed = true;
            outcome.outOfMemory = true;
        }
        m_addStop = nullptr;
        ShowAddRunning(false);
        if (outcome.failed) {
            // Nothing was sent: each file is named, with the reason when the memory ran out.
            const QString reason = outcome.outOfMemory ? QStringLiteral("（") + OutOfMemoryText() + QStringLiteral("）") : QString();
            for (const QString& file : files) outcome.prepared.unprepared << QFileInfo(file).fileName() + reason;
        }
        // Stopped by the user or by the dialog's closing: what was read or sent is not told.
        if (stop.stop_requested()) {
            if (m_closing) return;
        } else {
            if (outcome.code != 0)
                platform::ShowMessage(AnswerFailureText(outcome.code, outcome.msg), platform::MsgIconError);
            else if (!outcome.prepared.undrawn.isEmpty())
                platform::ShowMessage(outcome.prepared.undrawn.join(QLatin1Char(',')) + QStringLiteral("附件已上传，但其图片无法显示。"),
                                      platform::MsgIconWarning);
            if (!outcome.prepared.unprepared.isEmpty())
                platform::ShowMessage(outcome.prepared.unprepared.join(QLatin1Char(',')) + QStringLiteral("附件上传失败！"),
                                      platform::MsgIconError);
        }
    }
    ReloadCandidates();
}

// ---- reloading ---------------------------------------------------------------------------------

void CDlgEditAnnex::ReloadCandidates()
{
    if (m_nMode == 1) {
        m_vecCandidates = ReadUserAnnexes();
    } else {
        const int bid = m_nBid;
        const InvoiceOrdering ordering = theInvoiceSortRules.ForJob();
        setEnabled(false);
        std::vector<InvoiceInfo> all = RunWithoutFreezing<std::vector<InvoiceInfo>>([bid, ordering] {
            std::vector<InvoiceInfo> shown;
            std::vector<InvoiceInfo> records;
            theWebClient.GetReim(bid, 0, &shown, &records, &ordering);
            return records;
        });
        setEnabled(true);
        m_vecCandidates = std::move(all);
        for (const InvoiceInfo& record : m_vecCandidates)
            if (record.invId == m_invoice.invId) {
                m_invoice = record;
                break;
            }
    }
    LoadAnnexList();
    SyncHeaderCheck();
}

// ---- keys and closing ----------------------------------------------------------------------------

void CDlgEditAnnex::keyPressEvent(QKeyEvent* event)
{
    // Enter presses nothing here; Esc closes as "退 出" does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}

void CDlgEditAnnex::done(int result)
{
    // A closing dialog waits for no check or upload of its files: they stop at once.
    if (m_addStop) {
        m_closing = true;
        m_addStop->request_stop();
    }
    // No preview arrives for a closed dialog.
    m_previewFetcher->Cancel();
    m_previewPending = false;
    QDialog::done(result);
}
