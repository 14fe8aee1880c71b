// The navigator's controls, its trees and the reloads that fill them.
#include "reimburse/CViewExpenseTree.h"

#include "export/NavigatorInvoiceExport.h"
#include "foundation/AnswerFailureText.h"
#include "foundation/BillStates.h"
#include "platform/Clock.h"
#include "reimburse/BillMonthTexts.h"
#include "reimburse/BillPanesRule.h"
#include "reimburse/CDlgExpenseWorkArea.h"
#include "reimburse/CViewExpenseShowTable.h"
#include "shell/ChangeOutcomeFollowUp.h"
#include "shell/CMainFrame.h"
#include "shell/RunWithoutFreezing.h"
#include "uikit/AcceleratorKeyFilter.h"
#include "uikit/CGdipButton.h"
#include "uikit/ProgramResource.h"
#include "uikit/ReadableSelection.h"
#include "uikit/SlowReadSign.h"
#include "uikit/WholeNamesTree.h"
#include "webservice/CWebServiceClient.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSplitter>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// The icon resources of the image list, in its order.
constexpr unsigned kImageResources[CViewExpenseTree::ImageCount] = {355, 368, 365, 363, 364, 354,
                                                                     526, 525, 551, 552, 553, 554};
constexpr unsigned kNewImage = 427;
constexpr unsigned kModifyImage = 429;
constexpr unsigned kDeleteImage = 428;

// The next or previous item under the same parent; null at the ends or without an item.
QTreeWidgetItem* SiblingOf(QTreeWidget* tree, QTreeWidgetItem* item, bool next)
{
    if (!item)
        return nullptr;
    QTreeWidgetItem* parent = item->parent();
    const int index = (parent ? parent->indexOfChild(item) : tree->indexOfTopLevelItem(item)) + (next ? 1 : -1);
    const int count = parent ? parent->childCount() : tree->topLevelItemCount();
    if (index < 0 || index >= count)
        return nullptr;
    return parent ? parent->child(index) : tree->topLevelItem(index);
}

}  // namespace

CViewExpenseTree::CViewExpenseTree(CDlgExpenseWorkArea* workArea, QWidget* parent)
    : QWidget(parent), m_workArea(workArea)
{
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    setFont(font);
    m_readSign = new SlowReadSign(*this);
    m_changeFollowUp = new ChangeOutcomeFollowUp(this);
    CreateControls();
}

CViewExpenseTree::~CViewExpenseTree()
{
    StopMonthLoads();
}

void CViewExpenseTree::CreateControls()
{
    m_comboState = new QComboBox(this);
    m_btnNew = new CGdipButton(this);
    m_btnNew->setText(QStringLiteral("新建"));
    m_btnModify = new CGdipButton(this);
    m_btnModify->setText(QStringLiteral("修改"));
    m_btnDelete = new CGdipButton(this);
    m_btnDelete->setText(QStringLiteral("删除"));
    m_editCompanySearch = new QLineEdit(this);
    m_editBillSearch = new QLineEdit(this);
    m_treeCompany = new QTreeWidget(this);
    m_treeBill = new QTreeWidget(this);
    for (QTreeWidget* tree : {m_treeCompany, m_treeBill}) {
        tree->setHeaderHidden(true);
        tree->setRootIsDecorated(true);
        tree->setSelectionMode(QAbstractItemView::SingleSelection);
        tree->setIconSize(QSize(24, 24));
        uikit::ElideNamesWithTips(tree);
        tree->setUniformRowHeights(false);
        // The one column is as wide as the tree and its names are cut to it: a sideways bar
        // would move nothing.
        tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        uikit::ShowSelectionReadably(*tree);
        uikit::ElideNamesApart(tree, tree == m_treeBill ? uikit::StartToldAbove(&CViewExpenseTree::StartToldByMonth) : uikit::StartToldAbove());
        tree->installEventFilter(this);
        tree->viewport()->installEventFilter(this);
    }
    // The companies have no children: without the expander's empty gutter before them a long
    // name keeps that room for its last characters.
    m_treeCompany->setRootIsDecorated(false);
    // A bill stands two steps in (its month's expander and its own level): steps two thirds of
    // the usual leave its name the room of a character more where the navigator gives way to the
    // form, and the expander's arrow still stands clear in its step.
    m_treeBill->setIndentation(m_treeBill->indentation() * 2 / 3);
    for (QLineEdit* edit : {m_editCompanySearch, m_editBillSearch})
        edit->installEventFilter(this);

    connect(m_btnNew, &QAbstractButton::clicked, this, [this] { OnBnClickedNewBill(); });
    connect(m_btnModify, &QAbstractButton::clicked, this, [this] { OnBnClickedModifyBill(); });
    connect(m_btnDelete, &QAbstractButton::clicked, this, [this] { OnBnClickedDeleteBill(); });
    CreateBillMenu();
    // An export's end text speaks of the list it was made from: a new filter makes another list.
    connect(m_comboState, &QComboBox::activated, this, [this](int) {
        ForgetExportText();
        OnCbnSelchangeStateFilter();
    });
    connect(m_editCompanySearch, &QLineEdit::textChanged, this, &CViewExpenseTree::OnEnChangeCompanySearch);
    // The searches act as they are typed, once the typing pauses: a reload per key would read
    // companies and months for every letter.
    m_searchPause.setSingleShot(true);
    m_searchPause.setInterval(kSearchPauseMs);
    connect(&m_searchPause, &QTimer::timeout, this, [this] { SearchAsTyped(); });
    for (QLineEdit* edit : {m_editCompanySearch, m_editBillSearch})
        connect(edit, &QLineEdit::textEdited, this, [this] { m_searchPause.start(); });
    // An export's end text speaks of its bill: it goes when the user moves on.
    connect(m_treeBill, &QTreeWidget::currentItemChanged, this, [this] {
        ForgetExportTextOnMove();
        ForgetFilterTipOnMove(false);
        ForgetGoneBillWord();
    });
    connect(m_treeCompany, &QTreeWidget::currentItemChanged, this, [this] {
        ForgetExportTextOnMove();
        ForgetFilterTipOnMove(false);
        ForgetGoneBillWord();
    });
    connect(m_treeBill, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        for (int i = 0; i < m_treeBill->topLevelItemCount(); ++i)
            RefreshMonthIcons(m_treeBill->topLevelItem(i));
        ReadOpenedMonth(item);
    });
    connect(m_treeBill, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem*) {
        for (int i = 0; i < m_treeBill->topLevelItemCount(); ++i)
            RefreshMonthIcons(m_treeBill->topLevelItem(i));
    });
}

