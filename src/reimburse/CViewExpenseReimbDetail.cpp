/*
 * Lists reimbursement bills, narrowed by four texts and a state, and reports a double-clicked bill
 * by its id. SetBills replaces the full set and runs the query, which copies the matching bills
 * into m_vecShownBills, rebuilds the rows from them and decides whether the notice in the empty
 * list appears. The full set stays untouched, so widening a filter needs no new data. One column
 * table, built first in the constructor, drives both the headers and the cells and so keeps them
 * in the same order.
 */
#include "reimburse/CViewExpenseReimbDetail.h"

#include "foundation/BillStates.h"
#include "foundation/CCommonTool.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/FilterStrip.h"
#include "uikit/ReportListSizing.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace {

struct ColumnSpec
{
    const char* position;
    const char* title;
    const char* key;
};

// The order here is the order on screen; position is only copied along. Each key must be spelled
// as FillBillRow compares it, totalAcount included: a key that matches no branch there gives a
// column of empty cells.
constexpr ColumnSpec kColumns[] = {
    {"001", "报销单名称", "billName"},      {"002", "项目名称", "subject"},    {"003", "业务线", "business"},
    {"004", "报销单日期", "createTime"},    {"005", "审核状态", "reimbursementState"},
    {"006", "发票张数", "invSum"},          {"007", "报销单总金额", "totalAcount"}, {"008", "报销人", "userName"},
};

// A filter text matches only the whole, equal field; an empty one matches every bill.
bool Passes(const QString& filter, const QString& field)
{
    // Compared case-sensitively and untrimmed: the filter "Lab " with a trailing blank does not
    // pass the field "Lab".
    return filter.isEmpty() || filter == field;
}

}  // namespace

CViewExpenseReimbDetail::CViewExpenseReimbDetail(QWidget* parent) : QWidget(parent)
{
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    // Set before the labels exist, because each is sized from its sizeHint on creation and
    // LayoutControls takes its scale from the height of the first.
    setFont(font);

    auto label = [this](const char* text) {
        auto* created = new QLabel(QString::fromUtf8(text), this);
        created->resize(created->sizeHint());
        return created;
    };
    m_labelUserName = label("报销人:");
    m_editUserName = new QLineEdit(this);
    m_labelBillName = label("报销单名称:");
    m_editBillName = new QLineEdit(this);
    m_labelSubject = label("项目名称:");
    m_editSubject = new QLineEdit(this);
    m_labelBusiness = label("业务线:");
    m_editBusiness = new QLineEdit(this);
    m_labelState = label("审核状态:");
    m_comboState = new QComboBox(this);
    m_btnQuery = new QPushButton(QStringLiteral("查询"), this);
    m_listBills = new CListCtrlCl(this);
    m_listBills->SetShowSelectionAlways(true);
    // Under the header, across the list's sight, as large as the rows' text.
    m_labelNothingFound = new QLabel(m_listBills->viewport());
    m_labelNothingFound->setAlignment(Qt::AlignCenter);
    m_labelNothingFound->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Hidden until the first query, so a page that has not been given its bills yet does not claim
    // there are none.
    m_labelNothingFound->hide();
    auto* sight = new QVBoxLayout(m_listBills->viewport());
    sight->addWidget(m_labelNothingFound);
    sight->addStretch(1);

    connect(m_btnQuery, &QPushButton::clicked, this, &CViewExpenseReimbDetail::OnBnClickedQuery);
    connect(m_listBills, &CListCtrlCl::itemDoubleClicked, this, [this](int row, int) { OnNMDblclkList(row); });
    // Ctrl+N and Ctrl+O are never new or open from here.
    for (const Qt::Key key : {Qt::Key_N, Qt::Key_O})
        new QShortcut(QKeySequence(Qt::CTRL | key), this, [] {}, Qt::WidgetWithChildrenShortcut);

    // BuildColumns must run before SetupColumns, which inserts one list column per entry of
    // m_vecColumns. AutoSizeColumns comes last, as it replaces the provisional width of 150.
    BuildColumns();
    FillStateCombo();
    LayoutControls();
    SetupColumns();
    AutoSizeColumns();
}

void CViewExpenseReimbDetail::BuildColumns()
{
    m_vecColumns.clear();
    for (const ColumnSpec& spec : kColumns) {
        TitleFieldInfo column;
        column.OrderIndex = QString::fromLatin1(spec.position);
        column.FieldNameCN = QString::fromUtf8(spec.title);
        column.FieldNameEN = QString::fromLatin1(spec.key);
        m_vecColumns.push_back(column);
    }
}

void CViewExpenseReimbDetail::FillStateCombo()
{
    m_comboState->clear();
    m_comboState->addItem(QStringLiteral("全部"));
    // OnBnClickedQuery compares the index of the chosen entry directly with a bill's state code, 0
    // meaning any state. The states therefore go in by ascending code without gaps, and index and
    // code agree only if the first code is 1.
    for (int state = billstate::kNotSubmittedState; state <= billstate::kPassedState; ++state)
        m_comboState->addItem(billstate::StateName(state));
    m_comboState->setCurrentIndex(0);
}

