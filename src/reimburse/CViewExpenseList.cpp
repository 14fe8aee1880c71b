#include "reimburse/CViewExpenseList.h"

#include "foundation/BillInvoiceRules.h"
#include "foundation/BillStates.h"
#include "foundation/AnswerFailureText.h"
#include "foundation/CCommonTool.h"
#include "invoicecapture/BarCodeEdit.h"
#include "invoicecapture/CaptureController.h"
#include "reimburse/CViewExpenseShowTable.h"
#include "shell/ChangeOutcomeFollowUp.h"
#include "shell/CMainFrame.h"
#include "shell/RequestPoller.h"
#include "shell/RunWithoutFreezing.h"
#include "uikit/CDlgProgress.h"
#include "uikit/CGdipButton.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/FontSetup.h"
#include "uikit/InvoiceListColumns.h"
#include "uikit/ReportListSizing.h"
#include "uikit/Restrict_Edit.h"
#include "uikit/SlowReadSign.h"
#include "imaging/CPageBillInputShowImage.h"
#include "imaging/ImageFetcher.h"
#include "webservice/CWebServiceClient.h"
#include "webservice/InvoiceSortRules.h"
#include "shell/BackgroundRequests.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/FeeTypeChoices.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace {

constexpr int kGap = 5;
constexpr int kEditorRowHeights = 10;
constexpr int kDictionaryView = 3;
constexpr int kScreenShareOfCaptureRow = 20;

// The bill's invoice list offers every column of its view; 审核状态 stays shown.
ColumnChooser::Options BillInvoiceColumns()
{
    ColumnChooser::Options options;
    options.view = kDictionaryView;
    options.greyedKeys = {QStringLiteral("examineState")};
    return options;
}

}  // namespace

CViewExpenseList::CViewExpenseList(CParvaneSysAgentDoc* document, QWidget* parent)
    : QWidget(parent)
    , m_document(document)
    , m_columnChooser(BillInvoiceColumns())
    , m_setupRequests(std::make_unique<BackgroundRequests>())
    // A child of the list, so it opens centred over the window (parentless, it opened in the
    // screen's corner over the tool bar); the list still deletes it first.
    , m_dlgProgress(std::make_unique<CDlgProgress>(this))
{
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(11);
    setFont(font);

    m_capture = std::make_unique<CaptureController>(*this);
    m_readPoller = new RequestPoller(this);
    m_bindPoller = new RequestPoller(this);
    m_preview = new ImageFetcher(this);
    m_readSign = new SlowReadSign(*this);
    m_changeFollowUp = new ChangeOutcomeFollowUp(this);
    m_previewBusyDelay = new QTimer(this);
    m_previewBusyDelay->setSingleShot(true);
    m_previewBusyDelay->setInterval(kPreviewBusyAfterMs);
    CreateControls();
    ConnectControls();
    OnInitialUpdate();
}

void CViewExpenseList::OnInitialUpdate()
{
    LayoutControls();
    SetupColumns();
    LockCommandButtons(true);
    m_editCell->hide();
    m_comboFeeType->hide();
    m_listInvoice->SetImageMode(1);
    m_listInvoice->AddImage(546, QStringLiteral("PNG"));
    m_listInvoice->AddImage(547, QStringLiteral("PNG"));
    // The editor gets the names once they arrived; a failed fetch leaves it empty.
    m_setupRequests->post<std::vector<QString>>(
        [setId = theConfig.m_InvoiceSetups.setId] {
            std::vector<QString> names;
            theWebClient.GetFeeType(setId, names);
            return names;
        },
        this,
        [this](std::vector<QString> names) {
            m_vecFeeType = std::move(names);
            for (const QString& name : m_vecFeeType)
                m_comboFeeType->addItem(name);
        });
    SyncHeaderCheck();
}

CViewExpenseList::~CViewExpenseList()
{
    // Workers first: their completions reach into the view.
    m_setupRequests.reset();
    m_capture->CancelAndJoinWorkers();
    m_dlgProgress->CloseProgress();
}