void CViewExpenseTree::OnInitialUpdate()
{
    if (m_bInitialized)
        return;
    m_bInitialized = true;
    // The command keys of the invoice screens end here: in the trees they do nothing, the search
    // edits keep their editing keys, and the form view's two commands are passed on to it.
    m_keys = CDlgExpenseWorkArea::InstallPaneKeys(this, [this](int key) { RelayHotKey(key); });

    FillStateFilter();
    LayoutControls();
    InitImageList();
    m_btnNew->LoadNormalImage(kNewImage);
    m_btnModify->LoadNormalImage(kModifyImage);
    m_btnDelete->LoadNormalImage(kDeleteImage);
    m_editCompanySearch->setPlaceholderText(QStringLiteral("查询公司"));
    m_editBillSearch->setPlaceholderText(QStringLiteral("查询报销单"));
    // Placed again now that the buttons know their pictures' size.
    LayoutControls();
    RefreshNavigator();
}

void CViewExpenseTree::FillStateFilter()
{
    m_comboState->clear();
    m_comboState->addItem(QStringLiteral("全部"), 0);
    for (int state = billstate::kNotSubmittedState; state <= billstate::kPassedState; ++state)
        m_comboState->addItem(billstate::StateName(state), state);
    m_comboState->setCurrentIndex(0);
}

int CViewExpenseTree::StateFilterCode() const
{
    return m_comboState->currentData().toInt();
}

int CViewExpenseTree::LoaderStateFilter() const
{
    return StateFilterCode();
}

int CViewExpenseTree::ReadCompanyMarks(std::map<int, int>& counts)
{
    QString message;
    return theWebClient.HasNoPass(counts, message);
}

void CViewExpenseTree::InitImageList()
{
    for (int i = 0; i < ImageCount; ++i)
        m_images[i] = uikit::LoadResourceImage(kImageResources[i], QStringLiteral("PNG"));
}

QIcon CViewExpenseTree::IconOf(int image, int selectedImage) const
{
    QIcon icon;
    auto pixmap = [this](int index) {
        return index >= 0 && index < ImageCount ? QPixmap::fromImage(m_images[index]) : QPixmap();
    };
    icon.addPixmap(pixmap(image), QIcon::Normal, QIcon::Off);
    icon.addPixmap(pixmap(selectedImage), QIcon::Selected, QIcon::Off);
    return icon;
}

void CViewExpenseTree::SetItemImage(QTreeWidgetItem* item, int image, int selectedImage) const
{
    item->setData(0, kImageRole, image);
    item->setData(0, kSelectedImageRole, selectedImage);
    item->setIcon(0, IconOf(image, selectedImage));
}

