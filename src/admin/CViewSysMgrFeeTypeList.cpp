#include "admin/CViewSysMgrFeeTypeList.h"

#include "admin/WhitePage.h"
#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "platform/MessageBox.h"
#include "uikit/PushButtonCaptions.h"
#include "webservice/CWebServiceClient.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>

namespace {

const QString kInvoiceType = QStringLiteral("发票类型");
const QString kFieldLabel = QStringLiteral("字段名:");
constexpr int kWheelStep = 10;  // pixels per notch of the wheel

// The field names the rules are offered: the columns marked for them in the column dictionary.
QStringList RuleFieldNames()
{
    QStringList names;
    for (const TitleFieldInfo& column : theConfig.m_vecTitleField)
        if (column.strVisible.size() > 4 && column.strVisible.at(4) == QLatin1Char('1'))
            names << column.FieldNameCN;
    return names;
}

// The key of the invoice field shown under that name; the last match of the dictionary wins.
QString FieldKeyOf(const QString& name)
{
    QString key;
    for (const InvTypeInfo& type : theConfig.m_vecInvType)
        for (const InvFieldInfo& field : type.vecField)
            if (field.FieldName == name)
                key = field.CloudName;
    return key;
}

// The widest of the invoice types' check boxes.
int WidestCheckBox(const std::vector<QCheckBox*>& boxes)
{
    int widest = 1;
    for (const QCheckBox* box : boxes)
        widest = std::max(widest, box->sizeHint().width());
    return widest;
}

}  // namespace

CViewSysMgrFeeTypeList::CViewSysMgrFeeTypeList(QWidget* parent)
    : QScrollArea(parent)
{
    m_content = new QWidget;
    admin::PaintWhite(*m_content);
    admin::PaintWhite(*viewport());
    setWidget(m_content);
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);

    m_bar = new QGroupBox(QStringLiteral("添加或删除"), m_content);
    m_barLabel = new QLabel(kFieldLabel, m_content);
    m_fieldList = new QComboBox(m_content);
    m_fieldList->addItems(RuleFieldNames());
    m_addRule = new QPushButton(QStringLiteral("添加"), m_content);
    m_deleteRule = new QPushButton(QStringLiteral("删除"), m_content);
    m_apply = new QPushButton(QStringLiteral("应用"), m_content);
    for (QWidget* control : std::initializer_list<QWidget*>{m_bar, m_barLabel, m_fieldList, m_addRule, m_deleteRule, m_apply})
        control->hide();
    for (QPushButton* button : {m_addRule, m_deleteRule, m_apply})
        button->setAutoDefault(false);

    connect(m_addRule, &QPushButton::clicked, this, &CViewSysMgrFeeTypeList::OnAddRule);
    connect(m_deleteRule, &QPushButton::clicked, this, &CViewSysMgrFeeTypeList::OnDeleteRule);
    connect(m_apply, &QPushButton::clicked, this, &CViewSysMgrFeeTypeList::OnApply);
}

QSize CViewSysMgrFeeTypeList::LabelSize() const
{
    const QFontMetrics metrics(m_content->font());
    return {metrics.horizontalAdvance(kFieldLabel), metrics.height()};
}

void CViewSysMgrFeeTypeList::ClearRows()
{
    for (RuleBlock& block : m_blocks)
        delete block.frame;
    m_blocks.clear();
    m_rowTop = 20;
}

bool CViewSysMgrFeeTypeList::SettleUnappliedEdits(const std::function<bool(const FeeTypeInfo&)>& store)
{
    if (!HasUnappliedEdits())
        return true;
    const int answer = platform::ShowMessage(
        QStringLiteral("费用类型“%1”的规则修改尚未点击“应用”，是否应用？").arg(m_applied.name),
        platform::MsgYesNoCancel | platform::MsgIconQuestion);
    if (answer == platform::AnswerNo)
        return true;
    if (answer != platform::AnswerYes)
        return false;
    const FeeTypeInfo edited = Edited();
    if (!RefuseUnstorableValues(edited) || !store(edited))
        return false;
    m_feeType = edited;
    m_applied = edited;
    return true;
}