void CViewExpenseList::CreateControls()
{
    auto button = [this](CGdipButton*& member, const QString& name) {
        member = new CGdipButton(this);
        member->setObjectName(name);
        member->setFocusPolicy(Qt::NoFocus);
    };
    button(m_btnScanner, QStringLiteral("扫描仪"));
    button(m_btnBarcode, QStringLiteral("条码枪"));
    button(m_btnManual, QStringLiteral("手动"));
    button(m_btnImage, QStringLiteral("图片"));
    button(m_btnDelete, QStringLiteral("删除"));
    button(m_btnRecheck, QStringLiteral("重新审核"));
    LoadButtonImages();
    m_btnBarcode->hide();
    CGdipButton::WriteCaptionsAlike(CaptureRow());
    // As large as the list's text under them (ButtonRowsFor sizes them for it).
    for (CGdipButton* capture : CaptureRow())
        capture->WriteCaptionAt(uikit::ScaledListFont(theCommonTool.GetDpiScale()).pixelSize());
    CGdipButton::WriteCaptionsAlike(CommandRow());

    m_listInvoice = new CListCtrlCl(this);
    m_listInvoice->SetShowSelectionAlways(true);
    m_editCell = new Restrict_Edit(this);
    m_comboFeeType = new QComboBox(this);
    m_editBarCode = new BarCodeEdit(this);
    m_checkSelectAll = new QCheckBox(QStringLiteral("全选"), this);
    m_checkSelectAll->hide();
    m_labelStateFilter = new QLabel(QStringLiteral("审核状态:"), this);
    m_labelStateFilter->adjustSize();
    m_comboStateFilter = new QComboBox(this);
    m_comboStateFilter->addItems({QStringLiteral("全部"), QStringLiteral("审核失败"), QStringLiteral("审核成功"),
                                  QStringLiteral("人工审核"), QStringLiteral("疑似错票")});
    m_comboStateFilter->adjustSize();
}

void CViewExpenseList::ConnectControls()
{
    m_capture->SetBarCodeControls(m_btnBarcode, m_editBarCode);
    m_capture->InstallKeys(this);
    connect(m_btnScanner, &QAbstractButton::clicked, this, [this] {
        const BusyScope busy(*this);
        m_capture->OnBnClickedScanner();
    });
    connect(m_btnBarcode, &QAbstractButton::clicked, m_capture.get(), &CaptureController::OnBnClickedBarCode);
    connect(m_btnManual, &QAbstractButton::clicked, this, [this] {
        const BusyScope busy(*this);
        m_capture->OnBnClickedManualInput();
    });
    connect(m_btnImage, &QAbstractButton::clicked, this, [this] {
        const BusyScope busy(*this);
        m_capture->OnBnClickedImageFiles();
    });

    m_listClicks.Connect(*m_listInvoice, this,
                         {{}, [this](int row, int column) { OnListClick(row, column); },
                          [this](int row) { OpenInvoiceDialog(row); }, [this](int column) { OnColumnClick(column); },
                          [this](const QPoint& position) { OnHeaderRightClick(position); },
                          [this] { OnColumnsReordered(); }});
    connect(m_btnRecheck, &QAbstractButton::clicked, this, &CViewExpenseList::RecheckInvoices);
    connect(m_btnDelete, &QAbstractButton::clicked, this, &CViewExpenseList::DeleteInvoices);
    connect(m_listInvoice, &CListCtrlCl::selectedItemChanged, this, &CViewExpenseList::OnSelectedItemChanged);
    // An invoice the user chose (a click, a key in the list) shows its picture in the form's pane;
    // one the page chose as the bill opened leaves the form at its head.
    const auto pictureWanted = [this] {
        if (m_formView && m_listInvoice->hasFocus())
            m_formView->BringPictureIntoSight();
    };
    connect(m_listInvoice, &CListCtrlCl::itemClicked, this, pictureWanted);
    connect(m_listInvoice, &CListCtrlCl::selectedItemChanged, this, pictureWanted);
    connect(m_checkSelectAll, &QCheckBox::clicked, this, &CViewExpenseList::OnSelectAll);
    connect(m_comboStateFilter, qOverload<int>(&QComboBox::activated), this, &CViewExpenseList::OnStateFilterChange);

    m_editCell->installEventFilter(this);
    m_comboFeeType->installEventFilter(this);

    m_statusResetTimer.setInterval(kStatusResetMs);
    connect(&m_statusResetTimer, &QTimer::timeout, this,
            [this] { ShowStatus(QStringLiteral("就绪"), QColor(0, 0, 0)); });
    connect(&m_progressTimer, &QTimer::timeout, this, &CViewExpenseList::OnProgressTimer);
    connect(m_preview, &ImageFetcher::fetched, this,
            [this](quint64 request, const ImageFetcher::Result& result) { OnPreviewFetched(request, result); });
    connect(m_previewBusyDelay, &QTimer::timeout, this, [this] { ShowPreviewBusy(true); });
}