void CViewExpenseTree::LayoutControls()
{
    const QRect rc = rect().adjusted(5, 5, -5, -5);
    const int W = rc.width();
    m_nLineHeight = static_cast<int>(1.2 * fontMetrics().boundingRect(QStringLiteral("-N")).height());
    // The line unit gives the places; the contents get the room they need. The buttons show their
    // pictures (80 x 35) at their own size, or smaller in the same proportion where the three would
    // not fit the right column; the edits are tall enough for their cue texts.
    int bh = static_cast<int>(1.2 * m_nLineHeight);
    int bw = MinimumButtonWidth();
    const QSize picture = m_btnNew->sizeHint();
    if (!picture.isEmpty()) {
        const int room = (static_cast<int>(0.49 * W) - 2 * 5) / 3;
        bw = qMax(bw, qMin(picture.width(), room));
        bh = qMax(bh, bw * picture.height() / picture.width());
    }
    const int editHeight = qMax(m_nLineHeight, m_editCompanySearch->sizeHint().height());
    const int leftWidth = static_cast<int>(0.48 * W);
    const int rightX = rc.left() + static_cast<int>(0.51 * W);

    // A drop-down list keeps its own height; the given one is that of its open list.
    m_comboState->setGeometry(rc.left(), rc.top(), leftWidth, qMax(m_nLineHeight, m_comboState->sizeHint().height()));
    m_comboState->setMaxVisibleItems(10);
    int x = rightX;
    for (CGdipButton* button : {m_btnNew, m_btnModify, m_btnDelete}) {
        button->setGeometry(x, rc.top(), bw, bh);
        x += bw + 5;
    }
    const int editTop = rc.top() + bh + 10;
    m_editCompanySearch->setGeometry(rc.left(), editTop, leftWidth, editHeight);
    m_editBillSearch->setGeometry(rightX, editTop, leftWidth, editHeight);
    const int treeTop = editTop + bh + 10;
    const int treeHeight = qMax(0, rc.bottom() + 1 - editTop - bh - 10);
    m_treeCompany->setGeometry(rc.left(), treeTop, leftWidth, treeHeight);
    m_treeBill->setGeometry(rightX, treeTop, static_cast<int>(0.49 * W), treeHeight);
}

int CViewExpenseTree::MinimumButtonWidth() const
{
    // The narrowest at which 新建, 修改 and 删除 are written as large as the program's text.
    const int readable = CGdipButton::SizeForRow({m_btnNew, m_btnModify, m_btnDelete}, QSize(0, 0)).width();
    if (readable > 0)
        return readable;
    const int lineHeight = static_cast<int>(1.2 * fontMetrics().boundingRect(QStringLiteral("-N")).height());
    return static_cast<int>(lineHeight * 80 * 1.2 / 35);
}

int CViewExpenseTree::WidthForTree(int treeWidth, double share)
{
    // LayoutControls gives each tree its share of the width inside a margin of 5 on either side.
    return static_cast<int>(std::ceil(treeWidth / share)) + 2 * 5;
}

int CViewExpenseTree::LeastNamesWidth() const
{
    // The splitter stops where the trees would no longer read: room for kLeastNameCharacters
    // characters of a company's name in the company tree's 0.48 of the inner width and of a
    // bill's in the bill tree's 0.49; a longer name is cut in the middle and shows whole in a
    // tip. The names the trees hold never widen it: a long bill name took a wider navigator's
    // room from the form for good.
    return std::max(WidthForTree(uikit::LeastNamesWidth(*m_treeBill, 1, kLeastNameCharacters), kBillTreeShare),
                    WidthForTree(uikit::LeastNamesWidth(*m_treeCompany, 0, kLeastNameCharacters), kCompanyTreeShare));
}

QSize CViewExpenseTree::minimumSizeHint() const
{
    // The three buttons share the bill tree's column with two gaps of 5 and stop at their
    // readable width.
    const int buttons = static_cast<int>(std::ceil((3 * MinimumButtonWidth() + 2 * 5) / 0.49)) + 2 * 5;
    return {std::max(buttons, LeastNamesWidth()), QWidget::minimumSizeHint().height()};
}

int CViewExpenseTree::RoomBesidePanes() const
{
    const auto* splitter = qobject_cast<const QSplitter*>(parentWidget());
    if (!splitter)
        return std::numeric_limits<int>::max();
    int room = splitter->width();
    for (int i = 0; i < splitter->count(); ++i) {
        const QWidget* pane = splitter->widget(i);
        if (pane == this || pane->isHidden())
            continue;
        room -= std::max(pane->minimumSizeHint().width(), pane->minimumWidth()) + splitter->handleWidth();
    }
    return room;
}

const QString CViewExpenseTree::kUsualOwnPart = QStringLiteral("差旅费报销（2）");