bool CViewSysMgrFeeTypeList::RefuseUnstorableValues(const FeeTypeInfo& edited) const
{
    for (const FeeRuleInfo& rule : edited.rules) {
        // The values are stored joined by "#": such a value would come back as two.
        QString refusal;
        if (!CWebServiceClient::JoinEntries(rule.fieldValue, QLatin1Char('#'), nullptr, &refusal)) {
            platform::ShowMessage(refusal, platform::MsgOk | platform::MsgIconError);
            return false;
        }
    }
    return true;
}

void CViewSysMgrFeeTypeList::LoadFeeType(FeeTypeInfo feeType)
{
    ClearRows();
    m_feeType = std::move(feeType);
    if (!m_feeType.name.isEmpty()) {
        for (const FeeRuleInfo& rule : m_feeType.rules)
            BuildBlock(rule);
        LayoutBar();
    }
    // As the blocks show it: a stored order or form of the values is no edit of the user's.
    m_applied = Edited();
    m_fieldList->setCurrentIndex(3);
    update();
}

int CViewSysMgrFeeTypeList::ClientWidth() const
{
    // The room of the vertical scroll bar is kept whether it shows or not: the blocks keep their
    // places once built, and a bar that comes with a longer list must not cover their right edge.
    const int bar = verticalScrollBar()->isVisible() ? 0 : style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return std::max(1, viewport()->width() - bar);
}

void CViewSysMgrFeeTypeList::BuildBlock(const FeeRuleInfo& rule)
{
    const double scale = theCommonTool.GetDpiScale();
    const QSize label = LabelSize();
    const int fw = label.width();
    const int fh = label.height();
    const bool invoiceType = rule.name == kInvoiceType;

    RuleBlock block;
    block.frame = new QWidget(m_content);
    const int areaWidth = std::max(1, ClientWidth() - 40);
    int areaHeight = static_cast<int>((invoiceType ? 200 : 120) * scale);
    // The invoice types in as many columns (at most five) as show their names whole, and the
    // block as high as its lines of them need.
    const std::vector<InvTypeInfo>& types = theConfig.m_vecInvType;
    int columns = 5;
    if (invoiceType) {
        for (const InvTypeInfo& type : types)
            block.boxes.push_back(new QCheckBox(type.InvoiceTypeName, block.frame));
        const int gridWidth = areaWidth - 20;
        columns = std::clamp(gridWidth / WidestCheckBox(block.boxes), 1, 5);
        const int lines = static_cast<int>(types.size()) / columns + 1;
        const int boxHeight = block.boxes.empty() ? 0 : block.boxes.front()->sizeHint().height();
        // What lies above and below the grid: the "或" strip, the group's title and margins, the
        // field's row.
        const int aroundGrid = (fh + 2) + (fh + 10) + 10 + (fh + 20);
        areaHeight = std::max(areaHeight, aroundGrid + lines * boxHeight);
    }
    const QRect area(20, m_rowTop, areaWidth, areaHeight);
    m_rowTop = area.top() + area.height();
    block.frame->setGeometry(area);

    // Inside the frame, in its own coordinates.
    QRect inner(0, 0, area.width(), area.height());
    const int orHeight = static_cast<int>(1.4 * fh);
    auto* orText = new QLabel(QStringLiteral("或"), block.frame);
    orText->setAlignment(Qt::AlignCenter);
    orText->setGeometry(inner.left(), inner.bottom() + 1 - orHeight, inner.width(), orHeight);
    inner.setBottom(inner.bottom() - (fh + 2));
    auto* group = new QGroupBox(QStringLiteral("规则"), block.frame);
    group->setGeometry(inner);
    // Under the controls drawn over it, the invoice types' boxes made before it among them.
    group->lower();
    inner.adjust(10, fh + 10, -10, -10);

    auto* fieldLabel = new QLabel(kFieldLabel, block.frame);
    fieldLabel->setAlignment(Qt::AlignCenter);
    fieldLabel->setGeometry(inner.left(), inner.top(), fw, orHeight);
    // A rule's field is fixed once the rule exists.
    auto* field = new QComboBox(block.frame);
    field->addItem(rule.name);
    field->setCurrentIndex(0);
    field->setEnabled(false);
    // Wide enough for the longest field name ("货物或应税劳务、服务名称"), never narrower than usual.
    field->setGeometry(inner.left() + fw + 10, inner.top(), std::max(static_cast<int>(160 * scale) - 10, field->sizeHint().width()),
                       field->sizeHint().height());
    inner.setTop(inner.top() + fh + 20);

    if (invoiceType) {
        const int lines = static_cast<int>(types.size()) / columns + 1;
        const int cellWidth = inner.width() / columns;
        const int cellHeight = inner.height() / lines;
        for (size_t i = 0; i < types.size(); ++i) {
            QCheckBox* box = block.boxes[i];
            box->setGeometry(inner.left() + static_cast<int>(i % columns) * cellWidth,
                             inner.top() + static_cast<int>(i / columns) * cellHeight, cellWidth, cellHeight);
            box->setChecked(std::any_of(rule.fieldValue.begin(), rule.fieldValue.end(), [&](const QString& value) {
                return value.toInt() == types[i].InvoiceTypeIndex;
            }));
        }
    } else {
        QString values;
        for (size_t i = 0; i < rule.fieldValue.size(); ++i)
            values += (i > 0 ? QStringLiteral(",") : QString()) + rule.fieldValue[i];
        block.edit = new QLineEdit(values, block.frame);
        block.edit->setGeometry(inner);
    }
    block.frame->show();
    m_blocks.push_back(block);
}