void CViewExpenseList::LoadButtonImages()
{
    m_btnScanner->LoadNormalImage(414);
    m_btnBarcode->LoadNormalImage(415);
    m_btnManual->LoadNormalImage(417);
    m_btnImage->LoadNormalImage(413);
    m_btnDelete->LoadNormalImage(404);
    m_btnRecheck->LoadNormalImage(431);
}

void CViewExpenseList::SetFormView(CViewExpenseShowTable* formView)
{
    m_formView = formView;
    // The words of a picture that did not come ask for it again when clicked.
    if (m_formView && m_formView->m_pageImage)
        connect(m_formView->m_pageImage, &CImageViewerPage::againAsked, this, [this] {
            if (const int row = m_listInvoice->GetSelectedItem(); row >= 0)
                OnSelectedItemChanged(row);
        });
}

// ---- layout ----

void CViewExpenseList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The height sizes the rows of buttons, and they the least width: the splitter learns it.
    if (event->size().height() != event->oldSize().height())
        updateGeometry();
    if (width() > 0 && height() > 0) {
        LayoutControls();
        AutoSizeColumns();
    }
}

CViewExpenseList::ButtonRows CViewExpenseList::ButtonRowsFor(int /*paneHeight*/) const
{
    ButtonRows rows;
    // The capture row writes its words as large as the list's text under it, as the other buttons
    // of the program keep to the program's text scale: sized as a share of the pane's height they
    // stood a third larger than 提交/打印 and the tabs on a tall pane, smaller than the list's
    // text on a laptop's low one, and filled a small face to its edges.
    const int listText = uikit::ScaledListFont(theCommonTool.GetDpiScale()).pixelSize();
    rows.planned = CGdipButton::SizeWritingAt(CaptureRow(), listText);
    // On a low screen at a large scale (1366 x 768 at 200 %) the room round the words gives way to
    // the form under the list: the row takes no more than a twentieth of the screen's height, a
    // fifth of a line still free above and below its words.
    const QScreen* shown = screen();
    const int screenShare = shown ? shown->availableGeometry().height() / kScreenShareOfCaptureRow : 0;
    if (screenShare > 0 && rows.planned.height() > screenShare)
        rows.planned.setHeight(std::max(screenShare, (listText * 7 + 4) / 5));
    rows.capture = CGdipButton::SizeForRow(CaptureRow(), rows.planned);
    const QSize plannedSmall(2 * rows.planned.width() / 3, 2 * rows.planned.height() / 3);
    rows.command = CGdipButton::SizeForRow(CommandRow(), plannedSmall);
    rows.commandPairWidth = rows.command == plannedSmall ? 4 * rows.planned.width() / 3 : 2 * rows.command.width();
    return rows;
}

