/*
 * Builds the purchase invoice page, sets it up at its first showing and runs its timers. The
 * constructor creates the controls, then the helpers that work on them, then the connections. The
 * data waits for OnInitialUpdate, which showEvent queues: it lays the page out, reads the first
 * page of invoices, fills the rows and only then creates the picture tabs and the keys. From there
 * the capture controller drives the page through the host methods, SetTimer to poll for new check
 * states and RefreshList to reset filters and read again. stopJobs ends all this background work
 * and also runs from the destructor.
 */
#include "invoicecapture/CViewBillInputPurchase.h"

#include "foundation/AnswerFailureText.h"
#include "foundation/CCommonTool.h"
#include "imaging/CPageBillInputShowImage.h"
#include "invoicecapture/BarCodeEdit.h"
#include "invoicecapture/CaptureController.h"
#include "invoiceface/CPageBillInputShowVirtualImage.h"
#include "shell/CParvaneSysAgentDoc.h"
#include "shell/RequestPoller.h"
#include "uikit/AcceleratorKeyFilter.h"
#include "uikit/AllPagesSelection.h"
#include "uikit/CDlgProgress.h"
#include "uikit/CDlgWaitingImg.h"
#include "uikit/CGdipButton.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/CheckResultPanel.h"
#include "uikit/InvoiceListColumns.h"
#include "uikit/SlowReadSign.h"
#include "uikit/WhiteReportPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTabWidget>
#include <QTimer>

namespace {

// The purchase list is view 1 of the column dictionary: every offered key may be a column, and
// the check-state column cannot be hidden from the menu.
ColumnChooser::Options PurchaseColumns()
{
    ColumnChooser::Options options;
    options.view = 1;
    options.greyedKeys = {QStringLiteral("examineState")};
    options.imageColumn = 1;
    return options;
}

CheckResultPanel::Rules PurchasePanelRules()
{
    CheckResultPanel::Rules rules;
    rules.rowCount = 5;
    rules.area = CheckResultPanel::ProportionalMargins();
    rules.firstButtonId = 51000;
    return rules;
}

}  // namespace

CViewBillInputPurchase::CViewBillInputPurchase(CParvaneSysAgentDoc* document, QWidget* parent)
    : QWidget(parent)
    , InvoiceListPageBase(*this, PurchaseColumns())
    , m_document(document)
    , m_controls(*this)
{
    setObjectName(QStringLiteral("CViewBillInputPurchase"));
    uikit::ApplyWhiteReportPage(*this);
    m_readSign = new SlowReadSign(*this);
    CreateControls();
    CreateWaitDialogs();
    // The panel takes the group box, the text label and the ignore button as they are now, so
    // CreateControls has to run before this line.
    m_checkPanel = std::make_unique<CheckResultPanel>(this, m_groupResults, m_staticResultText, m_btnIgnoreWarning,
                                                      PurchasePanelRules());
    m_capture = new CaptureController(*this, this);
    m_capture->SetBarCodeControls(m_btnBarCode, m_editBarCode);
    m_pollTimer = new RequestPoller(this);
    m_secondLookTimer = new RequestPoller(this);
    m_progressTimer = new QTimer(this);
    m_previewFetcher = new ImageFetcher(this);
    m_previewBusyDelay = new QTimer(this);
    m_previewBusyDelay->setSingleShot(true);
    m_previewBusyDelay->setInterval(kPreviewBusyAfterMs);
    // The connections use the list, the buttons, the timers, the fetcher and m_capture as senders
    // or receivers, so they are made once all of these exist.
    ConnectControls();
    // A null document is accepted; the page is then added to none.
    if (m_document)
        m_document->AddView(this);
}

CViewBillInputPurchase::~CViewBillInputPurchase()
{
    // This has to come first, while the members are still alive: the timer callbacks capture this,
    // and members such as m_checkPanel and m_shownChecks are destroyed as soon as this body ends.
    stopJobs();
}

void CViewBillInputPurchase::stopJobs()
{
    // The timers stop before the capture workers are joined, since a tick of the progress timer
    // calls into m_capture and a poll starts another page read.
    m_pollTimer->Stop();
    m_secondLookTimer->Stop();
    m_progressTimer->stop();
    m_previewFetcher->Cancel();
    StopSelectAllPages();
    m_capture->CancelAndJoinWorkers();
}

CGdipButton* CViewBillInputPurchase::addButton(Control id, const QString& caption)
{
    return m_controls.AddButton(id, caption);
}

