/*
 * Lets the user view, add, change and delete export templates: their name, invoice types, exported
 * fields, goods filter and kind of export. The templates come from theConfig.m_vecExportMod, and
 * the fields of the one in work are kept in theConfig.m_vecExportField. Data flows one way when a
 * template is shown: its types are checked, the types give the candidate fields, and the chosen
 * fields are then taken out of the candidates. m_nModIndex is the position in the name box,
 * m_nModId the service's id, and m_nEditMode decides whether a save adds (1) or updates (2).
 * OnSave collects everything from the controls, sends it and reads the templates again.
 */
#include "admin/CPageSysManageFieldExportSet.h"

#include "admin/CDlgListCellEdit.h"
#include "admin/PageRequest.h"
#include "admin/WhitePage.h"
#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/UserInfo.h"
#include "platform/MessageBox.h"
#include "uikit/CHeaderCtrlCl.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/PushButtonCaptions.h"
#include "uikit/ReportListSizing.h"
#include "uikit/ScreenFit.h"
#include "webservice/CWebServiceClient.h"
#include "webservice/ReferenceDataLoading.h"

#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kArrowGap = 5;  // between two arrow buttons, at the least
// Key of the invoice field that holds the goods table. BuildCandidateFields replaces it by its
// columns, and WorkingEntry attaches the column list to an entry that has it.
const QString kGoodsLines = QStringLiteral("invoiceLists");

// Bill fields every template can export, before the invoice fields.
const std::pair<const char*, const char*> kOtherFields[] = {
    {"collectionType", "录入方式"}, {"inputType", "业务类型"}, {"createTime", "提交日期"}, {"costType", "费用类型"},
    {"checkCode", "校验码"},        {"inputer", "录入人"},     {"cause", "事由"},         {"trueAmount", "实报金额"},
    {"userName", "报销人"},         {"operator", "审核人"},    {"inputTime", "录入日期"}, {"orgName", "公司名称"},
    {"department", "部门名称"},     {"billTime", "报销日期"},  {"billName", "报销单名称"}};

// Removes ordinary spaces everywhere, not just at the ends: "A B" becomes "AB". Tabs and
// full-width blanks stay. The argument is a copy, so the caller's text is unchanged.
QString WithoutBlanks(QString text)
{
    return text.remove(QLatin1Char(' '));
}

void ShowRefusal(const QString& text)
{
    platform::ShowMessage(text, platform::MsgOk | platform::MsgIconError);
}

}  // namespace

// The body and its controls are made first, because the least size is computed from control sizes.
// The lists get their columns before rows are put in, and the name box is filled before a template
// is picked from it.
CPageSysManageFieldExportSet::CPageSysManageFieldExportSet(QWidget* parent)
    : QWidget(parent)
{
    admin::PaintWhite(*this);
    // The controls lie on a body that scrolls where the page is smaller than they need.
    m_body = new QWidget;
    m_body->installEventFilter(this);
    BuildControls();
    m_body->setMinimumSize(LeastSize());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new uikit::ScrollingBody(m_body, this));

    // Check boxes belong to the invoice-type list alone, where several types can be marked; the
    // other lists work with one selected row.
    m_listInvType->SetExtendedStyle(CListCtrlCl::kGridLines | CListCtrlCl::kCheckBoxes | CListCtrlCl::kHeaderDragDrop
                                    | CListCtrlCl::kFullRowSelect);
    for (CListCtrlCl* list : {m_listCandidate, m_listSelected, m_listGoodsFilter})
        list->SetExtendedStyle(CListCtrlCl::kGridLines | CListCtrlCl::kFullRowSelect);
    for (CListCtrlCl* list : {m_listInvType, m_listCandidate, m_listSelected, m_listGoodsFilter})
        list->setSelectionMode(QAbstractItemView::SingleSelection);
    SetUpLists();
    // Only the invoice-type list's header reacts to clicks (its select-all box).
    for (CListCtrlCl* list : {m_listCandidate, m_listSelected, m_listGoodsFilter})
        list->GetHeaderCtrl()->setSectionsClickable(false);

    // Appends to the member lists without clearing them, so it may run once per page; a second
    // call would double the fixed fields.
    BuildOtherFields();
    FillNameBox();
    if (m_comboModName->count() > 0) {
        SelectFirstTemplate();
        // The order of these calls follows the data: checked types decide the candidates, and
        // FillSelectedFields then refills the candidate list without the fields the template
        // exports.
        CheckTemplateInvTypes();
        BuildCandidateFields();
        FillSelectedFields();
        FillGoodsFilter();
        ShowExportKind();
        EnableTemplateControls();
        // A save changes the template shown.
        m_nEditMode = 2;
    } else {
        // Nothing to change yet: a save adds.
        m_nEditMode = 1;
    }
}

CPageSysManageFieldExportSet::~CPageSysManageFieldExportSet() = default;

