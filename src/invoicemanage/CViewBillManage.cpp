/*
 * Builds the invoice management page, with its filters, company and time trees, invoice list,
 * commands and paging, and connects them to their handlers. The constructor creates and connects
 * the widgets, while the first showing queues OnInitialUpdate(), which lays them out and fills the
 * columns, combos and trees. m_keys doubles as the mark that this setup has run: it is null until
 * InstallKeys(), and showEvent(), event() and OnInitialUpdate() test it. Export, print and delete
 * reach the same handlers from their buttons and from their shortcuts. CallService() wraps a
 * service request in the page's busy sign and its waiting.
 */
#include "invoicemanage/CViewBillManage.h"

#include "export/ExportDialogQuestions.h"
#include "platform/MessageBox.h"
#include "shell/CParvaneSysAgentDoc.h"
#include "shell/RequestPoller.h"
#include "shell/PageRequestWait.h"
#include "uikit/AcceleratorKeyFilter.h"
#include "uikit/AllPagesSelection.h"
#include "uikit/CCheckCombox.h"
#include "uikit/CDateTimeCtrlEX.h"
#include "uikit/CDlgProgress.h"
#include "uikit/CDlgWaitingImg.h"
#include "uikit/CGdipButton.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/InvoiceListColumns.h"
#include "uikit/ReadableSelection.h"
#include "uikit/Restrict_Edit.h"
#include "uikit/ReportListSizing.h"
#include "uikit/SlowReadSign.h"
#include "uikit/ScreenFit.h"
#include "uikit/WhiteReportPage.h"
#include "uikit/WholeNamesTree.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Button faces without words, in the colours of 导出 and 打印 (green) and of 重新审核 (orange).
constexpr unsigned kWordlessGreenFace = 498;
constexpr unsigned kWordlessOrangeFace = 477;

// The management list is view 2 of the column dictionary; these keys are never its columns.
ColumnChooser::Options ManagementColumns()
{
    ColumnChooser::Options options;
    options.view = 2;
    options.excludedKeys = {QStringLiteral("examineState"), QStringLiteral("inputType"),
                            QStringLiteral("reimbursementState"), QStringLiteral("inputTime"),
                            QStringLiteral("pushState")};
    options.imageColumn = 1;
    return options;
}

}  // namespace

// The order counts: ConnectControls() uses the widgets and the timer made above it, so it follows
// them. The page registers with the document last, when it is fully built; without a document it
// is simply not registered.
CViewBillManage::CViewBillManage(CParvaneSysAgentDoc* document, QWidget* parent)
    : QWidget(parent)
    , InvoiceListPageBase(*this, ManagementColumns())
    , m_document(document)
    , m_controls(*this)
{
    setObjectName(QStringLiteral("CViewBillManage"));
    uikit::ApplyWhiteReportPage(*this);
    m_readSign = new SlowReadSign(*this);
    CreateControls();
    CreateWaitDialogs();
    m_progressJobs = new ProgressJobRunner(ProgressDialog(), this);
    m_reloadPoller = new RequestPoller(this);
    m_exportQuestions = std::make_unique<ExportDialogQuestions>();
    m_deleteRightTimer = new QTimer(this);
    ConnectControls();
    if (m_document)
        m_document->AddView(this);
}

// The jobs are stopped here because this class's members still exist at this point. The base class
// destructors, which delete the child widgets, run only afterwards.
CViewBillManage::~CViewBillManage()
{
    stopJobs();
}

// The label is kept in m_labels under its number and returned, so a caller can change it at once,
// as the dashes between two range fields do to be centred.
QLabel* CViewBillManage::addLabel(int id, const QString& text)
{
    auto* label = new QLabel(text, m_filterBody);
    label->setObjectName(QStringLiteral("static%1").arg(id));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_labels[id] = label;
    return label;
}

// The edit becomes a child of the filter body, so it scrolls with the other filters; m_filterBody
// has to exist before the first call.
Restrict_Edit* CViewBillManage::addEdit(Control id)
{
    auto* edit = new Restrict_Edit(m_filterBody);
    edit->setObjectName(QStringLiteral("edit%1").arg(id));
    return m_controls.Add(id, edit);
}