void CViewExpenseReimbDetail::SetupColumns()
{
    m_listBills->SetExtendedStyle(CListCtrlCl::kGridLines | CListCtrlCl::kFullRowSelect);
    m_listBills->setSelectionMode(QAbstractItemView::SingleSelection);
    uikit::ApplyScaledListSizes(*m_listBills, theCommonTool.GetDpiScale());
    m_listBills->DeleteAllItems();
    while (m_listBills->GetColumnCount() > 0)
        m_listBills->DeleteColumn(0);
    for (size_t i = 0; i < m_vecColumns.size(); ++i)
        m_listBills->InsertColumn(static_cast<int>(i), m_vecColumns[i].FieldNameCN, CListCtrlCl::kFormatLeft, 150);
}

void CViewExpenseReimbDetail::AutoSizeColumns()
{
    uikit::FitColumnsToTextAndTitle(*m_listBills, 0);
}

// Sizes derive from the label height h, margins from the page size. With h = 20 the button is 91
// by 40 (2 * 20 * 80 / 35 in whole numbers), the gap is 40, and a box is 32 high and 320 wide
// before the page and its content are considered.
void CViewExpenseReimbDetail::LayoutControls()
{
    const int W = width();
    const int H = height();
    const int left = static_cast<int>(W * 0.01);
    const int top = static_cast<int>(H * 0.025);
    const int right = W - static_cast<int>(W * 0.01);
    const int bottom = H - static_cast<int>(H * 0.01);

    const int h = m_labelUserName->height();
    const int buttonWidth = 2 * h * 80 / 35;
    const int buttonHeight = 2 * h;
    const int gap = 2 * h;
    const int fieldHeight = static_cast<int>(h * 1.6);

    const std::pair<QLabel*, QWidget*> pairs[] = {{m_labelUserName, m_editUserName},
                                                   {m_labelBillName, m_editBillName},
                                                   {m_labelSubject, m_editSubject},
                                                   {m_labelBusiness, m_editBusiness},
                                                   {m_labelState, m_comboState}};
    int labelsWidth = 0;
    for (const auto& [label, field] : pairs)
        labelsWidth += label->width();
    int fieldWidth = 10 * fieldHeight;
    // The share of each of the five boxes if everything stands in one row. With 980 between the
    // margins, labels of 300 in all and h = 20 it is (980 - 300 - 91 - 200) / 5 = 77. It can turn
    // negative on a narrow page; the content width below then decides.
    const int fitting = (right - left - labelsWidth - buttonWidth - 5 * gap) / 5;
    if (fitting < fieldWidth)
        fieldWidth = fitting;

    // Each label and box keeps what its content needs; a page too narrow for one row of them
    // wraps the strip, a label staying with its box.
    std::vector<int> blocks;
    for (const auto& [label, field] : pairs) {
        label->resize(std::max(label->width(), uikit::FilterContentWidth(*label)), label->height());
        field->resize(std::max(fieldWidth, uikit::FilterContentWidth(*field)), fieldHeight);
        blocks.push_back(label->width() + 1 + field->width());
    }
    blocks.push_back(buttonWidth);
    const int rowStep = std::max(buttonHeight, fieldHeight) + h / 2;
    // The last corner is the button's. The gap is passed one short because each block already
    // holds a pixel between label and box, so a row of boxes of the fitting width takes no more
    // room than was reckoned above.
    const std::vector<QPoint> corners = uikit::FlowBlocks(blocks, left, right, top, rowStep, gap - 1);
    for (size_t i = 0; i < std::size(pairs); ++i) {
        const auto& [label, field] = pairs[i];
        const QPoint at = corners[i];
        label->move(at.x(), at.y() + (fieldHeight - h) / 2);
        field->move(at.x() + label->width() + 1, at.y());
    }
    m_btnQuery->setGeometry(corners.back().x(), corners.back().y(), buttonWidth, buttonHeight);
    const int y = corners.back().y();
    // Measured from the button's row, so the list moves down when the strip wraps. With h = 20 it
    // starts 48 below the button's top, which is 8 below its bottom edge.
    const int listTop = y + static_cast<int>(1.5 * fieldHeight);
    m_listBills->setGeometry(left, listTop, qMax(0, right - left), qMax(0, bottom - listTop));
}

void CViewExpenseReimbDetail::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (width() > 0 && height() > 0) {
        LayoutControls();
        if (!m_vecShownBills.empty())
            AutoSizeColumns();
    }
}

void CViewExpenseReimbDetail::SetBills(std::vector<ReimbBillInfo> bills)
{
    m_vecAllBills = std::move(bills);
    // A word set for the previous bills must not describe the new ones, so a caller with its own
    // word has to call SetEmptyWord after SetBills. Filters already entered stay in force.
    m_strEmptyWord.clear();
    OnBnClickedQuery();
}