QLabel* CViewBillInputPurchase::addLabel(Control id, const QString& text)
{
    return m_controls.AddLabel(id, text);
}

QWidget* CViewBillInputPurchase::control(Control id) const
{
    return m_controls.Find(id);
}

void CViewBillInputPurchase::CreateControls()
{
    m_btnScanner = addButton(ButtonScanner, QStringLiteral("扫描仪录入"));
    m_btnBarCode = addButton(ButtonBarCode, QStringLiteral("扫码枪录入"));
    m_btnExcel = addButton(ButtonExcel, QStringLiteral("EXCEL录入"));
    m_btnManual = addButton(ButtonManual, QStringLiteral("手动录入"));
    m_btnImages = addButton(ButtonImages, QStringLiteral("图片录入"));
    // Controls with a class of their own are created here and entered in m_controls by hand;
    // without that Add, control(id) would not find them. The buttons and labels go through the
    // addButton and addLabel helpers instead.
    m_editBarCode = new BarCodeEdit(this);
    m_editBarCode->setObjectName(QStringLiteral("edit1201"));
    m_controls.Add(EditBarCode, m_editBarCode);

    m_checkAllPages = new QCheckBox(QStringLiteral("所有页全选"), this);
    m_checkAllPages->setObjectName(QStringLiteral("check1208"));
    m_controls.Add(CheckAllPages, m_checkAllPages);
    m_staticExamineState = addLabel(StaticExamineState, QStringLiteral("审核状态:"));
    m_staticCollectionType = addLabel(StaticCollectionType, QStringLiteral("录入方式:"));
    m_comboExamineState = new QComboBox(this);
    m_comboExamineState->setObjectName(QStringLiteral("combo1158"));
    m_controls.Add(ComboExamineState, m_comboExamineState);
    m_comboCollectionType = new QComboBox(this);
    m_comboCollectionType->setObjectName(QStringLiteral("combo1159"));
    m_controls.Add(ComboCollectionType, m_comboCollectionType);

    m_listInvoice = new CListCtrlCl(this);
    m_listInvoice->setObjectName(QStringLiteral("list1157"));
    m_listInvoice->SetShowSelectionAlways(true);
    m_controls.Add(ListInvoices, m_listInvoice);

    m_btnFirst = addButton(ButtonFirstPage, QStringLiteral("首页"));
    m_btnPrev = addButton(ButtonPrevPage, QStringLiteral("上一页"));
    m_btnNext = addButton(ButtonNextPage, QStringLiteral("下一页"));
    m_btnLast = addButton(ButtonLastPage, QStringLiteral("尾页"));
    m_editPage = m_controls.AddPageBox(EditPage);
    m_staticPageText = addLabel(StaticPageText, QString());

    m_btnReverify = addButton(ButtonReverify, QStringLiteral("重审"));
    m_btnDelete = addButton(ButtonDelete, QStringLiteral("删除"));
    m_btnAutoBind = addButton(ButtonAutoBind, QStringLiteral("自动关联"));
    m_btnPutIn = addButton(ButtonPutIn, QStringLiteral("入库"));

    m_groupResults = new QGroupBox(QStringLiteral("自动审核结果"), this);
    m_groupResults->setObjectName(QStringLiteral("group1165"));
    m_controls.Add(GroupResults, m_groupResults);
    // The word is only a filler: OnInitialUpdate clears it before the first read.
    m_staticResultText = addLabel(StaticResultText, QStringLiteral("Static"));
    m_staticResultText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The palette is a copy, so the changed colour takes effect only through setPalette.
    // WindowText is the role a label draws its text with.
    QPalette red = m_staticResultText->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    m_staticResultText->setPalette(red);
    m_btnIgnoreWarning = addButton(ButtonIgnoreWarning, QStringLiteral("忽略本警告"));

    m_tab = new QTabWidget(this);
    m_tab->setObjectName(QStringLiteral("tab1164"));
    m_tab->setTabPosition(QTabWidget::South);
    m_controls.Add(TabPictures, m_tab);
}