CGdipButton* CViewBillManage::addButton(Control id, const QString& caption)
{
    return m_controls.AddButton(id, caption);
}

// Finds the widgets registered in m_controls. The captions made by addLabel() are not among them;
// they are kept in m_labels.
QWidget* CViewBillManage::control(Control id) const
{
    return m_controls.Find(id);
}

// Gives the widgets their parents, names and registrations; their places come later from
// LayoutControls(). Qt takes its default tab order from the order of creation, so moving a block
// here can change where the Tab key goes next.
void CViewBillManage::CreateControls()
{
    // Made first because addLabel(), addEdit() and the combo and date boxes below use it as their
    // parent.
    m_filterBody = new QWidget;
    m_filterBlock = new uikit::ScrollingBody(m_filterBody, this);
    m_filterBlock->setObjectName(QStringLiteral("filterBlock"));
    // The layout gives the body the size its labels and boxes need.
    m_filterBlock->setWidgetResizable(false);
    // The filters scroll sideways only, when the body is wider than the block. There is no bar for
    // the height, so the block has to be given the full height of its rows.
    m_filterBlock->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_filterBlock->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    addLabel(1317, QStringLiteral("发票代码:"));
    m_editInvoiceCode = addEdit(EditInvoiceCode);
    addLabel(1318, QStringLiteral("发票号码:"));
    m_editInvoiceNumber = addEdit(EditInvoiceNumber);
    addLabel(1319, QStringLiteral("录入方式:"));
    m_comboCollectionType = new QComboBox(m_filterBody);
    m_controls.Add(ComboCollectionType, m_comboCollectionType);
    addLabel(1320, QStringLiteral("录 入 人:"));
    m_editInputer = addEdit(EditInputer);
    addLabel(1321, QStringLiteral("发票类型:"));
    m_comboInvoiceType = new CCheckCombox(m_filterBody);
    m_controls.Add(ComboInvoiceType, m_comboInvoiceType);
    addLabel(1322, QStringLiteral("报 销 人:"));
    m_editUserName = addEdit(EditUserName);
    addLabel(1323, QStringLiteral("销方名称:"));
    m_editSalesName = addEdit(EditSalesName);
    addLabel(1626, QStringLiteral("购方名称:"));
    m_editPurchaserName = addEdit(EditPurchaserName);
    addLabel(1325, QStringLiteral("货物名称:"));
    m_editCommodityName = addEdit(EditCommodityName);
    addLabel(1350, QStringLiteral("重    审:"));
    m_comboRecheck = new QComboBox(m_filterBody);
    m_controls.Add(ComboRecheck, m_comboRecheck);
    addLabel(1326, QStringLiteral("金    额:"));
    m_editAmountFrom = addEdit(EditAmountFrom);
    addLabel(1327, QStringLiteral("—"))->setAlignment(Qt::AlignCenter);
    m_editAmountTo = addEdit(EditAmountTo);
    addLabel(1324, QStringLiteral("开票日期:"));
    m_dateFrom = new CDateTimeCtrlEX(m_filterBody);
    m_controls.Add(DateBillingFrom, m_dateFrom);
    addLabel(1328, QStringLiteral("—"))->setAlignment(Qt::AlignCenter);
    m_dateTo = new CDateTimeCtrlEX(m_filterBody);
    m_controls.Add(DateBillingTo, m_dateTo);
    // The names are chosen by comparing pointers: the collection type becomes combo1238, the
    // recheck box combo1351 and whatever remains combo1227, here the invoice type. Another combo
    // added to this list would also be named combo1227 unless it gets a case of its own.
    for (QComboBox* combo : {static_cast<QComboBox*>(m_comboCollectionType), static_cast<QComboBox*>(m_comboInvoiceType),
                             m_comboRecheck})
        combo->setObjectName(QStringLiteral("combo%1").arg(combo == m_comboCollectionType ? 1238
                                                           : combo == m_comboRecheck  ? 1351
                                                                                      : 1227));
    m_dateFrom->setObjectName(QStringLiteral("date1236"));
    m_dateTo->setObjectName(QStringLiteral("date1299"));
    m_btnQuery = addButton(ButtonQuery, QStringLiteral("查询"));
    m_btnReset = addButton(ButtonReset, QStringLiteral("重置"));

    m_editCompanySearch = new QLineEdit(this);
    m_editCompanySearch->setObjectName(QStringLiteral("edit1745"));
    m_controls.Add(EditCompanySearch, m_editCompanySearch);
    m_treeCompany = new QTreeWidget(this);
    m_treeCompany->setObjectName(QStringLiteral("tree1744"));
    m_controls.Add(TreeCompany, m_treeCompany);
    m_treeTime = new QTreeWidget(this);
    m_treeTime->setObjectName(QStringLiteral("tree1237"));
    m_controls.Add(TreeTime, m_treeTime);
    // With the custom policy Qt emits customContextMenuRequested on a right click instead of
    // opening a menu itself; ConnectControls() answers that signal for the time tree.
    for (QTreeWidget* tree : {m_treeCompany, m_treeTime}) {
        tree->setHeaderHidden(true);
        tree->setRootIsDecorated(true);
        tree->setSelectionMode(QAbstractItemView::SingleSelection);
        tree->setIconSize(QSize(24, 24));
        tree->setContextMenuPolicy(Qt::CustomContextMenu);
        uikit::ElideNamesWithTips(tree);
        uikit::ShowSelectionReadably(*tree);
    }
    // The companies have no children: without the expander's empty gutter before them a long
    // name keeps that room for its last characters.
    m_treeCompany->setRootIsDecorated(false);

    m_listInvoice = new CListCtrlCl(this);
    m_listInvoice->setObjectName(QStringLiteral("list1229"));
    m_controls.Add(ListInvoices, m_listInvoice);

    m_checkAllPages = new QCheckBox(QStringLiteral("所有页全选"), this);
    m_checkAllPages->setObjectName(QStringLiteral("check1250"));
    m_controls.Add(CheckAllPages, m_checkAllPages);
    m_btnReverify = addButton(ButtonReverify, QStringLiteral("重新审核"));
    m_btnExport = addButton(ButtonExport, QStringLiteral("导   出"));
    m_btnPrint = addButton(ButtonPrint, QStringLiteral("打   印"));
    m_btnDelete = addButton(ButtonDelete, QStringLiteral("删除"));
    // Hiding the button does not switch off Shift + Delete, which InstallKeys() ties straight to
    // OnBnClickedDelete() and not to the button.
    m_btnDelete->hide();
    m_staticBandText = new QLabel(this);
    m_staticBandText->setObjectName(QStringLiteral("static1329"));
    // A button's height holds two lines of the program's text: an export's end text may take both.
    m_staticBandText->setWordWrap(true);
    m_controls.Add(StaticBandText, m_staticBandText);
    m_btnFirst = addButton(ButtonFirstPage, QStringLiteral("首  页"));
    m_btnPrev = addButton(ButtonPrevPage, QStringLiteral("上一页"));
    m_btnNext = addButton(ButtonNextPage, QStringLiteral("下一页"));
    m_btnLast = addButton(ButtonLastPage, QStringLiteral("尾 页"));
    m_editPage = m_controls.AddPageBox(EditPage);
    m_staticPageSummary = new QLabel(this);
    m_staticPageSummary->setObjectName(QStringLiteral("static1239"));
    m_staticPageSummary->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_controls.Add(StaticPageSummary, m_staticPageSummary);
}

