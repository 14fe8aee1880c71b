/*
 * Shows one black list with its switch and buttons, and keeps two copies of it in step: the vector
 * behind m_family.held() and the rows of the list control. Adding and changing leave the sending
 * to the entry dialog and repeat the change on both copies once it was accepted, while deleting
 * sends the shortened list itself. InitList has to run before rows are filled in, since it empties
 * the list and creates its only column. Filling, adding, changing and deleting each end by fitting
 * that column again.
 */
#include "admin/BlacklistBlock.h"

#include "platform/MessageBox.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/ReportListSizing.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>


namespace {

// Report-list sizes grow with the display scale, but slower than it.
int Scaled(int base, double dpiScale)
{
    // Only 80 percent of the growth above scale 1 is applied, and the fraction is cut off: at 1.5
    // the factor is 1.4, so 26 gives 36.4 and then 36.
    return static_cast<int>(base * (1.0 + 0.8 * (dpiScale - 1.0)));
}

}  // namespace

BlacklistBlock::BlacklistBlock(const BlacklistFamily& family, DialogFactory makeDialog, QWidget* parent)
    : QFrame(parent)
    , m_family(family)
    , m_makeDialog(std::move(makeDialog))
{
    setFrameShape(QFrame::StyledPanel);
    m_switch = new QCheckBox(family.switchCaption, this);
    m_add = new QPushButton(QStringLiteral("新增"), this);
    m_edit = new QPushButton(QStringLiteral("修改"), this);
    m_delete = new QPushButton(QStringLiteral("删除"), this);
    m_list = new CListCtrlCl(this);

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(5);
    for (QPushButton* button : {m_add, m_edit, m_delete}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    auto* switchColumn = new QVBoxLayout;
    switchColumn->addWidget(m_switch);
    switchColumn->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addLayout(switchColumn);
    layout->addLayout(buttons);
    layout->addWidget(m_list, 1);

    connect(m_add, &QPushButton::clicked, this, &BlacklistBlock::OnAdd);
    connect(m_edit, &QPushButton::clicked, this, &BlacklistBlock::OnEdit);
    connect(m_delete, &QPushButton::clicked, this, &BlacklistBlock::OnDelete);
}

void BlacklistBlock::InitList(double dpiScale)
{
    m_list->SetExtendedStyle(CListCtrlCl::kFullRowSelect | CListCtrlCl::kGridLines | CListCtrlCl::kHeaderDragDrop);
    m_list->SetHeaderHeight(static_cast<float>(Scaled(26, dpiScale)));
    m_list->SetHeaderFontSize(Scaled(14, dpiScale), 0);
    m_list->SetRowHeight(Scaled(24, dpiScale));
    m_list->SetFontSize(Scaled(14, dpiScale), 0);
    // However little room the page leaves, the list shows its title and three names above a
    // sideways scroll bar.
    const int bar = m_list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_list);
    // Each height is cut to whole pixels before it is multiplied, so the sum matches the heights
    // set above: at scale 1.5 it is 36 + 3 * 33 = 135 before the bar and the frame.
    m_list->setMinimumHeight(Scaled(26, dpiScale) + 3 * Scaled(24, dpiScale) + bar + 2 * m_list->frameWidth());
    m_list->DeleteAllItems();
    // Old columns go first, so a second call still ends with one column.
    while (m_list->GetColumnCount() > 0)
        m_list->DeleteColumn(0);
    m_list->InsertColumn(0, m_family.columnTitle, CListCtrlCl::kFormatCenter, 300);
}

void BlacklistBlock::AutoSizeColumn()
{
    uikit::FitColumnsToTextAndTitle(*m_list, 0);
}

void BlacklistBlock::FillFromHeld()
{
    m_list->DeleteAllItems();
    for (const QString& name : m_family.held())
        m_list->InsertItem(m_list->GetItemCount(), name);
    AutoSizeColumn();
}

void BlacklistBlock::AppendRow(const QString& name)
{
    m_list->InsertItem(m_list->GetItemCount(), name);
    AutoSizeColumn();
}

void BlacklistBlock::Enable(bool on)
{
    m_list->EnableWindow(on);
    for (QPushButton* button : {m_add, m_edit, m_delete})
        button->setEnabled(on);
}

int BlacklistBlock::ChosenRow()
{
    const int row = m_list->GetSelectedItem();
    if (row < 0)
        platform::ShowMessage(m_family.noRowChosen, platform::MsgOk);
    return row;
}

void BlacklistBlock::OnAdd()
{
    const std::unique_ptr<BlacklistEntryDialog> dialog = m_makeDialog(window());
    if (dialog->exec() != QDialog::Accepted)
        return;
    // The dialog has already sent the list with this name at its end; pushing it back here gives
    // the held list the same order.
    m_family.held().push_back(dialog->m_strName);
    AppendRow(dialog->m_strName);
}

void BlacklistBlock::OnEdit()
{
    const int row = ChosenRow();
    if (row < 0)
        return;
    const QString oldName = m_list->GetItemText(row, 0);
    const std::unique_ptr<BlacklistEntryDialog> dialog = m_makeDialog(window());
    dialog->m_strName = oldName;
    // A filled m_strOldName is what makes the dialog replace the name instead of adding it.
    dialog->m_strOldName = oldName;
    if (dialog->exec() != QDialog::Accepted)
        return;
    std::vector<QString>& held = m_family.held();
    std::replace(held.begin(), held.end(), oldName, dialog->m_strName);
    m_list->SetItemText(row, 0, dialog->m_strName);
    AutoSizeColumn();
}

void BlacklistBlock::OnDelete()
{
    if (platform::ShowMessage(QStringLiteral("确认是否进行删除操作!"), platform::MsgOkCancel) != platform::AnswerOk)
        return;
    const int row = ChosenRow();
    if (row < 0)
        return;
    const QString name = m_list->GetItemText(row, 0);
    // The change is made on a copy, so a refused deletion leaves the held list and the rows as
    // they were.
    std::vector<QString> remaining = m_family.held();
    std::erase(remaining, name);
    // The window keeps painting during the request; with the block disabled, its buttons cannot
    // start a second change meanwhile.
    setEnabled(false);
    const int code = m_family.send(remaining);
    setEnabled(true);
    if (code != 0) {
        platform::ShowMessage(m_family.deletionRefused(code), platform::MsgOk | platform::MsgIconError);
        return;
    }
    m_family.held() = std::move(remaining);
    m_list->DeleteItem(row);
    AutoSizeColumn();
}