void CViewSysMgrFeeTypeList::LayoutBar()
{
    const double scale = theCommonTool.GetDpiScale();
    const int clientWidth = ClientWidth();
    const int clientHeight = viewport()->height();
    // A twenty-fifth of the view's height, grown where the captions need more, with half a
    // character's room on each side and a quarter above and below: on a scaled desktop the view is
    // few of the program's pixels high, and captions grown to the face alone touched the border.
    // The three keep one size.
    const int character = m_addRule->fontMetrics().height();
    const QSize button = uikit::SizeForCaptions({m_addRule, m_deleteRule, m_apply},
                                                QSize((clientHeight * 80 / 35) / 25, clientHeight / 25),
                                                QSize(character, character / 2));
    const int buttonWidth = button.width();
    const int buttonHeight = button.height();
    const QSize label = LabelSize() * scale;

    const QRect bar(20, m_rowTop, std::max(1, clientWidth - 40), label.height() + buttonHeight + 20);
    m_bar->setGeometry(bar);
    m_contentBottom = bar.top() + bar.height();
    const QRect inner = bar.adjusted(10, label.height() + 10, -10, -10);
    m_barLabel->setGeometry(inner.left(), inner.top() + (buttonHeight - label.height()) / 2, label.width(), label.height());
    const int listLeft = m_barLabel->geometry().right() + 1 + 5;
    const int listWidth = std::max(static_cast<int>(160 * scale), m_fieldList->sizeHint().width());
    m_fieldList->setGeometry(listLeft, inner.top(), listWidth, m_fieldList->sizeHint().height());
    const int addLeft = listLeft + listWidth + static_cast<int>(10 * scale);
    m_addRule->setGeometry(addLeft, inner.top(), buttonWidth, buttonHeight);
    m_deleteRule->setGeometry(addLeft + buttonWidth + 10, inner.top(), buttonWidth, buttonHeight);

    // 应用 keeps to the bottom of the window while the rules leave room, else follows the bar.
    const int applyTop = m_contentBottom < clientHeight ? clientHeight - 20 - buttonHeight : m_contentBottom;
    m_apply->setGeometry(clientWidth - 20 - buttonWidth, applyTop, buttonWidth, buttonHeight);
    m_contentBottom = applyTop + buttonHeight;

    for (QWidget* control : std::initializer_list<QWidget*>{m_bar, m_barLabel, m_fieldList, m_addRule, m_deleteRule, m_apply})
        control->show();
    m_content->resize(clientWidth, m_contentBottom + 20);
}