// Runs before the combos and trees are filled, so it matters which signals also fire when code
// changes a widget. Those chosen for the buttons and combos report the user's actions, while the
// search text and the time tree's selection also report changes made by code.
void CViewBillManage::ConnectControls()
{
    connect(m_btnQuery, &QAbstractButton::clicked, this, &CViewBillManage::OnBnClickedQuery);
    connect(m_btnReset, &QAbstractButton::clicked, this, &CViewBillManage::OnBnClickedReset);
    ConnectListControls({m_listInvoice, m_checkAllPages, m_btnFirst, m_btnPrev, m_btnNext, m_btnLast});
    connect(m_btnExport, &QAbstractButton::clicked, this, &CViewBillManage::ExportInvoices);
    connect(m_btnPrint, &QAbstractButton::clicked, this, &CViewBillManage::PrintInvoices);
    connect(m_btnReverify, &QAbstractButton::clicked, this, &CViewBillManage::OnBnClickedReverify);
    connect(m_btnDelete, &QAbstractButton::clicked, this, &CViewBillManage::OnBnClickedDelete);
    // The signal is clicked and not toggled: setChecked() does not emit it, so OnInitialUpdate()
    // can clear the box without running the handler.
    connect(m_checkAllPages, &QAbstractButton::clicked, this, &CViewBillManage::OnBnClickedSelectAllPages);
    connect(m_deleteRightTimer, &QTimer::timeout, this, &CViewBillManage::OnDeleteRightTimer);
    // QComboBox emits activated only when the user picks an entry, so filling the combo or setting
    // its index in code does not run the handler.
    connect(m_comboCollectionType, &QComboBox::activated, this, &CViewBillManage::OnCbnSelchangeInputMethod);
    connect(m_comboRecheck, &QComboBox::activated, this, &CViewBillManage::OnCbnSelchangeRecheck);
    connect(m_comboInvoiceType, &CCheckCombox::itemToggled, this, &CViewBillManage::OnCbnSelchangeInvoiceType);

    // Enter starts 查询 in every filter edit but the reimburser's.
    for (Restrict_Edit* edit : {m_editInvoiceCode, m_editInvoiceNumber, m_editInputer, m_editSalesName,
                                m_editPurchaserName, m_editCommodityName, m_editAmountFrom, m_editAmountTo})
        connect(edit, &QLineEdit::returnPressed, this, &CViewBillManage::OnFilterEditEnter);
    connect(m_editPage, &QLineEdit::returnPressed, this, &CViewBillManage::OnPageBoxEnter);
    // This fires at each typed character and also when code sets the text, unlike returnPressed on
    // the next line.
    connect(m_editCompanySearch, &QLineEdit::textChanged, this, &CViewBillManage::OnEnChangeCompanySearch);
    connect(m_editCompanySearch, &QLineEdit::returnPressed, this, &CViewBillManage::OnCompanySearchEnter);

    // A click is the mouse's way to choose a company. The arrow keys do not emit itemClicked, so
    // the event filter installed below handles them.
    connect(m_treeCompany, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item, int) { OnNMClickCompanyTree(item); });
    m_treeCompany->installEventFilter(this);
    // Fires for mouse, keyboard and code alike, so the handler can also run while the tree is
    // being filled or cleared.
    connect(m_treeTime, &QTreeWidget::itemSelectionChanged, this, &CViewBillManage::OnTvnSelchangedTimeTree);
    connect(m_treeTime, &QWidget::customContextMenuRequested, this, &CViewBillManage::OnNMRClickTimeTree);
}