CViewExpenseList::Placement CViewExpenseList::PlaceFor(QSize pane) const
{
    Placement place;
    const ButtonRows rows = ButtonRowsFor(pane.height());
    const int bh = rows.planned.height();
    const QSize capture = rows.capture;
    const QSize small = rows.command;
    const QRect r = QRect(QPoint(0, 0), pane).adjusted(kGap, kGap, -kGap, -kGap);
    // QRect's right() is one short of the edge the placement counts from.
    const int right = r.left() + r.width();
    const int bottom = r.top() + r.height();

    place.scanner = QRect(r.left(), r.top(), capture.width(), capture.height());
    place.manual = QRect(r.left() + capture.width() + kGap, r.top(), capture.width(), capture.height());
    place.image = QRect(r.left() + 2 * (capture.width() + kGap), r.top(), capture.width(), capture.height());
    place.remove = QRect(right - small.width(), bottom - small.height(), small.width(), small.height());
    place.recheck = QRect(right - rows.commandPairWidth - kGap, bottom - small.height(), small.width(), small.height());

    // 审核状态 and its combo beside 图片 where the row holds them, else on a row of their own under
    // the buttons: never over the list's header.
    int labelX = place.image.x() + capture.width() + kGap + 30;
    int filterTop = r.top() + 10;
    if (labelX + m_labelStateFilter->width() + m_comboStateFilter->width() > right) {
        labelX = r.left();
        filterTop = r.top() + capture.height() + kGap;
    }
    place.label = QPoint(labelX, filterTop + 2);
    place.filter = QPoint(labelX + m_labelStateFilter->width(), filterTop);

    const int filterBottom = filterTop + m_comboStateFilter->height() - 1;
    const int listTop = std::max({r.top() + bh + kGap, r.top() + capture.height() + kGap, filterBottom + 2});
    const int plannedBottom = r.top() + bh + kGap + static_cast<int>(r.height() - 1.6666666666666667 * bh - 10);
    const int listBottom = std::min(plannedBottom, bottom - small.height() - kGap);
    place.table = QRect(r.left(), listTop, r.width(), std::max(0, listBottom - listTop));
    return place;
}

void CViewExpenseList::LayoutControls()
{
    const Placement place = PlaceFor(size());
    m_btnScanner->setGeometry(place.scanner);
    m_btnManual->setGeometry(place.manual);
    m_btnImage->setGeometry(place.image);
    m_btnDelete->setGeometry(place.remove);
    m_btnRecheck->setGeometry(place.recheck);
    m_labelStateFilter->move(place.label);
    m_comboStateFilter->move(place.filter);
    // The combo goes on showing the filter in force.
    m_comboStateFilter->setCurrentIndex(m_nStateFilter);
    m_listInvoice->setGeometry(place.table);
}

int CViewExpenseList::LeastHeightForRows(int rows, int paneWidth, bool overSidewaysBar) const
{
    // The table grows with the pane's height, less than it by the rows of buttons: the least
    // height is looked for between none and a tall screen's. Not from the pane's least size: that
    // counts the state filter on a row of its own, and where the filter stands beside the capture
    // buttons it held a row more than asked, taken from the form under the list.
    // The invoices' many columns scroll sideways on all but wide panes: the rows stand over the
    // list's sideways bar, which is counted whether it shows yet or not (the pane is sized before
    // the columns are built).
    const int sideways = overSidewaysBar ? m_listInvoice->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_listInvoice) : 0;
    const int wanted = m_listInvoice->horizontalHeader()->height() + rows * m_listInvoice->verticalHeader()->defaultSectionSize() +
                       2 * m_listInvoice->frameWidth() + sideways;
    int low = 0;
    int high = std::max(minimumSizeHint().height(), 4000);
    while (high - low > 1) {
        const int middle = (low + high) / 2;
        if (PlaceFor(QSize(paneWidth, middle)).table.height() >= wanted)
            high = middle;
        else
            low = middle;
    }
    return high;
}