int CViewExpenseTree::NamesFloorWidth(int pageWidth) const
{
    const auto navigator = [](int tree) { return WidthForTree(tree, kBillTreeShare); };
    const QString ellipsis(QChar(0x2026));
    // The widest month the service names ("2026-12").
    const int month = navigator(uikit::TextItemWidth(*m_treeBill, 0, QStringLiteral("0000-00")));
    const int least = navigator(uikit::LeastNamesWidth(*m_treeBill, 1, kFloorNameCharacters));
    const int usual = navigator(uikit::TextItemWidth(*m_treeBill, 1, ellipsis + kUsualOwnPart));
    // The usual own part whole takes no more than the floor share of the page: past it the form
    // lost its room at 1366 x 768 and 150 %, and the own part is cut in its middle instead.
    const int share = static_cast<int>(BillPanesRule::kNavigatorFloorShare * pageWidth);
    return std::max({month, least, std::min(usual, share)});
}

int CViewExpenseTree::OwnPartsWidth(int pageWidth) const
{
    // Under its month a bill shows what it has of its own, the month dropped: its kind and
    // number whole ("差旅费报销（2）"); a company what tells it from the others, the end they all
    // share given way ("武汉楚天建材…").
    const int bills = WidthForTree(uikit::TextItemWidth(*m_treeBill, 1, kUsualOwnPart), kBillTreeShare);
    const int companies = WidthForTree(uikit::OwnPartsWidth(*m_treeCompany, kLeastNameCharacters), kCompanyTreeShare);
    // Where they fit the share of the page the names may take; past it they are cut anyway, and
    // the navigator keeps its floor (a laptop at 200 % left the title strip no room).
    const int share = static_cast<int>(BillPanesRule::kNavigatorNamesShare * pageWidth);
    const int whole = std::max(bills, companies);
    return std::max(NamesFloorWidth(pageWidth), whole <= share ? whole : 0);
}

qsizetype CViewExpenseTree::StartToldByMonth(const QModelIndex& index)
{
    const QModelIndex month = index.parent();
    if (!month.isValid() || month.parent().isValid())
        return 0;
    QString year;
    QString number;
    if (!SplitBillMonth(month.data(Qt::DisplayRole).toString(), year, number))
        return 0;
    const QString name = index.data(Qt::DisplayRole).toString();
    // The program names a bill after its month ("2026年4月费用报销"); the month may stand with or
    // without a leading zero.
    for (const QString& told : {QStringLiteral("%1年%2月").arg(year, number), QStringLiteral("%1年%2月").arg(year).arg(number.toInt())})
        if (name.startsWith(told))
            return told.size();
    return 0;
}

int CViewExpenseTree::CompanyNamesWidth() const
{
    const int tree = uikit::NamesWidth(*m_treeCompany, 0);
    return tree == 0 ? 0 : WidthForTree(tree, kCompanyTreeShare);
}

int CViewExpenseTree::NamesWidthCap() const
{
    return window()->width() / 4;
}

bool CViewExpenseTree::event(QEvent* event)
{
    // A tree asks for it once its names changed: the splitter holding the navigator learns its
    // new minimum width.
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QWidget::event(event);
}

void CViewExpenseTree::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (width() > 0 && height() > 0)
        LayoutControls();
}

void CViewExpenseTree::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const int x = static_cast<int>(0.495 * rect().width());
    painter.fillRect(QRect(x - 1, 0, 3, height()), QColor(200, 200, 200));
}

void CViewExpenseTree::EnableBillButtons(int nState)
{
    const bool usable = nState == billstate::kNotSubmittedState;
    for (CGdipButton* button : {m_btnModify, m_btnDelete}) {
        button->setEnabled(usable);
        button->SetEnabledLook(usable);
        button->update();
    }
    update();
}

int CViewExpenseTree::GetItemLevel(const QTreeWidgetItem* item)
{
    int level = 0;
    for (; item; item = item->parent())
        ++level;
    return level;
}

void CViewExpenseTree::DeleteChildItems(QTreeWidgetItem* item)
{
    if (!item)
        return;
    qDeleteAll(item->takeChildren());
}

QString CViewExpenseTree::CurrentMonthText()
{
    const QDate today = platform::Now().date();
    return QStringLiteral("%1-%2").arg(today.year()).arg(today.month());
}

int CViewExpenseTree::SelectedOrgId() const
{
    const QTreeWidgetItem* company = m_treeCompany->currentItem();
    return company ? company->data(0, kItemDataRole).toInt() : -1;
}

int CViewExpenseTree::TakeBillToSelect()
{
    return std::exchange(m_nSelectBillId, -1);
}

void CViewExpenseTree::ForgetBillToSelect()
{
    m_nSelectBillId = -1;
    for (auto& [month, load] : m_mapRunningLoads)
        load.billToSelect = -1;
}

QString CViewExpenseTree::SelectedCompanyText() const
{
    const QTreeWidgetItem* company = m_treeCompany->currentItem();
    return company ? company->text(0) : QString();
}