void CPageSysManageFieldExportSet::BuildControls()
{
    // The group boxes come first, so the controls drawn over them lie above them.
    m_templateGroup = new QGroupBox(QStringLiteral("模板信息"), m_body);
    m_fieldGroup = new QGroupBox(QStringLiteral("导出字段"), m_body);
    m_nameLabel = new QLabel(QStringLiteral("模板名称:"), m_body);
    m_comboModName = new QComboBox(m_body);
    // Text typed into the box must not become an entry of its own: the box index is used as an
    // index into theConfig.m_vecExportMod, so both need the same entries in the same order.
    m_comboModName->setInsertPolicy(QComboBox::NoInsert);
    m_comboModName->setMinimumContentsLength(16);
    m_add = new QPushButton(QStringLiteral("新增"), m_body);
    m_edit = new QPushButton(QStringLiteral("编辑"), m_body);
    m_delete = new QPushButton(QStringLiteral("删除"), m_body);
    for (const char* caption : {"发票类型:", "候选字段:", "已选字段:", "货物名称筛选:"})
        m_listLabels.push_back(new QLabel(QString::fromUtf8(caption), m_body));
    m_listInvType = new CListCtrlCl(m_body);
    m_listCandidate = new CListCtrlCl(m_body);
    m_listSelected = new CListCtrlCl(m_body);
    m_listGoodsFilter = new CListCtrlCl(m_body);
    m_right = new QPushButton(QStringLiteral("→"), m_body);
    m_left = new QPushButton(QStringLiteral("←"), m_body);
    m_up = new QPushButton(QStringLiteral("↑"), m_body);
    m_down = new QPushButton(QStringLiteral("↓"), m_body);
    m_byGoods = new QRadioButton(QStringLiteral("按货物明细导出"), m_body);
    m_byInvoice = new QRadioButton(QStringLiteral("按发票导出"), m_body);
    m_save = new QPushButton(QStringLiteral("保存"), m_body);

    // No layout manager handles these controls, so they take their preferred size here. LeastSize
    // and LayoutControls calculate with these widths and heights.
    for (QWidget* control : std::initializer_list<QWidget*>{m_nameLabel, m_comboModName, m_add, m_edit, m_delete, m_right,
                                                            m_left, m_up, m_down, m_byGoods, m_byInvoice, m_save})
        control->resize(control->sizeHint());
    for (QLabel* label : m_listLabels)
        label->resize(label->sizeHint());
    for (QPushButton* button : {m_add, m_edit, m_delete, m_right, m_left, m_up, m_down, m_save})
        button->setAutoDefault(false);

    connect(m_add, &QPushButton::clicked, this, &CPageSysManageFieldExportSet::OnAdd);
    connect(m_edit, &QPushButton::clicked, this, &CPageSysManageFieldExportSet::OnEdit);
    connect(m_delete, &QPushButton::clicked, this, &CPageSysManageFieldExportSet::OnDelete);
    connect(m_save, &QPushButton::clicked, this, &CPageSysManageFieldExportSet::OnSave);
    connect(m_comboModName, &QComboBox::activated, this, &CPageSysManageFieldExportSet::OnSelectTemplate);
    connect(m_listInvType, &CListCtrlCl::checkChanged, this, &CPageSysManageFieldExportSet::OnInvTypeChecked);
    connect(m_listInvType, &CListCtrlCl::columnClicked, this, &CPageSysManageFieldExportSet::OnInvTypeHeaderClick);
    connect(m_right, &QPushButton::clicked, this, &CPageSysManageFieldExportSet::OnMoveRight);
    connect(m_listCandidate, &CListCtrlCl::itemDoubleClicked, this, &CPageSysManageFieldExportSet::OnMoveRight);
    connect(m_left, &QPushButton::clicked, this, &CPageSysManageFieldExportSet::OnMoveLeft);
    connect(m_up, &QPushButton::clicked, this, &CPageSysManageFieldExportSet::OnMoveUp);
    connect(m_down, &QPushButton::clicked, this, &CPageSysManageFieldExportSet::OnMoveDown);
    // GoodsFilterMenu gives null where the filter may not be changed, and then nothing opens.
    // Otherwise exec waits for the choice and the menu is destroyed after it.
    connect(m_listGoodsFilter, &CListCtrlCl::itemRightClicked, this, [this](int row) {
        if (const std::unique_ptr<QMenu> menu = GoodsFilterMenu(row))
            menu->exec(QCursor::pos());
    });
}

// ---- lists ----------------------------------------------------------------------------------

void CPageSysManageFieldExportSet::SetUpLists()
{
    const double scale = theCommonTool.GetDpiScale();
    for (CListCtrlCl* list : {m_listInvType, m_listCandidate, m_listSelected, m_listGoodsFilter}) {
        uikit::ApplyScaledListSizes(*list, scale);
        list->DeleteAllItems();
        // RefreshPage comes through here again, so the old columns are removed before new ones go
        // in; otherwise the titles would appear twice.
        while (list->GetColumnCount() > 0)
            list->DeleteColumn(0);
    }
    // Column 0 carries the check box, and column 1 has no width and holds the type code. The code
    // is what the checking, unchecking and saving of types read back, so it must stay in column 1.
    m_listInvType->InsertColumn(0, QString(), CListCtrlCl::kFormatLeft, static_cast<int>(uikit::ScaledListMeasure(scale, 24)));
    m_listInvType->InsertColumn(1, QString(), CListCtrlCl::kFormatLeft, 0);
    m_listInvType->InsertColumn(2, QStringLiteral("发票类型"), CListCtrlCl::kFormatLeft, 100);
    for (CListCtrlCl* list : {m_listCandidate, m_listSelected}) {
        // The hidden first column holds the field key, which OnMoveLeft, MoveSelectedField and
        // OnSave read; the visible second column holds the name.
        list->InsertColumn(0, QString(), CListCtrlCl::kFormatLeft, 0);
        list->InsertColumn(1, QStringLiteral("字段"), CListCtrlCl::kFormatLeft, 100);
    }
    m_listGoodsFilter->InsertColumn(0, QStringLiteral("字段"), CListCtrlCl::kFormatLeft, 100);
    AutoSizeColumns();
}

void CPageSysManageFieldExportSet::AutoSizeColumns()
{
    // Only the titled column of each list; the key and code columns stay hidden.
    const std::pair<CListCtrlCl*, int> titled[] = {
        {m_listInvType, 2}, {m_listCandidate, 1}, {m_listSelected, 1}, {m_listGoodsFilter, 0}};
    for (const auto& [list, column] : titled) {
        // Painting is held back while the column is measured and resized, and must be switched on
        // again for each list.
        list->SetRedraw(false);
        uikit::FitColumnToTextAndTitle(*list, column);
        list->SetRedraw(true);
    }
}

// A row of -1 clears the selection, and nothing is scrolled then.
void CPageSysManageFieldExportSet::SelectRow(CListCtrlCl* list, int row)
{
    list->SetSelectedItem(row);
    if (row >= 0)
        list->EnsureVisible(row);
}