void CViewExpenseReimbDetail::SetEmptyWord(const QString& word)
{
    m_strEmptyWord = word;
    OnBnClickedQuery();
}

void CViewExpenseReimbDetail::OnBnClickedQuery()
{
    const QString userName = m_editUserName->text();
    const QString billName = m_editBillName->text();
    const QString subject = m_editSubject->text();
    const QString business = m_editBusiness->text();
    const int state = m_comboState->currentIndex();

    m_vecShownBills.clear();
    for (const ReimbBillInfo& bill : m_vecAllBills) {
        if (!Passes(userName, bill.userName) || !Passes(billName, bill.billName) || !Passes(subject, bill.subject) ||
            !Passes(business, bill.business) || (state > 0 && state != bill.reimbursementStateCode))
            continue;
        m_vecShownBills.push_back(bill);
    }
    m_listBills->DeleteAllItems();
    for (const ReimbBillInfo& bill : m_vecShownBills)
        FillBillRow(bill, true, 0);
    // An empty list keeps the widths its columns had, rather than shrinking each to its title,
    // and says why it is empty.
    if (!m_vecShownBills.empty())
        AutoSizeColumns();
    // Tells bills hidden by the filters from having no bills at all; it matters only while no word
    // was set through SetEmptyWord.
    const bool filtered = !userName.isEmpty() || !billName.isEmpty() || !subject.isEmpty() || !business.isEmpty() || state > 0;
    if (!m_strEmptyWord.isEmpty())
        m_labelNothingFound->setText(m_strEmptyWord);
    else
        m_labelNothingFound->setText(filtered ? QStringLiteral("没有符合查询条件的报销单") : QStringLiteral("没有报销单"));
    m_labelNothingFound->setMinimumHeight(3 * m_labelNothingFound->fontMetrics().height());
    m_labelNothingFound->setVisible(m_vecShownBills.empty());
}

QColor CViewExpenseReimbDetail::StateColor(int state)
{
    // Grey, orange, red and green as dark as reading them on the list's light-blue rows needs
    // (a contrast of 4.5 or more on those and on white).
    switch (state) {
    case billstate::kNotSubmittedState:
        return QColor(72, 72, 72);
    case billstate::kWaitingState:
        return QColor(128, 64, 0);
    case billstate::kRejectedState:
        return QColor(207, 26, 3);
    case billstate::kPassedState:
        return QColor(0, 96, 30);
    default:
        // For any other state the invalid colour makes FillBillRow leave the cell's colour alone.
        return {};
    }
}

// With bAppend the row is added at the end and nRow is ignored; otherwise row nRow is written
// over. Returns the row filled.
int CViewExpenseReimbDetail::FillBillRow(ReimbBillInfo bill, bool bAppend, int nRow)
{
    const int row = bAppend ? m_listBills->InsertItem(m_listBills->GetItemCount(), QString()) : nRow;
    // Cast through unsigned so that a negative id is not sign-extended into a wider item value:
    // with 64 bits, -1 is stored as 4294967295, and OnNMDblclkList casts it back to -1.
    m_listBills->SetItemData(row, static_cast<quintptr>(static_cast<unsigned>(bill.bid)));
    int column = 0;
    for (const TitleFieldInfo& entry : m_vecColumns) {
        const QString& key = entry.FieldNameEN;
        QString text;
        if (key == QLatin1String("billName")) {
            text = bill.billName;
        } else if (key == QLatin1String("subject")) {
            text = bill.subject;
        } else if (key == QLatin1String("business")) {
            text = bill.business;
        } else if (key == QLatin1String("createTime")) {
            text = bill.createTime;
        } else if (key == QLatin1String("reimbursementState")) {
            text = bill.reimbursementStateText;
            if (const QColor colour = StateColor(bill.reimbursementStateCode); colour.isValid())
                m_listBills->SetItemTextColor(row, column, colour);
        } else if (key == QLatin1String("invSum")) {
            text = QString::number(bill.invSum);
        } else if (key == QLatin1String("totalAcount")) {
            text = bill.totalAcount;
        } else if (key == QLatin1String("userName")) {
            text = bill.userName;
        }
        m_listBills->SetItemText(row, column, text);
        ++column;
    }
    return row;
}

// Finds the bill by the id stored in the row, not by the row number, so it does not depend on rows
// and m_vecShownBills having the same order. A negative row or an id no longer shown emits
// nothing.
void CViewExpenseReimbDetail::OnNMDblclkList(int row)
{
    if (row < 0)
        return;
    const int bid = static_cast<int>(static_cast<unsigned>(m_listBills->GetItemData(row)));
    for (const ReimbBillInfo& bill : m_vecShownBills) {
        if (bill.bid == bid) {
            emit billChosen(bid);
            return;
        }
    }
}