void CViewBillInputPurchase::ConnectControls()
{
    connect(m_btnScanner, &QAbstractButton::clicked, m_capture, &CaptureController::OnBnClickedScanner);
    connect(m_btnBarCode, &QAbstractButton::clicked, m_capture, &CaptureController::OnBnClickedBarCode);
    connect(m_btnExcel, &QAbstractButton::clicked, m_capture, &CaptureController::OnBnClickedExcelInput);
    connect(m_btnManual, &QAbstractButton::clicked, m_capture, &CaptureController::OnBnClickedManualInput);
    connect(m_btnImages, &QAbstractButton::clicked, m_capture, &CaptureController::OnBnClickedImageFiles);
    // The timer repeats until OnProgressTimer returns true, which ends the run; SetTimer with
    // kProgressTimer starts it again.
    connect(m_progressTimer, &QTimer::timeout, this, [this] {
        if (m_capture->OnProgressTimer())
            m_progressTimer->stop();
    });

    ConnectListControls({m_listInvoice, m_checkAllPages, m_btnFirst, m_btnPrev, m_btnNext, m_btnLast});
    // The activated signal comes only from a choice by the user, not from setCurrentIndex, so
    // RefreshList can put both filters back to their first item without causing another read.
    connect(m_comboExamineState, &QComboBox::activated, this, &CViewBillInputPurchase::OnCbnSelchangeFilter);
    connect(m_comboCollectionType, &QComboBox::activated, this, &CViewBillInputPurchase::OnCbnSelchangeFilter);

    connect(m_listInvoice, &CListCtrlCl::selectedItemChanged, this, &CViewBillInputPurchase::OnLvnItemchangedList);
    m_listInvoice->installEventFilter(this);
    connect(m_btnIgnoreWarning, &QAbstractButton::clicked, this, &CViewBillInputPurchase::OnBnClickedIgnoreWarning);
    connect(m_btnAutoBind, &QAbstractButton::clicked, this, &CViewBillInputPurchase::OnBnClickedAutoBind);
    connect(m_btnReverify, &QAbstractButton::clicked, this, &CViewBillInputPurchase::OnBnClickedReverify);
    connect(m_btnPutIn, &QAbstractButton::clicked, this, &CViewBillInputPurchase::OnBnClickedPutIn);
    connect(m_btnDelete, &QAbstractButton::clicked, this, &CViewBillInputPurchase::OnBnClickedDelete);
    // Connected to clicked and not to toggled: setChecked emits no clicked, so code that makes the
    // box follow the selection does not run this handler and change the selection in turn.
    connect(m_checkAllPages, &QAbstractButton::clicked, this, &CViewBillInputPurchase::OnBnClickedAllPages);

    connect(m_tab, &QTabWidget::currentChanged, this, &CViewBillInputPurchase::OnTcnSelchangeTab);
    // Each answer carries the number of its request. If request 7 is answered when
    // m_previewRequest is already 8, the picture belongs to an earlier choice and is dropped.
    connect(m_previewFetcher, &ImageFetcher::fetched, this, [this](quint64 request, const ImageFetcher::Result& result) {
        if (request == m_previewRequest)
            OnPreviewReady(result);
    });
    // m_pageImage stays null until CreatePicturePages has run, hence the test.
    connect(m_previewBusyDelay, &QTimer::timeout, this, [this] {
        if (m_pageImage)
            m_pageImage->ShowBusy(true);
    });
}

void CViewBillInputPurchase::InstallKeys()
{
    // The capture keys (Enter to the bar-code reader, Ctrl+Enter relayed, Ctrl+N swallowed) and
    // the page's own.
    m_keys = &m_capture->InstallKeys(this);
    InstallListKeys(*m_keys);
    // Going through click() keeps the key in step with the button: a disabled button ignores it,
    // and the handler runs by the same connection as with the mouse.
    m_keys->SetAction(QKeyCombination(Qt::NoModifier, Qt::Key_Delete), [this] { m_btnDelete->click(); });
    // The paging keys with Shift held page nowhere, and go nowhere else either.
    for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::ShiftModifier),
                                                  Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier)}) {
        m_keys->SetAction(QKeyCombination(modifiers, Qt::Key_PageDown), [] {});
        m_keys->SetAction(QKeyCombination(modifiers, Qt::Key_PageUp), [] {});
    }
}