QSize CViewExpenseList::minimumSizeHint() const
{
    // The widest of the three rows as the pane's height sizes them (a splitter never cuts 图片 or
    // 删除), and the rows at their readable sizes over a list that shows its header and a row.
    const int width = ButtonRowsWidth(height());
    const QSize capture = ButtonRowsFor(height()).capture;
    const QSize small = CGdipButton::SizeForRow(CommandRow(), QSize(0, 0));
    const int listHeight = m_listInvoice->horizontalHeader()->height() + m_listInvoice->verticalHeader()->defaultSectionSize();
    const int height = capture.height() + m_comboStateFilter->height() + listHeight + small.height() + 5 * kGap;
    return {width, height + 2 * kGap};
}

int CViewExpenseList::ButtonRowsWidth(int paneHeight) const
{
    const ButtonRows rows = ButtonRowsFor(paneHeight);
    const int filterWidth = m_labelStateFilter->width() + m_comboStateFilter->width();
    return std::max({3 * rows.capture.width() + 2 * kGap, filterWidth, rows.commandPairWidth + kGap}) + 2 * kGap;
}

int CViewExpenseList::LeastUsefulWidth(int paneHeight) const
{
    // Taken from the choice, not the rows: every bill of the page is planned alike.
    const int smallColumn = static_cast<int>(24 * theCommonTool.GetDpiScale());
    int columns = uikit::TellingColumnsCommonWidth(*m_listInvoice, m_vecColumns, uikit::TellingInvoiceFields());
    if (columns == 0) {
        // None of them chosen: the first chosen column as wide as its title.
        const QFontMetrics titles = m_listInvoice->horizontalHeader()->fontMetrics();
        columns = titles.horizontalAdvance(QString(4, QChar(0x4E2D))) + titles.averageCharWidth() + 10;
    }
    const int scrollBar = m_listInvoice->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_listInvoice);
    const int list = 2 * smallColumn + columns + scrollBar + 2 * m_listInvoice->frameWidth() + 2 * kGap;
    return std::max(ButtonRowsWidth(paneHeight), list);
}

std::vector<CGdipButton*> CViewExpenseList::CaptureRow() const
{
    return {m_btnScanner, m_btnManual, m_btnImage};
}

std::vector<CGdipButton*> CViewExpenseList::CommandRow() const
{
    return {m_btnRecheck, m_btnDelete};
}

void CViewExpenseList::LockCommandButtons(bool bLock)
{
    for (CGdipButton* button : {m_btnScanner, m_btnBarcode, m_btnManual, m_btnImage, m_btnDelete, m_btnRecheck}) {
        button->SetBkRasterOp(CGdipButton::BkRasterOp::Whiteness);
        button->setEnabled(!bLock);
        button->SetEnabledLook(!bLock);
    }
    if (!bLock)
        m_checkSelectAll->setEnabled(true);
}

void CViewExpenseList::ShowBillControls(bool show)
{
    for (QWidget* control : std::initializer_list<QWidget*>{m_listInvoice, m_btnScanner, m_btnManual, m_btnImage,
                                                            m_btnRecheck, m_btnDelete, m_labelStateFilter,
                                                            m_comboStateFilter})
        control->setVisible(show);
    m_btnBarcode->hide();
}

// ---- the bill ----

void CViewExpenseList::SetStateFilter(int nIndex)
{
    m_comboStateFilter->setCurrentIndex(nIndex);
    m_nStateFilter = nIndex;
}

void CViewExpenseList::UpdateBillKeepInvoices(ReimbBillInfo bill)
{
    std::vector<InvoiceInfo> shown = std::move(m_bill.invoices);
    m_bill = std::move(bill);
    m_bill.invoices = std::move(shown);
}