void CViewExpenseTree::CallService(const std::function<void()>& request)
{
    ++m_nServiceDepth;
    {
        const SlowReadSign::Scope busy(*m_readSign);
        RunWithoutFreezing<bool>([&request] {
            request();
            return true;
        });
    }
    if (--m_nServiceDepth > 0)
        return;
    // What arrived while the navigator waited runs now, in the order it came.
    while (!m_afterService.empty() && m_nServiceDepth == 0) {
        std::function<void()> work = std::move(m_afterService.front());
        m_afterService.erase(m_afterService.begin());
        work();
    }
}

void CViewExpenseTree::WhenIdle(std::function<void()> work)
{
    if (m_nServiceDepth > 0)
        m_afterService.push_back(std::move(work));
    else
        work();
}

void CViewExpenseTree::ReloadCompanies(int keepOrgId, bool keepListed)
{
    const QString billName = m_editBillSearch->text();
    const QString review = ReviewField();
    const int state = StateFilterCode();
    std::map<int, int> marks;
    std::vector<CompanyInfo> companies;
    int marksCode = 0;
    int code = 0;
    QString message;
    CallService([&] {
        marksCode = ReadCompanyMarks(marks);
        int noSubmit = 0, wait = 0, rejected = 0, pass = 0;
        code = theWebClient.GetBillCompany(state, review, billName, noSubmit, wait, rejected, pass, companies, message);
    });
    // A failed read says nothing of the companies: the tree keeps those it lists, marks included.
    if (marksCode != 0)
        marks = m_mapNoPass;
    if (code != 0) {
        TellReadFailure(QStringLiteral("公司列表"), code, message, m_treeCompany->topLevelItemCount() > 0);
        m_mapNoPass = std::move(marks);
        FillCompanyTree(m_vecCompanies, keepOrgId >= 0 ? keepOrgId : SelectedOrgId());
        return;
    }
    ForgetReadFailure();
    const auto listed = [&companies](int orgId) {
        return std::any_of(companies.begin(), companies.end(),
                           [orgId](const CompanyInfo& company) { return company.orgId == orgId; });
    };
    if (keepListed && keepOrgId > 0 && !listed(keepOrgId)) {
        for (const CompanyInfo& company : m_vecCompanies) {
            if (company.orgId == keepOrgId)
                companies.push_back(company);
        }
    }
    m_mapNoPass = std::move(marks);
    m_vecCompanies = std::move(companies);
    FillCompanyTree(m_vecCompanies, keepOrgId);
}

CViewExpenseTree::TimeNodesRead CViewExpenseTree::ReadTimeNodes(int orgId, int reimbursementState)
{
    const QString billName = m_editBillSearch->text();
    const QString review = ReviewField();
    TimeNodesRead read;
    CallService([&] {
        read.code = theWebClient.GetBillTimeNode(orgId, reimbursementState, review, billName, read.timeNodes,
                                                 read.monthStates, read.message);
    });
    return read;
}

bool CViewExpenseTree::LoadTimeNodes(int reimbursementState)
{
    const int orgId = SelectedOrgId();
    TimeNodesRead read = ReadTimeNodes(orgId, reimbursementState);
    if (read.code != 0) {
        TellReadFailure(QStringLiteral("月份列表"), read.code, read.message,
                        orgId == m_nMonthsOrgId && m_treeBill->topLevelItemCount() > 0);
        // The months kept are those of the company they were read for; another company's months
        // would stand under the wrong name.
        if (orgId != m_nMonthsOrgId) {
            m_strTimeNodes.clear();
            m_mapMonthState.clear();
            m_nMonthsOrgId = orgId;
        }
        return false;
    }
    ForgetReadFailure();
    m_strTimeNodes = std::move(read.timeNodes);
    m_mapMonthState = std::move(read.monthStates);
    m_nMonthsOrgId = orgId;
    return true;
}

void CViewExpenseTree::ChooseCompany(QTreeWidgetItem* company)
{
    // The click may have made the company current already: the company shown is the one whose
    // months the tree lists.
    const int shownOrgId = m_nMonthsOrgId;
    QTreeWidgetItem* shown = nullptr;
    for (int i = 0; i < m_treeCompany->topLevelItemCount() && !shown; ++i) {
        if (m_treeCompany->topLevelItem(i)->data(0, kItemDataRole).toInt() == shownOrgId)
            shown = m_treeCompany->topLevelItem(i);
    }
    const QString shownName = shown ? shown->text(0) : QString();
    const int wantedOrgId = company->data(0, kItemDataRole).toInt();
    const QString wantedName = company->text(0);
    const bool monthsShown = shown && shownOrgId != wantedOrgId && m_treeBill->topLevelItemCount() > 0;
    m_treeCompany->setCurrentItem(company);
    if (!monthsShown) {
        m_mapLoadingMonth.clear();
        ReloadMonths(StateFilterCode(), MonthToSelect());
        return;
    }
    TimeNodesRead read = ReadTimeNodes(wantedOrgId, StateFilterCode());
    // Another choice made while the read ran holds.
    if (SelectedOrgId() != wantedOrgId)
        return;
    if (read.code != 0) {
        // The company shown stays chosen with its months and panes: the tree never names a
        // company whose months it does not list.
        for (int i = 0; i < m_treeCompany->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = m_treeCompany->topLevelItem(i);
            if (item->data(0, kItemDataRole).toInt() == shownOrgId) {
                m_treeCompany->setCurrentItem(item);
                break;
            }
        }
        m_readFailureNote.TellShowing(*this, QStringLiteral("“%1”的月份列表").arg(wantedName),
                                      AnswerFailureText(read.code, read.message),
                                      QStringLiteral("仍显示“%1”的报销单。").arg(shownName));
        return;
    }
    ForgetReadFailure();
    m_strTimeNodes = std::move(read.timeNodes);
    m_mapMonthState = std::move(read.monthStates);
    m_nMonthsOrgId = wantedOrgId;
    m_mapLoadingMonth.clear();
    FillMonthTree(m_strTimeNodes, MonthToSelect());
    LoadSelection(true);
}