void CViewBillInputPurchase::OnInitialUpdate()
{
    if (m_initialised)
        return;
    // Set before the read, so that a second queued call returns above and a resize from now on
    // shows the check results again. It stays set when the first read fails, so a later showing
    // does not repeat the set-up.
    m_initialised = true;
    m_btnBarCode->hide();
    m_btnIgnoreWarning->hide();
    m_staticResultText->clear();

    Paging().SetKeyTips();
    m_checkAllPages->setToolTip(QStringLiteral("Ctrl + A"));
    m_btnDelete->setToolTip(QStringLiteral("Delete"));
    m_btnPutIn->setToolTip(QStringLiteral("Ctrl + Enter"));
    m_btnAutoBind->setToolTip(QStringLiteral("自动关联附件"));

    // The order matters: the page size is the number of rows visible in the list, which is known
    // only once the list has its place, and it is taken before the first page is read. Until then
    // m_nPageSize holds its default of 35.
    LayoutControls();
    InitFilterCombos();
    InitListColumns();
    LoadButtonImages();
    uikit::LoadAttachmentPictures(*m_listInvoice);
    m_nPageSize = m_listInvoice->GetVisibleRowCount();

    // Code 0 is success and every other code is reported. Only the two codes tested below end the
    // set-up, leaving m_pageImage, m_pageVirtual and m_keys null; with any other code the answer's
    // invoices and counts are stored and shown as they came.
    PurchasePageRead::Answer answer = ReadCurrentPage();
    if (answer.code != 0)
        TellReadFailure(answer.code, answer.message);
    if (answer.code == -1 || answer.code == kNoTimelyAnswerCode)
        return;  // an unreadable answer or none in time: no rows, no picture tabs, no keys
    // The invoices are moved out of the answer here, so the loop below reads them from
    // PageInvoices() and not from answer.
    StorePage(std::move(answer.invoices), answer.total, answer.pageCount);
    for (const InvoiceInfo& invoice : PageInvoices())
        FillInvoiceRow(invoice, true, 0);
    AutoSizeColumns();
    UpdatePageText();
    m_editPage->setText(QString::number(CurrentPage()));

    CreatePicturePages();
    InstallKeys();
    m_listInvoice->setFocus();
}

void CViewBillInputPurchase::CreatePicturePages()
{
    m_pageImage = new CPageBillInputShowImage(m_tab);
    m_pageImage->setObjectName(QStringLiteral("pageImage"));
    // The words of a picture that did not come ask for it again when clicked.
    connect(m_pageImage, &CImageViewerPage::againAsked, this, &CViewBillInputPurchase::StartPreview);
    m_pageVirtual = new CPageBillInputShowVirtualImage(m_tab);
    m_pageVirtual->setObjectName(QStringLiteral("pageVirtual"));
    // Selecting a tab would already report the choice; the pages only exist from here on.
    const QSignalBlocker quiet(m_tab);
    // The order of adding fixes the tab numbers: 0 is the scanned picture, 1 the one drawn from
    // the invoice's fields. The page opens on tab 1.
    m_tab->addTab(m_pageImage, QStringLiteral("原始图片"));
    m_tab->addTab(m_pageVirtual, QStringLiteral("虚拟图片"));
    m_pageImage->FitToWindow();
    m_tab->setCurrentIndex(1);
}

void CViewBillInputPurchase::showEvent(QShowEvent* event)
{
    // The set-up is queued, so it runs from the event loop after this handler has returned, not in
    // the middle of the showing. A page shown twice before that queues it twice, and the guard in
    // OnInitialUpdate lets only the first call through.
    QWidget::showEvent(event);
    // The switcher places the page before it shows it: the first showing sets it up at its size.
    if (!m_initialised)
        QMetaObject::invokeMethod(this, &CViewBillInputPurchase::OnInitialUpdate, Qt::QueuedConnection);
}

void CViewBillInputPurchase::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Also needed before the set-up, when the page gets its first size. The check results are laid
    // out anew only after it; ShowCheckResults takes its vector by value, so it works on a copy of
    // m_shownChecks.
    LayoutControls();
    if (m_initialised)
        ShowCheckResults(m_shownChecks);
}

void CViewBillInputPurchase::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // The blue lines under the capture band and down the middle.
    const int band = height() / 12;
    // With a page 1200 wide and 900 high, the band ends at 75: one line runs across at that
    // height, the other from there down to the bottom at x 600.
    QPainter painter(this);
    painter.setPen(QPen(QColor(99, 191, 239), 2));
    painter.drawLine(0, band, width(), band);
    painter.drawLine(int(width() * 0.5), band, int(width() * 0.5), height());
}