void CViewExpenseList::SetBill(ReimbBillInfo bill)
{
    m_bill = std::move(bill);
    m_captureWatch.reset();
    // The bill came from a fresh read: answers of reads started before it are stale.
    ++m_nRereadGeneration;
    if (m_bill.userName.isEmpty()) {
        ShowBillControls(false);
        return;
    }
    ShowBillControls(true);

    const int top = m_listInvoice->GetTopIndex();
    SetupColumns();
    m_listInvoice->DeleteAllItems();
    for (const InvoiceInfo& invoice : m_bill.invoices)
        FillInvoiceRow(invoice, true, 0);
    SelectFirstRowOrClearImage();
    // After the selection, which would scroll row 0 into sight.
    if (top > 0 && top < m_listInvoice->GetItemCount())
        m_listInvoice->scrollTo(m_listInvoice->model()->index(top, 0), QAbstractItemView::PositionAtTop);
    AutoSizeColumns();
    LockCommandButtons(m_bill.reimbursementStateCode != billstate::kNotSubmittedState);
    StartReading(kReadIntervalMs);
    SyncHeaderCheck();
}

void CViewExpenseList::SelectFirstRowOrClearImage()
{
    if (m_listInvoice->GetItemCount() > 0)
        ChooseRow(0);
    else
        ClearPreviewImage();
}

void CViewExpenseList::ChooseRow(int row)
{
    // Selecting a row that already was selected starts its preview all the same.
    if (m_listInvoice->GetSelectedItem() == row)
        OnSelectedItemChanged(row);
    else
        m_listInvoice->SetSelectedItem(row);
    m_listInvoice->setCurrentIndex(m_listInvoice->model()->index(row, 0));
}

void CViewExpenseList::ClearPreviewImage()
{
    m_preview->Cancel();
    ShowPreviewBusy(false);
    if (m_formView && m_formView->m_pageImage)
        m_formView->m_pageImage->SetImage(QString(), 0, 0, 0, 1.0);
}

void CViewExpenseList::ShowPreviewBusy(bool busy)
{
    if (!busy)
        m_previewBusyDelay->stop();
    if (m_formView && m_formView->m_pageImage)
        m_formView->m_pageImage->ShowBusy(busy);
}

void CViewExpenseList::RefreshFormView()
{
    if (m_formView)
        m_formView->SetBill(m_bill, m_vecAllInvoices, false);
}

bool CViewExpenseList::RereadWhileWaiting(int filter, std::vector<InvoiceInfo>& shown, std::vector<InvoiceInfo>& all)
{
    ++m_nRereadGeneration;
    const BusyScope busy(*this);
    const int bid = m_bill.bid;
    const InvoiceOrdering ordering = theInvoiceSortRules.ForJob();
    struct Answer {
        int code = 0;
        QString message;
        std::vector<InvoiceInfo> shown;
        std::vector<InvoiceInfo> all;
    };
    // A failed read changes nothing, so the worker needs no copy of what the list shows.
    Answer answer = RunWithoutFreezing<Answer>(*m_readSign, [bid, filter, ordering] {
        Answer read;
        read.code = theWebClient.GetReim(bid, filter, &read.shown, &read.all, &ordering, &read.message);
        return read;
    });
    if (answer.code != 0) {
        ShowRereadFailure(answer.code, answer.message);
        return false;
    }
    shown = std::move(answer.shown);
    all = std::move(answer.all);
    return true;
}

void CViewExpenseList::OnStateFilterChange()
{
    const int chosen = m_comboStateFilter->currentIndex();
    std::vector<InvoiceInfo> shown;
    std::vector<InvoiceInfo> all;
    if (!RereadWhileWaiting(chosen, shown, all)) {
        // The rows still show the filter in force.
        m_comboStateFilter->setCurrentIndex(m_nStateFilter);
        return;
    }
    if (m_bClosing)
        return;
    m_nStateFilter = chosen;
    m_vecAllInvoices = std::move(all);
    m_listInvoice->SetHeaderCheck(false);
    RefillRows(std::move(shown));
    SelectFirstRowOrShowReview();
    RefreshFormView();
}

void CViewExpenseList::ShowStatus(const QString& text, const QColor& colour)
{
    if (auto* frame = qobject_cast<CMainFrame*>(window()))
        frame->SetStatusText(text, colour);
    emit statusTextShown(text, colour);
}