// ---- layout ---------------------------------------------------------------------------------

bool CPageSysManageFieldExportSet::eventFilter(QObject* watched, QEvent* event)
{
    // BuildControls makes m_save after the other controls, so testing it is enough to hold the
    // layout back until there is something to place.
    if (watched == m_body && m_save && event->type() == QEvent::Resize)
        LayoutControls();
    // The event is passed on, so the body still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

// Repeats the distances of LayoutControls, so a change there has to be made here as well. For the
// arrows it turns the start at three tenths around: four arrows 24 high with gaps of 5 need 111
// pixels, and these must fit the lower seven tenths. Rounded up that makes lists of 159 pixels,
// where the arrows start at 47 and end at 158.
QSize CPageSysManageFieldExportSet::LeastSize() const
{
    // The template row: label, name box and the three buttons, inside the group's margins.
    int templateRow = 30 + m_nameLabel->width() + m_comboModName->width() + 30 + 20;
    for (const QPushButton* button : {m_add, m_edit, m_delete})
        templateRow += button->width() + 5;
    // The bottom row: both kinds of export and 保存.
    const int bottomRow = m_byGoods->width() + 50 + m_byInvoice->width() + 20 + m_save->width();
    // The lists stand in quarters, each under its label; the arrows between the second and the
    // third list, in a twentieth of the width.
    int widestLabel = 0;
    int labelHeight = 0;
    for (const QLabel* label : m_listLabels) {
        widestLabel = std::max(widestLabel, label->width());
        labelHeight = std::max(labelHeight, label->height());
    }
    const QSize arrow = ArrowSize(0);
    // A quarter of the width must hold the widest label and a twentieth must hold an arrow. With
    // labels of 70 and arrows of 24 that is the larger of 320 and 520, plus 30 and 20 for the
    // group's margins.
    const int fields = 30 + std::max(4 * (widestLabel + 10), 20 * (arrow.width() + 2)) + 20;
    // The arrows start three tenths down the lists, one below the other.
    const int lists = ((4 * arrow.height() + 3 * kArrowGap) * 10 + 6) / 7;
    // From top to bottom: page margin, template group, gap, the group's title space, labels,
    // lists, the group's lower margin, gap, the save button and the page margin.
    const int height = 10 + 70 + 10 + 30 + labelHeight + 5 + lists + 10 + 10 + m_save->height() + 10;
    // The 40 are the page margins, 20 on the left and 20 on the right.
    return {40 + std::max({templateRow, bottomRow, fields}), height};
}

// Plans 3 percent of the field area's width, at least one pixel, and lets the captions have their
// say. LeastSize passes 0, so that the captions and not the page width decide.
QSize CPageSysManageFieldExportSet::ArrowSize(int fieldsWidth) const
{
    const QSize planned(std::max(1, static_cast<int>(0.03 * fieldsWidth)), m_right->sizeHint().height());
    return uikit::SizeForCaptions({m_right, m_left, m_up, m_down}, planned);
}

void CPageSysManageFieldExportSet::LayoutControls()
{
    // QRect counts right and bottom as the last pixel inside, so the edge beyond is right() + 1. A
    // rectangle from 20 with a width of 100 has right() 119, and a button 30 wide aligned to it
    // starts at 90.
    QRect area = m_body->rect().adjusted(20, 10, -20, -10);
    m_templateGroup->setGeometry(area.left(), area.top(), area.width(), 70);
    const QPoint row(area.left() + 30, area.top() + 30);
    m_nameLabel->move(row.x(), row.y() + 4);
    m_comboModName->move(m_nameLabel->geometry().right() + 1, row.y());
    int x = m_comboModName->geometry().right() + 1 + 30;
    for (QPushButton* button : {m_add, m_edit, m_delete}) {
        button->move(x, row.y() - 1);
        x += button->width() + 5;
    }
    // Moves the upper edge alone; the lower edge stays, and the remaining area belongs to the
    // field group and the bottom row.
    area.setTop(area.top() + 70 + 10);

    // The bottom row is placed while the area still reaches down to the page margin. After that
    // the lower edge moves up, so that the field group ends above the save button.
    m_save->move(area.right() + 1 - m_save->width(), area.bottom() + 1 - m_save->height());
    m_byGoods->move(area.left(), area.bottom() + 1 - m_byGoods->height());
    m_byInvoice->move(area.left() + 50 + m_byGoods->width(), area.bottom() + 1 - m_byInvoice->height());
    area.setBottom(area.bottom() - m_save->height() - 10);

    m_fieldGroup->setGeometry(area);
    QRect inner(QPoint(area.left() + 30, area.top() + 30), QPoint(area.right() - 20, area.bottom() - 10));
    const int width = inner.width();
    // Starts of the four lists as shares of the width. Each list is a fifth wide, so at 1000
    // pixels they start at 0, 250, 500 and 750, are 200 wide and leave gaps of 50.
    const double columns[] = {0.0, 0.25, 0.5, 0.75};
    int labelHeight = 0;
    for (size_t i = 0; i < m_listLabels.size(); ++i) {
        m_listLabels[i]->move(inner.left() + static_cast<int>(columns[i] * width), inner.top());
        labelHeight = std::max(labelHeight, m_listLabels[i]->height());
    }
    // The lists start below the tallest label, so labels of different heights do not overlap them.
    inner.setTop(inner.top() + labelHeight + 5);
    CListCtrlCl* const lists[] = {m_listInvType, m_listCandidate, m_listSelected, m_listGoodsFilter};
    for (size_t i = 0; i < 4; ++i)
        lists[i]->setGeometry(inner.left() + static_cast<int>(columns[i] * width), inner.top(), static_cast<int>(0.2 * width),
                              inner.height());
    // A tenth of the lists' height apart from three tenths down, never closer than one below the
    // other; centred between the second list and the third, as wide as their captions need.
    QPushButton* const arrows[] = {m_right, m_left, m_up, m_down};
    const QSize arrow = ArrowSize(width);
    // With lists 400 high and arrows 24 high the step is 40, and the arrows start at 120, 160, 200
    // and 240. At a height of 200 a tenth would be 20, so the least step of 29 applies.
    const int step = std::max(static_cast<int>(0.1 * inner.height()), arrow.height() + kArrowGap);
    // 0.475 is the middle of the gap between the second list's end at 0.45 and the third list's
    // start at 0.5.
    const int arrowLeft = inner.left() + static_cast<int>(0.475 * width) - arrow.width() / 2;
    for (size_t i = 0; i < 4; ++i)
        arrows[i]->setGeometry(arrowLeft, inner.top() + static_cast<int>(0.3 * inner.height()) + static_cast<int>(i) * step,
                               arrow.width(), arrow.height());
}

// ---- templates ------------------------------------------------------------------------------

const ExportModInfo* CPageSysManageFieldExportSet::TemplateAt(int index)
{
    // Gives null for an index outside the list, including the -1 of a box without a selection. The
    // pointer leads into the vector, so it must not be kept once the templates are replaced.
    const std::vector<ExportModInfo>& templates = theConfig.m_vecExportMod;
    return index >= 0 && index < static_cast<int>(templates.size()) ? &templates[index] : nullptr;
}

// The first template with exactly this name, or null. A name that occurs twice leads to the
// earlier one.
const ExportModInfo* CPageSysManageFieldExportSet::TemplateNamed(const QString& name)
{
    for (const ExportModInfo& exportTemplate : theConfig.m_vecExportMod)
        if (exportTemplate.name == name)
            return &exportTemplate;
    return nullptr;
}

// Looks up by id, not by box position. If no template has the id, the last one serves; null is
// left for an empty list.
const ExportModInfo* CPageSysManageFieldExportSet::TemplateForTypes() const
{
    const std::vector<ExportModInfo>& templates = theConfig.m_vecExportMod;
    for (const ExportModInfo& exportTemplate : templates)
        if (exportTemplate.id == m_nModId)
            return &exportTemplate;
    return templates.empty() ? nullptr : &templates.back();
}

// Makes one entry of the export field list. The shown name goes into strOtherName, and FieldName
// stays empty. For the goods table, the names and keys of its columns are copied into the details.
InvFieldInfo CPageSysManageFieldExportSet::WorkingEntry(const QString& key, const QString& otherName)
{
    InvFieldInfo entry;
    entry.CloudName = key;
    entry.strOtherName = otherName;
    if (key == kGoodsLines)
        for (const InvFieldDetail& column : CWebServiceClient::GoodsLineColumns()) {
            InvFieldDetail detail;
            detail.FieldName = column.FieldName;
            detail.CloudName = column.CloudName;
            entry.vecDetail.push_back(detail);
        }
    return entry;
}

// Keeps the order of theConfig.m_vecExportMod, so that box index and vector index name the same
// template, as TemplateAt expects.
void CPageSysManageFieldExportSet::FillNameBox()
{
    m_comboModName->clear();
    for (const ExportModInfo& exportTemplate : theConfig.m_vecExportMod)
        m_comboModName->addItem(exportTemplate.name);
}

// Sets the box, the index and the id together, since later steps look the template up in different
// ways. Needs at least one entry in the box; the callers check the count.
void CPageSysManageFieldExportSet::SelectFirstTemplate()
{
    m_comboModName->setCurrentIndex(0);
    m_nModIndex = 0;
    if (const ExportModInfo* exportTemplate = TemplateNamed(WithoutBlanks(m_comboModName->currentText())))
        m_nModId = exportTemplate->id;
}

void CPageSysManageFieldExportSet::BuildOtherFields()
{
    for (const auto& [key, name] : kOtherFields) {
        m_vecOtherFieldKey.push_back(QString::fromUtf8(key));
        m_vecOtherFieldName.push_back(QString::fromUtf8(name));
    }
}

void CPageSysManageFieldExportSet::FillInvTypeList()
{
    m_listInvType->DeleteAllItems();
    for (const InvTypeInfo& type : theConfig.m_vecInvType) {
        const int row = m_listInvType->InsertItem(m_listInvType->GetItemCount(), QString());
        m_listInvType->SetItemText(row, 1, QString::number(type.InvoiceTypeIndex));
        m_listInvType->SetItemText(row, 2, type.InvoiceTypeName);
    }
    AutoSizeColumns();
}

// Starts from nothing: the chosen types are cleared and the rows rebuilt, so marks of the template
// shown before are gone even when there is no template.
void CPageSysManageFieldExportSet::CheckTemplateInvTypes()
{
    m_vecSelInvType.clear();
    FillInvTypeList();
    const ExportModInfo* exportTemplate = TemplateForTypes();
    if (!exportTemplate)
        return;
    // The codes are compared as text: "1,3" marks the rows with the codes 1 and 3. An empty list
    // splits into one empty text, which equals no type number, and a code without a matching type
    // is passed over.
    for (const QString& code : exportTemplate->invTypeList.split(QLatin1Char(','))) {
        for (int row = 0; row < m_listInvType->GetItemCount(); ++row) {
            if (m_listInvType->GetItemText(row, 1) == code)
                m_listInvType->SetCheck(row, true);
        }
        for (const InvTypeInfo& type : theConfig.m_vecInvType)
            if (QString::number(type.InvoiceTypeIndex) == code)
                m_vecSelInvType.push_back(type);
    }
}

// Collects the candidates in a fixed order: the bill fields, the fields of the chosen types, then
// the tax fields. It has to run again after a change of the chosen types, and it ends by refilling
// the visible list.
void CPageSysManageFieldExportSet::BuildCandidateFields()
{
    m_vecCandidateField.clear();
    const auto add = [this](const QString& key, const QString& name) {
        InvFieldInfo field;
        field.CloudName = key;
        field.FieldName = name;
        m_vecCandidateField.push_back(field);
    };
    // Without a name the key alone decides. Invoice fields are tested that way, so a key shared by
    // two types appears once, under the name of the type chosen first. Goods columns are tested by
    // key and name, so one key with two names gives two candidates.
    const auto holds = [this](const QString& key, const QString* name) {
        return std::any_of(m_vecCandidateField.begin(), m_vecCandidateField.end(), [&](const InvFieldInfo& field) {
            return field.CloudName == key && (!name || field.FieldName == *name);
        });
    };
    for (size_t i = 0; i < m_vecOtherFieldKey.size(); ++i)
        add(m_vecOtherFieldKey[i], m_vecOtherFieldName[i]);
    for (const InvTypeInfo& type : m_vecSelInvType) {
        for (const InvFieldInfo& field : type.vecField) {
            if (field.CloudName == kGoodsLines) {
                // The goods lines are exported column by column.
                for (const InvFieldDetail& column : field.vecDetail)
                    if (!holds(column.CloudName, &column.FieldName))
                        add(column.CloudName, column.FieldName);
            } else if (!holds(field.CloudName, nullptr)) {
                add(field.CloudName, field.FieldName);
            }
        }
    }
    // One chosen type with a tax rate is enough to offer the tax fields, and they are added once
    // however many types have rates.
    const bool taxed = std::any_of(m_vecSelInvType.begin(), m_vecSelInvType.end(), [](const InvTypeInfo& type) {
        return std::any_of(theConfig.m_vecTaxRate.begin(), theConfig.m_vecTaxRate.end(),
                           [&](const TaxRateItem& rate) { return rate.invoiceType == type.InvoiceTypeIndex; });
    });
    if (taxed)
        for (const InvFieldInfo& field : theConfig.m_vecTaxField)
            add(field.CloudName, field.FieldName);
    FillCandidateList();
}

void CPageSysManageFieldExportSet::FillCandidateList()
{
    // A field the template already exports (under any name: ← takes a key out whole) is no
    // candidate, so that no column is exported twice; each row keeps its candidate's index.
    const std::vector<InvFieldInfo>& working = theConfig.m_vecExportField;
    // Rows and candidates drift apart as soon as one is left out: with candidate 1 of 0, 1 and 2
    // already exported, row 1 shows candidate 2. OnMoveRight therefore reads the index from the
    // row's data.
    m_listCandidate->DeleteAllItems();
    for (size_t i = 0; i < m_vecCandidateField.size(); ++i) {
        const InvFieldInfo& field = m_vecCandidateField[i];
        if (std::any_of(working.begin(), working.end(),
                        [&field](const InvFieldInfo& chosen) { return chosen.CloudName == field.CloudName; }))
            continue;
        const int row = m_listCandidate->InsertItem(m_listCandidate->GetItemCount(), field.CloudName);
        m_listCandidate->SetItemText(row, 1, field.FieldName);
        m_listCandidate->SetItemData(row, i);
    }
    AutoSizeColumns();
}

// Replaces the program's export field list with the template's columns and shows them in the same
// order. The candidates are refilled afterwards in either case, because they leave out what this
// list contains.
void CPageSysManageFieldExportSet::FillSelectedFields()
{
    theConfig.m_vecExportField.clear();
    m_listSelected->DeleteAllItems();
    // m_nModIndex must be set before this call. An index outside the box gives an empty text, and
    // without a template of that name both lists stay empty.
    const ExportModInfo* exportTemplate = TemplateNamed(m_comboModName->itemText(m_nModIndex));
    if (!exportTemplate) {
        FillCandidateList();
        return;
    }
    for (const InvFieldInfo& column : exportTemplate->templateColumns) {
        const int row = m_listSelected->InsertItem(m_listSelected->GetItemCount(), column.CloudName);
        m_listSelected->SetItemText(row, 1, column.strOtherName);
        theConfig.m_vecExportField.push_back(WorkingEntry(column.CloudName, column.strOtherName));
    }
    FillCandidateList();
}

void CPageSysManageFieldExportSet::FillGoodsFilter()
{
    m_listGoodsFilter->DeleteAllItems();
    const ExportModInfo* exportTemplate = TemplateNamed(m_comboModName->itemText(m_nModIndex));
    if (!exportTemplate)
        return;
    // The rules are one text with # between the entries, so "A#B" fills two rows; OnSave joins the
    // rows with the same sign.
    for (const QString& entry : theCommonTool.SplitString(QStringLiteral("#"), exportTemplate->exportRules))
        m_listGoodsFilter->InsertItem(m_listGoodsFilter->GetItemCount(), entry);
    AutoSizeColumns();
}

// Without a template the radio buttons stay as they are. Checking one button releases the other,
// since both have the same parent.
void CPageSysManageFieldExportSet::ShowExportKind()
{
    const ExportModInfo* exportTemplate = TemplateAt(m_nModIndex);
    if (!exportTemplate)
        return;
    if (exportTemplate->isByGoodsExport)
        m_byGoods->setChecked(true);
    else
        m_byInvoice->setChecked(true);
}

void CPageSysManageFieldExportSet::SetEditableControls(bool on)
{
    for (CListCtrlCl* list : {m_listInvType, m_listCandidate, m_listSelected, m_listGoodsFilter})
        list->EnableWindow(on);
    for (QWidget* control : std::initializer_list<QWidget*>{m_byGoods, m_byInvoice, m_right, m_left, m_up, m_down})
        control->setEnabled(on);
}

// The add button is left out, so a new template can be started while a shared one is shown. An
// index without a template changes nothing.
void CPageSysManageFieldExportSet::EnableTemplateControls()
{
    const ExportModInfo* exportTemplate = TemplateAt(m_nModIndex);
    if (!exportTemplate)
        return;
    // A shared template is the service's: it can be looked at, not changed.
    const bool own = exportTemplate->orgId != 0;
    for (QPushButton* button : {m_save, m_edit, m_delete})
        button->setEnabled(own);
    SetEditableControls(own);
}

void CPageSysManageFieldExportSet::UpdateHeaderCheck()
{
    m_listInvType->SetHeaderCheckFromRows();
}

// Switches the name box between choosing and typing. On the way to typing the shown name is
// carried over as a starting text; on the way back the box shows its current entry, and typed text
// is dropped.
void CPageSysManageFieldExportSet::RecreateComboBox(bool editable)
{
    if (m_comboModName->isEditable() == editable)
        return;
    const QString text = m_comboModName->currentText();
    m_comboModName->setEditable(editable);
    m_comboModName->setInsertPolicy(QComboBox::NoInsert);
    if (editable)
        m_comboModName->setEditText(text);
}

// ---- showing --------------------------------------------------------------------------------

void CPageSysManageFieldExportSet::RefreshPage()
{
    // Builds the page anew from the held templates and goes back to the first one. Without
    // templates it stops after the empty name box, since the steps below need a selected entry.
    SetUpLists();
    FillNameBox();
    if (m_comboModName->count() == 0)
        return;
    SelectFirstTemplate();
    CheckTemplateInvTypes();
    BuildCandidateFields();
    RecreateComboBox(false);
    FillSelectedFields();
    FillGoodsFilter();
    UpdateHeaderCheck();
    EnableTemplateControls();
}

void CPageSysManageFieldExportSet::OnSelectTemplate(int index)
{
    // Index and id are set first because the fill steps read them: the types are found by id, the
    // fields and the filter by the name at the index.
    m_nModIndex = index;
    if (const ExportModInfo* exportTemplate = TemplateNamed(m_comboModName->itemText(index)))
        m_nModId = exportTemplate->id;
    CheckTemplateInvTypes();
    BuildCandidateFields();
    FillSelectedFields();
    FillGoodsFilter();
    // Choosing an existing template also ends an add that was begun, so the next save updates the
    // chosen one.
    m_nEditMode = 2;
    EnableTemplateControls();
    ShowExportKind();
    RecreateComboBox(false);
    UpdateHeaderCheck();
}

// ---- invoice types --------------------------------------------------------------------------

void CPageSysManageFieldExportSet::OnInvTypeChecked(int row, bool checked)
{
    // Keeps m_vecSelInvType in step with the marks. Types are appended in the order they are
    // checked, and this order decides the order of their candidate fields; unchecking removes the
    // type by its code.
    const QString code = m_listInvType->GetItemText(row, 1);
    if (checked) {
        for (const InvTypeInfo& type : theConfig.m_vecInvType)
            if (QString::number(type.InvoiceTypeIndex) == code)
                m_vecSelInvType.push_back(type);
    } else {
        std::erase_if(m_vecSelInvType, [&](const InvTypeInfo& type) { return QString::number(type.InvoiceTypeIndex) == code; });
    }
    BuildCandidateFields();
    UpdateHeaderCheck();
}

void CPageSysManageFieldExportSet::OnInvTypeHeaderClick(int column)
{
    if (column != 0)
        return;
    // The returned state applies to the whole list, so the chosen types become either the complete
    // type list or nothing, without going through the rows.
    const bool all = m_listInvType->FlipAllChecks();
    m_vecSelInvType = all ? theConfig.m_vecInvType : std::vector<InvTypeInfo>();
    BuildCandidateFields();
}

// ---- chosen fields --------------------------------------------------------------------------

void CPageSysManageFieldExportSet::OnMoveRight()
{
    const int chosenRow = m_listCandidate->GetSelectedItem();
    // Without a selected row the index is set to the candidate count, which the range test below
    // turns into no action.
    const size_t chosen = chosenRow < 0 ? m_vecCandidateField.size() : m_listCandidate->GetItemData(chosenRow);
    if (chosen >= m_vecCandidateField.size())
        return;
    m_listSelected->SetSelectedItem(-1);
    const InvFieldInfo candidate = m_vecCandidateField[chosen];
    std::vector<InvFieldInfo>& working = theConfig.m_vecExportField;
    const auto found = std::find_if(working.begin(), working.end(), [&](const InvFieldInfo& field) {
        return field.CloudName == candidate.CloudName && field.strOtherName == candidate.FieldName;
    });
    if (found != working.end()) {
        SelectRow(m_listSelected, static_cast<int>(found - working.begin()));
        return;
    }
    const int row = m_listSelected->InsertItem(m_listSelected->GetItemCount(), candidate.CloudName);
    m_listSelected->SetItemText(row, 1, candidate.FieldName);
    working.push_back(WorkingEntry(candidate.CloudName, candidate.FieldName));
    // The field leaves the candidates; the next one takes its row, ready for the next →.
    FillCandidateList();
    // The row number is kept after the refill: taking row 2 selects the field that followed it.
    // Taking row 4 of five leaves four rows, so the selection falls back to row 3.
    const int candidates = m_listCandidate->GetItemCount();
    m_listCandidate->SetSelectedItem(candidates == 0 ? -1 : std::min(chosenRow, candidates - 1));
    SelectRow(m_listSelected, row);
}

// Without a selection the first click merely selects the top row; taking a field out needs another
// click. The removed field becomes a candidate again if the chosen types still offer it.
void CPageSysManageFieldExportSet::OnMoveLeft()
{
    const int chosen = m_listSelected->GetSelectedItem();
    if (chosen < 0) {
        SelectRow(m_listSelected, m_listSelected->GetItemCount() > 0 ? 0 : -1);
        return;
    }
    const QString key = m_listSelected->GetItemText(chosen, 0);
    m_listSelected->DeleteItem(chosen);
    // Entries are removed by key from the working list before the candidates are refilled; in the
    // other order the field would still count as exported and stay hidden.
    std::erase_if(theConfig.m_vecExportField, [&](const InvFieldInfo& field) { return field.CloudName == key; });
    FillCandidateList();
    const int count = m_listSelected->GetItemCount();
    // The row that moved up is selected, or the new last row if the last was removed. An emptied
    // list gives -1, which clears the selection.
    SelectRow(m_listSelected, chosen < count ? chosen : count - 1);
}

void CPageSysManageFieldExportSet::OnMoveUp()
{
    MoveSelectedField(-1);
}

void CPageSysManageFieldExportSet::OnMoveDown()
{
    MoveSelectedField(1);
}

// Moves a row by taking it out and putting it in again. The target holds for both directions: row
// 2 going down is removed, old row 3 becomes row 2, and the insert at 3 lands behind it. At either
// end nothing happens. Just the rows are reordered; OnSave rebuilds the working list from them.
void CPageSysManageFieldExportSet::MoveSelectedField(int step)
{
    const int chosen = m_listSelected->GetSelectedItem();
    const int target = chosen + step;
    if (chosen < 0 || target < 0 || target >= m_listSelected->GetItemCount())
        return;
    const QString key = m_listSelected->GetItemText(chosen, 0);
    const QString name = m_listSelected->GetItemText(chosen, 1);
    m_listSelected->DeleteItem(chosen);
    m_listSelected->InsertItem(target, key);
    m_listSelected->SetItemText(target, 1, name);
    SelectRow(m_listSelected, target);
}

// ---- goods filter ---------------------------------------------------------------------------

std::unique_ptr<QMenu> CPageSysManageFieldExportSet::GoodsFilterMenu(int row)
{
    // A shared template (organisation 0) gets no menu, except while a new template is being
    // entered: the index still points to the template shown before, which then does not count.
    const ExportModInfo* shown = TemplateAt(m_nModIndex);
    if (m_nEditMode != 1 && shown && shown->orgId == 0)
        return nullptr;
    auto menu = std::make_unique<QMenu>(this);
    connect(menu->addAction(QStringLiteral("添加")), &QAction::triggered, this,
            &CPageSysManageFieldExportSet::OnAddGoodsFilter);
    // A click beside the rows has a negative row and is offered nothing but adding.
    if (row >= 0) {
        connect(menu->addAction(QStringLiteral("修改")), &QAction::triggered, this,
                &CPageSysManageFieldExportSet::OnEditGoodsFilter);
        connect(menu->addAction(QStringLiteral("删除")), &QAction::triggered, this,
                &CPageSysManageFieldExportSet::OnDeleteGoodsFilter);
    }
    return menu;
}

void CPageSysManageFieldExportSet::OnAddGoodsFilter()
{
    CDlgListCellEdit dialog(window());
    dialog.SetText(QString());
    // A cancelled dialog leaves the list alone. An accepted entry is held by the list until OnSave
    // sends it.
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_listGoodsFilter->InsertItem(m_listGoodsFilter->GetItemCount(), dialog.GetText());
    AutoSizeColumns();
}

void CPageSysManageFieldExportSet::OnEditGoodsFilter()
{
    // Works on the selected row, not on the row the menu was opened for, so the selection is
    // tested here again.
    const int row = m_listGoodsFilter->GetSelectedItem();
    if (row < 0) {
        ShowRefusal(QStringLiteral("请选择数据！"));
        return;
    }
    CDlgListCellEdit dialog(window());
    dialog.SetText(m_listGoodsFilter->GetItemText(row, 0));
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_listGoodsFilter->SetItemText(row, 0, dialog.GetText());
    AutoSizeColumns();
}

void CPageSysManageFieldExportSet::OnDeleteGoodsFilter()
{
    const int row = m_listGoodsFilter->GetSelectedItem();
    if (row < 0) {
        ShowRefusal(QStringLiteral("请选择数据！"));
        return;
    }
    m_listGoodsFilter->DeleteItem(row);
}

// ---- template buttons -----------------------------------------------------------------------

void CPageSysManageFieldExportSet::OnAdd()
{
    // Turns the page into an empty form for a new template. Edit and delete are off because
    // nothing is stored yet, and the fields are unlocked in case a shared template was shown.
    m_save->setEnabled(true);
    m_edit->setEnabled(false);
    m_delete->setEnabled(false);
    SetEditableControls(true);
    m_nEditMode = 1;
    m_vecSelInvType.clear();
    FillInvTypeList();
    m_vecCandidateField.clear();
    m_listCandidate->DeleteAllItems();
    m_listSelected->DeleteAllItems();
    // The working list belongs to the template shown before. Left filled, it would keep that
    // template's fields out of the candidates of the new one.
    theConfig.m_vecExportField.clear();
    m_listGoodsFilter->DeleteAllItems();
    // The box must be editable before its text is set, since the text goes into the line edit that
    // exists just in that state.
    RecreateComboBox(true);
    m_comboModName->setEditText(QString());
    m_comboModName->setFocus();
}

void CPageSysManageFieldExportSet::OnEdit()
{
    // Opens the name for typing. The id is taken now, while the box still shows the stored name;
    // after a rename the name would no longer lead to the template.
    RecreateComboBox(true);
    m_nEditMode = 2;
    if (const ExportModInfo* exportTemplate = TemplateNamed(m_comboModName->currentText()))
        m_nModId = exportTemplate->id;
}

void CPageSysManageFieldExportSet::OnSave()
{
    const QString name = WithoutBlanks(m_comboModName->currentText());
    // The name is tested here for an add. An update would find its own stored name and be refused
    // as a duplicate.
    if (m_nEditMode == 1) {
        if (name.isEmpty()) {
            platform::ShowMessage(QStringLiteral("模板名称不能为空!"), platform::MsgOk | platform::MsgIconWarning);
            return;
        }
        if (TemplateNamed(name)) {
            platform::ShowMessage(QStringLiteral("模版已存在!"), platform::MsgOk | platform::MsgIconWarning);
            m_comboModName->setFocus();
            return;
        }
    }

    // The chosen fields become the program's export field list, whatever the service says.
    std::vector<InvFieldInfo>& working = theConfig.m_vecExportField;
    // Rebuilt from the rows, so the order made with the arrow buttons is the order exported.
    working.clear();
    for (int row = 0; row < m_listSelected->GetItemCount(); ++row)
        working.push_back(WorkingEntry(m_listSelected->GetItemText(row, 0), m_listSelected->GetItemText(row, 1)));
    QString templateText;
    QString refusal;
    // The fields are turned into text before anything is sent; if that fails, its reason is shown
    // and the service is not asked.
    if (!CWebServiceClient::TemplateText(working, &templateText, &refusal)) {
        ShowRefusal(refusal);
        return;
    }
    // The marked rows are read, not m_vecSelInvType, so the codes follow the list order: rows 1
    // and 3 marked out of codes 1, 2, 3 give "1,3", the form CheckTemplateInvTypes splits.
    QStringList codes;
    for (int row = 0; row < m_listInvType->GetItemCount(); ++row)
        if (m_listInvType->GetCheck(row))
            codes << m_listInvType->GetItemText(row, 1);
    const QString invTypeList = codes.join(QLatin1Char(','));
    std::vector<QString> goods;
    for (int row = 0; row < m_listGoodsFilter->GetItemCount(); ++row)
        goods.push_back(m_listGoodsFilter->GetItemText(row, 0));
    QString exportRules;
    if (!CWebServiceClient::JoinEntries(goods, QLatin1Char('#'), &exportRules, &refusal)) {
        ShowRefusal(refusal);
        return;
    }
    const int isByGoodsExport = m_byGoods->isChecked() ? 1 : 0;
    const QString uid = QString::number(theCurrentUser.uid);
    const QString orgId = QString::number(theCurrentUser.orgId);
    // Just an update names a template; in another mode the id is empty.
    const QString id = m_nEditMode == 2 ? QString::number(m_nModId) : QString();

    // The values are captured by copy, so the request does not touch the page's controls while it
    // runs.
    const admin::PageAnswer saved = admin::SendFromPage(*this, [=](QString* msg) {
        return theWebClient.UpdateExpTemplate(uid, orgId, id, QStringLiteral("1"), name, invTypeList, templateText,
                                              isByGoodsExport, exportRules, msg);
    });
    if (saved.code != 0) {
        ShowRefusal(saved.msg);
        return;
    }

    // The templates are read back after the save, which also brings in the id of a new template.
    // The vector is captured by reference and must outlive the request; it is used after
    // SendFromPage has given its answer.
    std::vector<ExportModInfo> templates;
    const admin::PageAnswer reread = admin::SendFromPage(*this, [orgId, &templates](QString* msg) {
        return theWebClient.GetTemplate(orgId, QStringLiteral("1"), templates, msg);
    });
    // Replaces the vector, so pointers into the old templates end here, and the name box has to be
    // filled again to match it.
    theConfig.m_vecExportMod = std::move(templates);
    m_comboModName->clear();
    if (reread.code == 0 && !theConfig.m_vecExportMod.empty()) {
        FillNameBox();
        // A new template is taken to be the last entry: with five in the box, index 4 is selected.
        // An update keeps its index, and the remaining mode goes to the first.
        if (m_nEditMode == 1)
            m_nModIndex = m_comboModName->count() - 1;
        else if (m_nEditMode != 2)
            m_nModIndex = 0;
        m_comboModName->setCurrentIndex(m_nModIndex);
    }
    RecreateComboBox(false);
    if (const ExportModInfo* shown = TemplateAt(m_nModIndex))
        for (QPushButton* button : {m_save, m_edit, m_delete})
            button->setEnabled(shown->orgId != 0);
    platform::ShowMessage(QStringLiteral("更新已完成！"), platform::MsgOk | platform::MsgIconInformation);
}

void CPageSysManageFieldExportSet::OnDelete()
{
    if (platform::ShowMessage(QStringLiteral("确认是否进行删除操作!"), platform::MsgOkCancel) != platform::AnswerOk)
        return;
    // The name in the box decides what is deleted. If it names no template, the id set earlier
    // stays in use.
    if (const ExportModInfo* exportTemplate = TemplateNamed(WithoutBlanks(m_comboModName->currentText())))
        m_nModId = exportTemplate->id;
    const QString uid = QString::number(theCurrentUser.uid);
    const QString orgId = QString::number(theCurrentUser.orgId);
    const QString id = QString::number(m_nModId);
    const admin::PageAnswer deleted = admin::SendFromPage(
        *this, [=](QString* msg) { return theWebClient.DelTemplate(uid, orgId, id, msg); });
    if (deleted.code != 0) {
        ShowRefusal(deleted.msg);
        return;
    }

    // The reload comes before the page is refilled, since the steps below search
    // theConfig.m_vecExportMod.
    webservice::LoadExportTemplates();
    // Taking the deleted entry out of the box keeps its positions in line with the vector. An
    // index outside the box removes nothing.
    if (m_nModIndex >= 0 && m_nModIndex < m_comboModName->count())
        m_comboModName->removeItem(m_nModIndex);
    if (m_comboModName->count() > 0)
        m_comboModName->setCurrentIndex(0);
    if (const ExportModInfo* exportTemplate = TemplateNamed(WithoutBlanks(m_comboModName->currentText())))
        m_nModId = exportTemplate->id;
    m_listInvType->DeleteAllItems();
    // The index goes back to 0 before the fills, which look up the template by it. If none is
    // left, they empty their lists.
    m_nModIndex = 0;
    CheckTemplateInvTypes();
    BuildCandidateFields();
    FillSelectedFields();
    FillGoodsFilter();
    if (m_comboModName->isEditable())
        m_comboModName->clearEditText();
    // Neither adding nor updating; choosing a template, editing or adding sets the mode again.
    m_nEditMode = 3;
    EnableTemplateControls();
}