void CViewExpenseTree::TellReadFailure(const QString& what, int code, const QString& message, bool somethingShown)
{
    const QString why = AnswerFailureText(code, message);
    m_readFailureNote.Tell(*this, what, why, somethingShown);
    ShowQueryWord(QStringLiteral("%1未能读取：%2").arg(what, why));
}

void CViewExpenseTree::ForgetReadFailure()
{
    m_readFailureNote.Forget(*this);
}

void CViewExpenseTree::ReloadMonths(int reimbursementState, const QString& monthToSelect)
{
    const int orgId = SelectedOrgId();
    const bool sameCompany = orgId == m_nMonthsOrgId;
    // Months that could not be read again stay as the tree lists them, with their bills.
    if (!LoadTimeNodes(reimbursementState) && sameCompany && m_treeBill->topLevelItemCount() > 0)
        return;
    FillMonthTree(m_strTimeNodes, monthToSelect);
    LoadSelection(true);
}

void CViewExpenseTree::RefreshNavigator()
{
    ReloadCompanies();
    ReloadMonths(StateFilterCode(), MonthToSelect());
}

void CViewExpenseTree::RefreshKeepingChoice()
{
    const NodeMeaning chosen = MeaningOf(m_treeBill->currentItem());
    ReloadCompanies(chosen.orgId);
    const int state = StateFilterCode();
    if (chosen.month.isEmpty() || SelectedOrgId() != chosen.orgId) {
        ReloadMonths(state, MonthToSelect());
        return;
    }
    const bool sameCompany = SelectedOrgId() == m_nMonthsOrgId;
    if (!LoadTimeNodes(state) && sameCompany && m_treeBill->topLevelItemCount() > 0)
        return;  // the months and the panes keep what they show; the status line says why
    const std::vector<QString> months = SplitBillMonths(m_strTimeNodes);
    const bool listed = std::find(months.begin(), months.end(), chosen.month) != months.end();
    // The month's load chooses the bill again when its bills arrive and it is among them; until
    // then the panes keep showing it, so the month is read once.
    const bool billKept = listed && chosen.bid > 0;
    if (billKept)
        m_nSelectBillId = chosen.bid;
    FillMonthTree(m_strTimeNodes, listed ? chosen.month : MonthToSelect());
    const bool panesKeepBill = billKept && m_shown == chosen;
    m_bMonthWithoutBill = panesKeepBill;
    LoadSelection(!panesKeepBill);
    m_bMonthWithoutBill = false;
}

void CViewExpenseTree::OnCbnSelchangeStateFilter()
{
    // Companies, months and each month's bills follow the state: a filter shows only the bills
    // it names.
    ForgetFilterTipOnMove(true);
    ReloadCompanies();
    ReloadMonths(StateFilterCode(), MonthToSelect());
}

void CViewExpenseTree::OnEnChangeCompanySearch(const QString& text)
{
    m_strCompanyFilter = text;
}

void CViewExpenseTree::SearchAsTyped()
{
    // A reload already waiting for the service is not entered again: the search follows it.
    if (m_nServiceDepth > 0) {
        m_searchPause.start();
        return;
    }
    ForgetExportText();
    RefreshNavigator();
}

QString CViewExpenseTree::NothingFoundText() const
{
    if (!m_strCompanyFilter.isEmpty() && m_treeCompany->topLevelItemCount() == 0)
        return QStringLiteral("没有名称含“%1”的公司").arg(m_strCompanyFilter);
    const QString billName = m_editBillSearch->text();
    if (!billName.isEmpty())
        return QStringLiteral("没有名称含“%1”的报销单").arg(billName);
    if (StateFilterCode() != 0)
        return QStringLiteral("没有%1的报销单").arg(m_comboState->currentText());
    return QString();
}