void CViewExpenseList::ShowRereadFailure(int code, const QString& message)
{
    QString text = QStringLiteral("发票列表未能读取：%1").arg(AnswerFailureText(code, message));
    if (m_listInvoice->GetItemCount() > 0)
        text += QStringLiteral(" 仍显示此前读取的内容。");
    ShowStatus(text, QColor(255, 0, 0));
    m_statusResetTimer.start();
    StopPolling();
}

// ---- check boxes ----

void CViewExpenseList::SyncHeaderCheck()
{
    m_listInvoice->SetHeaderCheckFromRows();
}

void CViewExpenseList::OnListClick(int row, int column)
{
    const bool flippedByList = m_listClicks.TakeFlippedByList();
    if (row >= 0 && column == 0 && !flippedByList)
        m_listInvoice->SetCheck(row, !m_listInvoice->GetCheck(row));
    SyncHeaderCheck();
    if (m_bill.reimbursementStateCode == billstate::kNotSubmittedState)
        OpenCellEditor(row, column);
}

void CViewExpenseList::OnSelectAll()
{
    const bool checked = m_checkSelectAll->isChecked();
    for (int row = 0; row < m_listInvoice->GetItemCount(); ++row)
        m_listInvoice->SetCheck(row, checked);
}

// ---- cell editors ----

void CViewExpenseList::OpenCellEditor(int row, int column)
{
    m_nEditRow = row;
    m_nEditCol = column;
    if (row < 0 || column < 0)
        return;
    const QString title = m_listInvoice->GetColumnTitle(column).left(256);
    const QRect cell = m_listInvoice->GetSubItemRect(row, column)
                           .translated(m_listInvoice->viewport()->mapTo(this, QPoint(0, 0)));
    const QString text = m_listInvoice->GetItemText(row, column);
    const bool attachment = static_cast<size_t>(row) < m_bill.invoices.size() &&
                            !CountsInBill(m_bill.invoices[static_cast<size_t>(row)]);
    if (title == QStringLiteral("事由") || (title == QStringLiteral("实报金额") && !attachment)) {
        m_editCell->setGeometry(cell);
        m_editCell->SetNumericOnly(title == QStringLiteral("实报金额"));
        m_editCell->setText(text);
        m_editCell->setCursorPosition(static_cast<int>(text.size()));
        m_editCell->show();
        m_editCell->setFocus(Qt::MouseFocusReason);
        m_editCell->raise();
    } else if (title == QStringLiteral("费用类型") && !attachment) {
        FillFeeTypeChoices(text);
        m_comboFeeType->setGeometry(cell.x(), cell.y(), cell.width(), cell.height() * kEditorRowHeights);
        // The drop-down list opens below the box; the box itself keeps the cell's height.
        m_comboFeeType->resize(cell.width(), cell.height());
        // The box opens on the fee type the cell shows, also where the rules file an invoice
        // without one of its own; leaving that entry chosen saves nothing (CommitFeeType).
        m_nFeeTypeOpenedAt = m_comboFeeType->findText(text, Qt::MatchExactly);
        m_comboFeeType->setCurrentIndex(m_nFeeTypeOpenedAt);
        m_comboFeeType->show();
        m_comboFeeType->setFocus(Qt::MouseFocusReason);
        m_comboFeeType->raise();
    }
}

void CViewExpenseList::DropFeeTypeEdit()
{
    {
        const QSignalBlocker quiet(m_comboFeeType);
        m_comboFeeType->setCurrentIndex(m_nFeeTypeOpenedAt);
    }
    m_nEditRow = -1;
    m_nEditCol = -1;
    // Hidden after the edit is forgotten: the focus leaving the box then saves nothing.
    m_comboFeeType->hide();
    m_listInvoice->setFocus(Qt::OtherFocusReason);
}