// Creates the filter that m_keys points to, and with it marks the page as set up. The list's own
// keys are added first; the three commands then call the same methods as their buttons.
void CViewBillManage::InstallKeys()
{
    m_keys = new AcceleratorKeyFilter(this);
    InstallListKeys(*m_keys);
    m_keys->SetAction(QKeyCombination(Qt::ControlModifier, Qt::Key_E), [this] { ExportInvoices(); });
    m_keys->SetAction(QKeyCombination(Qt::ControlModifier, Qt::Key_P), [this] { PrintInvoices(); });
    m_keys->SetAction(QKeyCombination(Qt::ShiftModifier, Qt::Key_Delete), [this] { OnBnClickedDelete(); });
}

// Sets the page up once. If the page is hidden and shown again before the first queued call has
// run, a second call is waiting too; it finds m_keys set and returns.
void CViewBillManage::OnInitialUpdate()
{
    if (m_keys)
        return;
    InstallKeys();

    m_btnExport->setToolTip(QStringLiteral("Ctrl + E"));
    m_btnDelete->setToolTip(QStringLiteral("Shift + Delete"));
    m_btnPrint->setToolTip(QStringLiteral("Ctrl + P"));
    Paging().SetKeyTips();
    m_checkAllPages->setToolTip(QStringLiteral("Ctrl + A"));
    m_editCompanySearch->setPlaceholderText(QStringLiteral("查询公司"));

    LayoutControls();
    InitListColumns();
    InitFilterCombos();
    // The combos' choices decide the room they take.
    LayoutControls();
    uikit::LoadAttachmentPictures(*m_listInvoice);
    LoadButtonImages();
    // The page size is the number of rows the list shows at its present height, so 20 visible rows
    // give "20". The list therefore has to be laid out before this line.
    m_strPageSize = QString::number(m_listInvoice->GetVisibleRowCount());
    UpdatePageText();
    // The format is a single blank, with no day, month or year in it, so neither box shows a date
    // at the start.
    m_dateFrom->SetFormat(QStringLiteral(" "));
    m_dateTo->SetFormat(QStringLiteral(" "));
    m_checkAllPages->setChecked(false);

    InitTreeImageList();
    // Without an answer the company tree is left as it is. If it is then empty there is no current
    // item, the step below is skipped, and m_nOrgId keeps its value with no time nodes loaded.
    if (std::optional<std::vector<CompanyInfo>> companies = LoadCompanies())
        FillCompanyTree(std::move(*companies));
    // The company's number is stored with the tree item under Qt::UserRole, apart from the name it
    // shows. It is kept in m_nOrgId and used at once to load that company's time nodes.
    if (QTreeWidgetItem* company = m_treeCompany->currentItem()) {
        m_nOrgId = company->data(0, Qt::UserRole).toInt();
        LoadTimeNodes(m_nOrgId);
    }
    m_listInvoice->setFocus();
}