void CViewExpenseTree::FillCompanyTree(std::vector<CompanyInfo> vecOrgs, int nSelectOrgId)
{
    const QSignalBlocker quiet(m_treeCompany);
    m_treeCompany->clear();
    QTreeWidgetItem* top = nullptr;
    QTreeWidgetItem* chosen = nullptr;
    for (const CompanyInfo& company : vecOrgs) {
        if (!company.orgName.contains(m_strCompanyFilter))
            continue;
        const auto rejected = m_mapNoPass.find(company.orgId);
        const bool hasRejected = rejected != m_mapNoPass.end() && rejected->second > 0;
        // Each company goes before the others, so the tree lists them in reverse order.
        auto* item = new QTreeWidgetItem(QStringList{company.orgName});
        item->setData(0, kItemDataRole, company.orgId);
        SetItemImage(item, hasRejected ? ImageCompanyRejected : ImageCompany,
                     hasRejected ? ImageCompanyRejectedSelected : ImageCompanySelected);
        m_treeCompany->insertTopLevelItem(0, item);
        top = item;
        if (company.orgId == nSelectOrgId)
            chosen = item;
    }
    if (QTreeWidgetItem* selected = chosen ? chosen : top)
        m_treeCompany->setCurrentItem(selected);
}

void CViewExpenseTree::FillMonthTree(QString strTimeNodes, QString strCurMonth)
{
    const QSignalBlocker quiet(m_treeBill);
    m_treeBill->clear();
    // The loads of the months that go are abandoned: their results will be dropped, and the new
    // month items can be loaded at once.
    ++m_nMonthGeneration;
    m_mapLoadingMonth.clear();
    m_mapRunningLoads.clear();
    m_hCurMonth = nullptr;
    QTreeWidgetItem* current = nullptr;
    for (const QString& month : SplitBillMonths(strTimeNodes)) {
        const auto state = m_mapMonthState.find(month);
        const bool rejected = state != m_mapMonthState.end() && state->second == MarkedMonthState();
        const int image = rejected ? ImageMonthRejected : ImageMonth;
        const int selectedImage = rejected ? ImageMonthRejectedOpen : ImageMonthOpen;
        auto* item = new QTreeWidgetItem(QStringList{month});
        item->setData(0, kItemDataRole, 0);
        SetItemImage(item, image, selectedImage);
        // A blank child, so that the month shows an expander.
        auto* blank = new QTreeWidgetItem(item, QStringList{QString()});
        blank->setData(0, kItemDataRole, 0);
        SetItemImage(blank, image, selectedImage);
        m_treeBill->addTopLevelItem(item);
        if (!current && month == strCurMonth)
            current = item;
    }
    if (!current && m_treeBill->topLevelItemCount() > 0)
        current = m_treeBill->topLevelItem(0);
    if (current) {
        m_treeBill->setCurrentItem(current);
        m_hCurMonth = current;
    }
}

void CViewExpenseTree::RefreshMonthIcons(QTreeWidgetItem* item)
{
    if (!item)
        return;
    const auto state = m_mapMonthState.find(item->text(0));
    const bool rejected = state != m_mapMonthState.end() && state->second == MarkedMonthState();
    const int image = item->isExpanded() ? (rejected ? ImageMonthRejectedOpen : ImageMonthOpen)
                                         : (rejected ? ImageMonthRejected : ImageMonth);
    SetItemImage(item, image, image);
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        if (child->isExpanded()) {
            RefreshMonthIcons(child);
        } else if (GetItemLevel(child) != 2) {
            const int closed = rejected ? ImageMonthRejected : ImageMonth;
            SetItemImage(child, closed, closed);
        }
    }
}

void CViewExpenseTree::OnNMClickCompanyTree(QTreeWidgetItem* hit)
{
    if (!hit)
        return;
    ChooseCompany(hit);
}

void CViewExpenseTree::OnNMClickBillTree(QTreeWidgetItem* hit)
{
    if (!hit)
        return;
    if (GetItemLevel(hit) == 2 && hit->data(0, kItemDataRole).toInt() > 0) {
        // A bill is read again at every click: a reviewer elsewhere may have decided on it since
        // its month was read.
        const QPersistentModelIndex before = m_treeBill->currentIndex();
        m_treeBill->setCurrentItem(hit);
        const Reread reread = RereadBillRecord(hit);
        if (reread.outcome == Reread::Failed) {
            // The panes keep what they show, and the tree the node they show it for.
            if (before.isValid())
                m_treeBill->setCurrentIndex(before);
            return;
        }
        if (reread.outcome == Reread::Gone && reread.item) {
            LeaveGoneBill(reread.item);
            return;
        }
        QTreeWidgetItem* bill = reread.item;
        if (!bill)
            return;
        if (m_treeBill->currentItem() != bill)
            m_treeBill->setCurrentItem(bill);
        LoadSelection(true);
        return;
    }
    // A click on a month shows the month: a bill an earlier command meant to choose again when
    // the month's bills arrive is no longer wanted. The month is read again at every click, the
    // one shown included: its bills may have been taken back, submitted or decided elsewhere.
    ForgetBillToSelect();
    ForgetGoneBillWord();
    m_treeBill->setCurrentItem(hit);
    LoadSelection(true);
}