void CViewExpenseList::FillFeeTypeChoices(const QString& shown)
{
    // A travel bill's invoices are offered the built-in fee types of travel; another bill's only
    // what the settings set lists. Either way the fee type the cell shows is among them.
    const bool travel = m_bill.reimbursementTypeCode == kTravelReimbursementType;
    const QSignalBlocker quiet(m_comboFeeType);
    m_comboFeeType->clear();
    for (const QString& name : FeeTypeChoices(m_vecFeeType, travel, shown))
        m_comboFeeType->addItem(name);
}

bool CViewExpenseList::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched == m_comboFeeType && m_comboFeeType->isVisible() &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Escape gives up the editing: the box goes back to the fee type it opened on and closes
        // without saving (its list, when open, takes its own Escape first).
        DropFeeTypeEdit();
        return true;
    }
    if (event->type() == QEvent::FocusOut) {
        // A drop-down list taking the focus from its own box is no end of the editing, whatever reason
    // the window system gives (a list opened with Alt+Down takes it as the window's focus).
        const auto* focus = static_cast<QFocusEvent*>(event);
        if (watched == m_editCell && m_editCell->isVisible())
            CommitCellEdit();
        else if (watched == m_comboFeeType && m_comboFeeType->isVisible() && focus->reason() != Qt::PopupFocusReason &&
                 !m_comboFeeType->view()->isVisible())
            CommitFeeType();
    }
    return QWidget::eventFilter(watched, event);
}

// ---- capture host ----

void CViewExpenseList::SetTimer(int timerId, int intervalMs)
{
    if (m_bClosing)
        return;
    switch (timerId) {
    case kReadTimer:
        // Only a capture asks for this timer: at its start, after each invoice typed by hand, and
        // once its last worker ended.
        WatchCapture();
        if (m_capture->m_nRunningWorkers <= 0)
            m_captureWatch->roadEnded = true;
        StartReading(intervalMs);
        break;
    case kBindTimer:
        StartBinding(intervalMs);
        break;
    case kStatusResetTimer:
        m_statusResetTimer.start(intervalMs);
        break;
    case kProgressTimer:
        m_progressTimer.start(intervalMs);
        break;
    default:
        break;
    }
}

void CViewExpenseList::OnProgressTimer()
{
    if (m_capture->OnProgressTimer())
        m_progressTimer.stop();
}

void CViewExpenseList::CaptureStarting()
{
    WatchCapture();
}

void CViewExpenseList::RefreshList(ListRefreshSteps steps)
{
    // An unfiltered list already shows every invoice: nothing to read again.
    if (!steps.testFlag(ListRefreshStep::ResetCheckFilter) || m_nStateFilter == 0 || m_bClosing)
        return;
    m_comboStateFilter->setCurrentIndex(0);
    OnStateFilterChange();
}

void CViewExpenseList::RelayHotKey(int key)
{
    if (!m_formView)
        return;
    const int relayed = key == Qt::Key_P ? CViewExpenseShowTable::kRelayPrint : CViewExpenseShowTable::kRelayEnter;
    QMetaObject::invokeMethod(m_formView, "OnHotKeyRelay", Qt::QueuedConnection,
                              Q_ARG(int, CViewExpenseShowTable::kRelayModifier), Q_ARG(int, relayed));
}

void CViewExpenseList::EnterPressed()
{
    if (m_editCell->isVisible())
        CommitCellEdit();
}

// ---- closing ----

void CViewExpenseList::PrepareToClose()
{
    m_bClosing = true;
    StopPolling();
    m_statusResetTimer.stop();
    m_progressTimer.stop();
    m_preview->Cancel();
    m_setupRequests->stop();
    m_capture->CancelAndJoinWorkers();
    m_dlgProgress->CloseProgress();
    if (m_nBusyDepth == 0)
        emit closingDone();
}

void CViewExpenseList::LeaveBusy()
{
    if (--m_nBusyDepth == 0 && m_bClosing)
        emit closingDone();
}