void CViewBillInputPurchase::LoadButtonImages()
{
    const std::pair<CGdipButton*, unsigned> pictures[] = {
        {m_btnScanner, 414}, {m_btnBarCode, 415}, {m_btnExcel, 416},          {m_btnManual, 417},   {m_btnImages, 413},
        {m_btnReverify, 431}, {m_btnDelete, 404},  {m_btnPutIn, 403}, {m_btnIgnoreWarning, 548}, {m_btnAutoBind, 545},
    };
    for (const auto& [button, picture] : pictures)
        button->LoadNormalImage(picture, QStringLiteral("PNG"));
    Paging().LoadPictures();
}

// ---- timers ----

void CViewBillInputPurchase::SetPollIntervals(int pollMs, int secondLookMs)
{
    m_nPollInterval = pollMs;
    m_nSecondLookInterval = secondLookMs;
}

void CViewBillInputPurchase::SetTimer(int timerId, int intervalMs)
{
    // The progress timer is a plain repeating QTimer that reads no page, so it neither uses a
    // poller nor stops one. Of the other ids only the two page timers are known; the rest are
    // ignored.
    if (timerId == kProgressTimer) {
        m_progressTimer->start(intervalMs);
        return;
    }
    RequestPoller* poller = timerId == kPollTimer ? m_pollTimer : timerId == kSecondLookTimer ? m_secondLookTimer : nullptr;
    if (!poller)
        return;
    // Timer 1 takes over from a later look still due, so two reads of the page never overlap.
    if (timerId == kPollTimer)
        m_secondLookTimer->Stop();
    // Each read carries the query it asked, so an answer for a page no longer shown is dropped.
    using Polled = std::pair<PurchasePageRead::Query, PurchasePageRead::Answer>;
    // The first lambda takes the current query and returns a job that holds its own copy, so the
    // job, when it runs, uses no member of the page. The second receives the query together with
    // the answer and passes both on with the timer's id, since one callback serves both pollers.
    poller->Start<Polled>(
        std::chrono::milliseconds(intervalMs),
        [this]() -> std::function<Polled()> {
            return [query = CurrentQuery()] { return Polled(query, PurchasePageRead::Read(query)); };
        },
        [this, timerId](Polled polled) { OnPollAnswer(timerId, polled.first, std::move(polled.second)); });
}

void CViewBillInputPurchase::KillTimer(int timerId)
{
    // An unknown id stops nothing, just as SetTimer starts nothing for it.
    if (timerId == kPollTimer)
        m_pollTimer->Stop();
    else if (timerId == kSecondLookTimer)
        m_secondLookTimer->Stop();
    else if (timerId == kProgressTimer)
        m_progressTimer->stop();
}

bool CViewBillInputPurchase::IsTimerRunning(int timerId) const
{
    if (timerId == kPollTimer)
        return m_pollTimer->IsActive();
    if (timerId == kSecondLookTimer)
        return m_secondLookTimer->IsActive();
    // An unknown id counts as not running.
    return timerId == kProgressTimer && m_progressTimer->isActive();
}

// ---- capture host ----

void CViewBillInputPurchase::RefreshList(ListRefreshSteps steps)
{
    // The steps are flags and may be combined; they run in this fixed order, whatever the caller
    // wrote. The filter texts have to be emptied before a reload, because the read asks with the
    // current filters: the other way round, the first page would still come filtered.
    if (steps & ListRefreshStep::ClearFilterTexts) {
        m_strExamineState.clear();
        m_strCollectionType.clear();
    }
    if (steps & ListRefreshStep::ReloadFirstPage)
        ReloadFirstPage();
    if (steps & ListRefreshStep::ReloadCurrentPage) {
        RefillList();
    }
    if (steps & ListRefreshStep::SelectFirstFilters) {
        // This only brings the boxes into line with the emptied filter texts; it neither changes
        // those texts nor reads a page.
        m_comboExamineState->setCurrentIndex(0);
        m_comboCollectionType->setCurrentIndex(0);
    }
}

void CViewBillInputPurchase::RelayHotKey(int key)
{
    // Ctrl+Enter stores the ticked verified invoices.
    if (key == Qt::Key_Return)
        m_btnPutIn->click();
}

void CViewBillInputPurchase::EnterPressed()
{
    // Enter has two meanings on this page, and the focus decides: in the page box it goes to the
    // typed page, anywhere else it hands the bar-code text to the capture controller.
    if (m_editPage->hasFocus())
        OnPageEditEnter();
    else
        m_capture->ParseBarCodeText();
}