void CViewExpenseTree::MoveInCompanyTree(bool next)
{
    QTreeWidgetItem* sibling = SiblingOf(m_treeCompany, m_treeCompany->currentItem(), next);
    if (!sibling)
        return;
    ChooseCompany(sibling);
}

void CViewExpenseTree::MoveInBillTree(bool next)
{
    QTreeWidgetItem* sibling = SiblingOf(m_treeBill, m_treeBill->currentItem(), next);
    if (!sibling)
        return;
    m_treeBill->setCurrentItem(sibling);
    LoadSelection(true);
}

void CViewExpenseTree::RelayHotKey(int key)
{
    if (m_workArea)
        m_workArea->RelayHotKey(key);
}

void CViewExpenseTree::FocusNavigator()
{
    QWidget* focused = QApplication::focusWidget();
    if (!focused || !isAncestorOf(focused))
        m_treeBill->setFocus();
}

bool CViewExpenseTree::eventFilter(QObject* watched, QEvent* event)
{
    const bool onTrees = watched == m_treeCompany->viewport() || watched == m_treeBill->viewport();
    const bool mouseButton = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick ||
                             event->type() == QEvent::MouseButtonRelease;
    if (onTrees && mouseButton && static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) {
        // A right click opens the bill menu; no other button than the left chooses a node (the
        // tree would select it while the panes kept showing the one chosen before).
        if (event->type() == QEvent::MouseButtonPress && watched == m_treeBill->viewport() &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
            OnNMRClickBillTree(static_cast<QMouseEvent*>(event)->position().toPoint());
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && watched == m_treeCompany->viewport()) {
        // A company is chosen once the click is whole, where the button came up: the tree has
        // then selected the row itself. Chosen at the press, the new company's months moved the
        // tree (the navigator widens beside a month's bills), and the tree selected the row the
        // release then fell on while the panes showed the company pressed.
        QTreeWidgetItem* hit = m_treeCompany->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        // Let go beside the rows, the click chose the company the tree highlighted as it was
        // pressed or dragged over, where that is not the one shown.
        if (!hit && m_treeCompany->currentItem() && SelectedOrgId() != m_shown.orgId)
            hit = m_treeCompany->currentItem();
        OnNMClickCompanyTree(hit);
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint point = mouse->position().toPoint();
        if (watched == m_treeCompany->viewport())
            return false;
        if (watched == m_treeBill->viewport()) {
            QTreeWidgetItem* hit = m_treeBill->itemAt(point);
            if (!hit)
                return false;
            // A press on the expander chooses the item as a press on its text does, then the
            // tree opens or closes it: the panes never show another month than the chosen one.
            // A month the panes already show is left to the tree (its double click opens it).
            const bool shownMonth = GetItemLevel(hit) == 1 && hit == m_treeBill->currentItem() && IsShown(hit);
            if (point.x() < m_treeBill->visualItemRect(hit).left() && hit->childCount() > 0) {
                // The expander of the month shown only opens or closes it.
                if (!shownMonth)
                    OnNMClickBillTree(hit);
                return false;
            }
            OnNMClickBillTree(hit);
            return !shownMonth;
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    const bool upOrDown = key->key() == Qt::Key_Down || key->key() == Qt::Key_Up;
    if (watched == m_treeBill && !(plain && upOrDown)) {
        // The tree moves on Home, End or a typed letter by itself; the node it lands on is
        // loaded once the key is done.
        QMetaObject::invokeMethod(
            this,
            [this, before = MeaningOf(m_treeBill->currentItem())] {
                QTreeWidgetItem* now = m_treeBill->currentItem();
                if (now && MeaningOf(now) != before && !IsShown(now))
                    LoadSelection(true);
            },
            Qt::QueuedConnection);
    }
    if (!plain)
        return false;
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter && (watched == m_editCompanySearch || watched == m_editBillSearch)) {
        m_searchPause.stop();
        ForgetExportText();
        RefreshNavigator();
        return false;
    }
    if (key->key() != Qt::Key_Down && key->key() != Qt::Key_Up)
        return false;
    if (watched == m_treeCompany) {
        MoveInCompanyTree(key->key() == Qt::Key_Down);
        return true;
    }
    if (watched == m_treeBill) {
        MoveInBillTree(key->key() == Qt::Key_Down);
        return true;
    }
    return false;
}