// The setup is queued, not called, so it runs from the event loop after the show event has been
// handled. Qt drops the queued call if the page is destroyed first.
void CViewBillManage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The switcher places the page before it shows it: the first showing sets it up at its size.
    if (!m_keys)
        QMetaObject::invokeMethod(this, &CViewBillManage::OnInitialUpdate, Qt::QueuedConnection);
}

void CViewBillManage::pageShownAgain()
{
    RefreshCompanyTree();
}

// Layout requests that arrive before the setup has run cause no layout here. The event goes on to
// QWidget in either case.
bool CViewBillManage::event(QEvent* event)
{
    // The trees ask for it once their names changed: their panes follow the names' widths.
    if (event->type() == QEvent::LayoutRequest && m_keys)
        LayoutControls();
    return QWidget::event(event);
}

// There is no test of m_keys here, unlike in event(): the page can get its size before its first
// showing, so LayoutControls() has to work while the columns, combos and trees are still empty.
void CViewBillManage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutControls();
}

void CViewBillManage::LoadButtonImages()
{
    // 重新审核, 导出 and 打印 stand on faces without words and write their own captions: the
    // faces with words (打印's drawn for the larger buttons of the bill form) put captions of
    // three sizes in one row, blurred where the faces are scaled down. They write them at the
    // size of the words on the paging buttons' faces in the same row (14 on 35), which is 13 on
    // the 32-pixel faces.
    const std::pair<CGdipButton*, unsigned> pictures[] = {
        {m_btnExport, kWordlessGreenFace}, {m_btnPrint, kWordlessGreenFace},     {m_btnQuery, 433},
        {m_btnReset, 432},                 {m_btnReverify, kWordlessOrangeFace}, {m_btnDelete, 404},
    };
    for (const auto& [button, picture] : pictures)
        button->LoadNormalImage(picture, QStringLiteral("PNG"));
    // The size follows from the proportion: 14 on a 35-pixel face is 14 * 32 / 35 = 12.8 on a
    // 32-pixel one, rounded to 13. A change of face height needs this number worked out again.
    for (CGdipButton* button : {m_btnReverify, m_btnExport, m_btnPrint})
        button->SetNeighbourWordsSize(13);
    Paging().LoadPictures();
}

void CViewBillManage::AutoSizeColumns()
{
    uikit::FitColumnsToTextAndTitle(*m_listInvoice, 1);
}

// Up and Down without a modifier move the company selection by -1 or 1. Returning true consumes
// the key; otherwise the tree would move its current item a second time. With Shift or Ctrl held,
// the key goes to the tree as usual.
bool CViewBillManage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_treeCompany && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            MoveCompanySelection(key->key() == Qt::Key_Up ? -1 : 1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The busy scope lasts until this method returns, also when the request throws, so the sign is
// released on each way out. It needs its name: an unnamed temporary would end before the request
// had started.
void CViewBillManage::CallService(const std::function<void()>& request)
{
    const SlowReadSign::Scope busy(*m_readSign);
    RunWhilePageWaits(*this, request);
}