FeeTypeInfo CViewSysMgrFeeTypeList::Edited() const
{
    FeeTypeInfo edited = m_feeType;
    for (size_t i = 0; i < edited.rules.size() && i < m_blocks.size(); ++i) {
        FeeRuleInfo& rule = edited.rules[i];
        const RuleBlock& block = m_blocks[i];
        rule.fieldValue.clear();
        if (rule.name == kInvoiceType) {
            const std::vector<InvTypeInfo>& types = theConfig.m_vecInvType;
            for (size_t k = 0; k < block.boxes.size() && k < types.size(); ++k)
                if (block.boxes[k]->isChecked())
                    rule.fieldValue.push_back(QString::number(types[k].InvoiceTypeIndex));
        } else if (block.edit) {
            rule.fieldValue = theCommonTool.SplitString(QStringLiteral(","), block.edit->text());
        }
    }
    return edited;
}

bool CViewSysMgrFeeTypeList::HasUnappliedEdits() const
{
    if (m_applied.name.isEmpty())
        return false;
    const std::vector<FeeRuleInfo> edited = Edited().rules;
    const std::vector<FeeRuleInfo>& applied = m_applied.rules;
    return !std::equal(edited.begin(), edited.end(), applied.begin(), applied.end(),
                       [](const FeeRuleInfo& a, const FeeRuleInfo& b) { return a.name == b.name && a.fieldValue == b.fieldValue; });
}

void CViewSysMgrFeeTypeList::OnApply()
{
    const FeeTypeInfo edited = Edited();
    if (!RefuseUnstorableValues(edited))
        return;
    m_feeType = edited;
    m_applied = edited;
    emit applyRequested(edited);
}

void CViewSysMgrFeeTypeList::OnAddRule()
{
    const QString name = m_fieldList->currentText();
    const bool exists = std::any_of(m_feeType.rules.begin(), m_feeType.rules.end(),
                                    [&](const FeeRuleInfo& rule) { return rule.name == name; });
    if (name.isEmpty() || exists)
        return;
    m_feeType.rules.push_back(FeeRuleInfo{name, FieldKeyOf(name), {}});
    BuildBlock(m_feeType.rules.back());
    LayoutBar();
}

void CViewSysMgrFeeTypeList::OnDeleteRule()
{
    const QString name = m_fieldList->currentText();
    if (name.isEmpty())
        return;
    if (platform::ShowMessage(QStringLiteral("确认是否进行删除操作!"), platform::MsgOkCancel) != platform::AnswerOk)
        return;
    const auto found = std::find_if(m_feeType.rules.begin(), m_feeType.rules.end(),
                                    [&](const FeeRuleInfo& rule) { return rule.name == name; });
    if (found == m_feeType.rules.end())
        return;
    ClearRows();
    m_feeType.rules.erase(found);
    for (const FeeRuleInfo& rule : m_feeType.rules)
        BuildBlock(rule);
    LayoutBar();
}

void CViewSysMgrFeeTypeList::wheelEvent(QWheelEvent* event)
{
    event->accept();
    QScrollBar* bar = verticalScrollBar();
    if (!bar->isVisible())
        return;
    const int step = -event->angleDelta().y() * kWheelStep / 120;
    bar->setValue(std::clamp(bar->value() + step, bar->minimum(), bar->maximum()));
}
