/*
 * Shows the fee types as children of one root in a tree, under a row of buttons to add, rename and
 * delete them. The held list in theConfig is the source: the tree is rebuilt from it, and items
 * are matched to it by name alone. Each change is sent as the whole list through StoreList, and a
 * tree change that succeeds is followed by a fresh request for the settings. Choosing an item
 * first passes the leave check, then goes out as feeTypeChosen; edited rules come back through
 * StoreFeeType or ApplyFeeType.
 */
#include "admin/CViewSysMgrFeeTypeTree.h"

#include "admin/CDlgSysMgrFeeTypeFeeAdd.h"
#include "admin/PageRequest.h"
#include "admin/WhitePage.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/FeeTypeChoices.h"
#include "foundation/UserInfo.h"
#include "platform/MessageBox.h"
#include "uikit/CGdipButton.h"
#include "uikit/ProgramResource.h"
#include "webservice/CWebServiceClient.h"

#include <QPixmap>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <algorithm>

namespace {

constexpr int kButtonGap = 10;
const QString kRootText = QStringLiteral("费用类型");

// Matched by exact name; ChangeableItem keeps these two from being renamed or deleted.
bool IsBuiltIn(const QString& name)
{
    return name == kTripFeeType || name == kSubsidyFeeType;
}

void EnableButton(CGdipButton* button, bool on)
{
    button->setEnabled(on);
    button->SetEnabledLook(on);
}

}  // namespace

CViewSysMgrFeeTypeTree::CViewSysMgrFeeTypeTree(QWidget* parent)
    : QWidget(parent)
{
    admin::PaintWhite(*this);
    m_add = new CGdipButton(this);
    m_modify = new CGdipButton(this);
    m_delete = new CGdipButton(this);
    m_add->LoadNormalImage(502);
    m_modify->LoadNormalImage(503);
    m_delete->LoadNormalImage(501);
    m_add->setToolTip(QStringLiteral("添加"));
    m_modify->setToolTip(QStringLiteral("修改"));
    m_delete->setToolTip(QStringLiteral("删除"));
    CGdipButton::WriteCaptionsAlike(ButtonRow());
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    m_tree->setIconSize(QSize(24, 24));

    // RebuildTree takes the first picture for the normal state and the last for the selected one,
    // so those two places matter and the list must be filled before the call below.
    for (unsigned picture : {355u, 368u, 365u, 363u, 364u, 354u})
        m_images.emplace_back(QPixmap::fromImage(uikit::LoadResourceImage(picture)));

    connect(m_add, &CGdipButton::clicked, this, &CViewSysMgrFeeTypeTree::OnAdd);
    connect(m_modify, &CGdipButton::clicked, this, &CViewSysMgrFeeTypeTree::OnModify);
    connect(m_delete, &CGdipButton::clicked, this, &CViewSysMgrFeeTypeTree::OnDelete);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &CViewSysMgrFeeTypeTree::OnSelectionChange);
    RebuildTree();
}

void CViewSysMgrFeeTypeTree::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutControls();
}

std::vector<CGdipButton*> CViewSysMgrFeeTypeTree::ButtonRow() const
{
    return {m_add, m_modify, m_delete};
}

// The wider of button row and tree, plus a margin of 10 on each side. With captions needing 60 per
// button the row is 3 * 60 + 2 * 10 = 200, so the least width is 220 unless a name is wider.
int CViewSysMgrFeeTypeTree::LeastWidth() const
{
    const std::vector<CGdipButton*> row = ButtonRow();
    const int buttons = int(row.size()) * CGdipButton::SizeForRow(row, QSize()).width() + (int(row.size()) - 1) * kButtonGap;
    // The tree shows every fee type's name whole, indented under the root with its picture.
    const int names = static_cast<const QAbstractItemView*>(m_tree)->sizeHintForColumn(0) + 2 * m_tree->frameWidth();
    return 10 + std::max(buttons, names) + 10;
}

void CViewSysMgrFeeTypeTree::LayoutControls()
{
    const QRect area = rect().adjusted(10, 10, -10, -10);
    const int height = area.height();
    // A twenty-fifth of the pane's height, never smaller than the captions need (on a scaled
    // desktop the pane is few of the program's pixels high) nor wider than the pane holds.
    const std::vector<CGdipButton*> row = ButtonRow();
    const int count = int(row.size());
    // For a height of 700 the wanted button is 700 * 80 / 35 / 25 = 64 wide and 700 / 25 = 28
    // high.
    QSize button = CGdipButton::SizeForRow(row, QSize((height * 80 / 35) / 25, height / 25));
    const int fitting = (area.width() - (count - 1) * kButtonGap) / count;
    // The captions win over the fit: in an area 200 wide, (200 - 20) / 3 = 60 cuts a button of 64
    // to 60, but captions needing 70 would keep it at 70.
    button.setWidth(std::max(CGdipButton::SizeForRow(row, QSize()).width(), std::min(button.width(), fitting)));
    int x = area.left();
    for (CGdipButton* picture : row) {
        picture->setGeometry(x, area.top(), button.width(), button.height());
        x += button.width() + kButtonGap;
    }
    const int treeTop = area.top() + button.height() + 10;
    m_tree->setGeometry(area.left(), treeTop, area.width(), area.bottom() + 1 - treeTop);
}

void CViewSysMgrFeeTypeTree::RebuildTree()
{
    QIcon icon;
    icon.addPixmap(m_images.front().pixmap(24, 24), QIcon::Normal);
    icon.addPixmap(m_images.back().pixmap(24, 24), QIcon::Selected);
    // Clearing deletes every item, m_root among them, so an item pointer taken before a rebuild
    // must not be used after it.
    m_tree->clear();
    m_root = new QTreeWidgetItem(m_tree, QStringList{kRootText});
    m_root->setIcon(0, icon);
    for (const FeeTypeInfo& feeType : theConfig.m_vecFeeType) {
        auto* item = new QTreeWidgetItem(m_root, QStringList{feeType.name});
        item->setIcon(0, icon);
    }
    m_root->setExpanded(true);
    // Measured again on each rebuild, as the names may have grown, and after expanding the root,
    // since Qt measures only the rows laid out in the tree.
    setMinimumWidth(LeastWidth());
}

// Takes the first child of that name. Unless the tree's signals are blocked, a change of the
// current item runs OnSelectionChange before this returns.
bool CViewSysMgrFeeTypeTree::SelectFeeType(const QString& name)
{
    for (int i = 0; m_root && i < m_root->childCount(); ++i) {
        if (m_root->child(i)->text(0) == name) {
            m_tree->setCurrentItem(m_root->child(i));
            return true;
        }
    }
    return false;
}

QTreeWidgetItem* CViewSysMgrFeeTypeTree::ChangeableItem() const
{
    QTreeWidgetItem* item = m_tree->currentItem();
    // The root is no fee type: renaming it would rename "费用类型" on the service.
    if (!item || item == m_root || IsBuiltIn(item->text(0)))
        return nullptr;
    return item;
}

// Choosing the root only disables the two buttons and leaves m_shownName as it was. Going from one
// fee type to the root and on to another therefore still asks the leave check about the first.
void CViewSysMgrFeeTypeTree::OnSelectionChange()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    const bool changeable = ChangeableItem() != nullptr;
    EnableButton(m_modify, changeable);
    EnableButton(m_delete, changeable);
    if (!item || item->parent() != m_root)
        return;
    const QString name = item->text(0);
    if (name != m_shownName && m_leaveCheck && !m_leaveCheck()) {
        // The user keeps the fee type he was editing: the tree goes back to it.
        const QSignalBlocker quiet(m_tree);
        // Fails when the shown name is no longer in the tree, for example after a rename; the
        // newly chosen fee type is then shown after all.
        if (SelectFeeType(m_shownName)) {
            // The blocked signals kept this slot from running again for the restored item, so the
            // buttons are set here.
            EnableButton(m_modify, ChangeableItem() != nullptr);
            EnableButton(m_delete, ChangeableItem() != nullptr);
            return;
        }
    }
    // The check may have stored the list, so the fee type is looked up afterwards.
    const std::vector<FeeTypeInfo>& feeTypes = theConfig.m_vecFeeType;
    const auto found = std::find_if(feeTypes.begin(), feeTypes.end(),
                                    [&](const FeeTypeInfo& feeType) { return feeType.name == name; });
    if (found == feeTypes.end())
        return;
    m_shownName = name;
    emit feeTypeChosen(*found);
}

// Sends the whole list as one text. A list that cannot be written as text is refused with a
// message before anything is sent; only code 0 counts as stored. The held list is not touched
// here.
bool CViewSysMgrFeeTypeTree::StoreList(const std::vector<FeeTypeInfo>& feeTypes)
{
    QString text;
    QString refusal;
    if (!CWebServiceClient::FeeTypeListText(feeTypes, &text, &refusal)) {
        platform::ShowMessage(refusal, platform::MsgOk | platform::MsgIconError);
        return false;
    }
    const int setId = theConfig.m_InvoiceSetups.setId;
    const int uid = theCurrentUser.uid;
    return admin::SendFromPage(*this, [setId, uid, text](QString*) {
               return theWebClient.UpdFeeTypeList(setId, uid, text);
           }).code == 0;
}

// The order matters: the rebuild reads the held list and drops the old selection, so the request
// comes before it and the selection last.
void CViewSysMgrFeeTypeTree::ReloadAndSelect(const QString& name)
{
    theWebClient.SelInvoiceSetups(theCurrentUser.orgId);
    RebuildTree();
    SelectFeeType(name);
}

void CViewSysMgrFeeTypeTree::OnAdd()
{
    CDlgSysMgrFeeTypeFeeAdd dialog(window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The new entry goes into a copy, so a failed store leaves the held list as it was.
    std::vector<FeeTypeInfo> feeTypes = theConfig.m_vecFeeType;
    feeTypes.push_back(FeeTypeInfo{dialog.name, {}});
    if (StoreList(feeTypes))
        ReloadAndSelect(dialog.name);
}

void CViewSysMgrFeeTypeTree::OnModify()
{
    QTreeWidgetItem* item = ChangeableItem();
    if (!item)
        return;
    // Copied out because the reload below deletes the item, while the old name is still needed for
    // the last request.
    const QString oldName = item->text(0);
    CDlgSysMgrFeeTypeFeeAdd dialog(window());
    dialog.name = oldName;
    if (dialog.exec() != QDialog::Accepted)
        return;
    std::vector<FeeTypeInfo> feeTypes = theConfig.m_vecFeeType;
    for (FeeTypeInfo& feeType : feeTypes)
        if (feeType.name == oldName)
            feeType.name = dialog.name;
    if (!StoreList(feeTypes))
        return;
    ReloadAndSelect(dialog.name);
    // The invoices and bills filed under the old name follow the list, not the other way round.
    const int uid = theCurrentUser.uid;
    const QString newName = dialog.name;
    admin::SendFromPage(*this, [uid, oldName, newName](QString*) { return theWebClient.UpdateFeeType(uid, oldName, newName); });
}

void CViewSysMgrFeeTypeTree::OnDelete()
{
    QTreeWidgetItem* item = ChangeableItem();
    if (!item)
        return;
    if (platform::ShowMessage(QStringLiteral("确认是否进行删除操作!"), platform::MsgOkCancel) != platform::AnswerOk)
        return;
    const QString name = item->text(0);
    std::vector<FeeTypeInfo> feeTypes = theConfig.m_vecFeeType;
    std::erase_if(feeTypes, [&](const FeeTypeInfo& feeType) { return feeType.name == name; });
    if (!StoreList(feeTypes))
        return;
    // Removing the current item makes Qt choose another, so OnSelectionChange can run within this
    // line, while the held list still has the deleted entry.
    delete item;
    theWebClient.SelInvoiceSetups(theCurrentUser.orgId);
}

// Unlike the other changes, this one edits the held list in place and puts the backup back if the
// store fails. After success a lookup in the held list finds the new rules without a reload.
bool CViewSysMgrFeeTypeTree::StoreFeeType(const FeeTypeInfo& feeType)
{
    std::vector<FeeTypeInfo>& held = theConfig.m_vecFeeType;
    const std::vector<FeeTypeInfo> backup = held;
    for (FeeTypeInfo& entry : held)
        if (entry.name == feeType.name) {
            entry = feeType;
            break;
        }
    if (!StoreList(held)) {
        held = backup;
        platform::ShowMessage(QStringLiteral("更新失败,请重试！"), platform::MsgOk | platform::MsgIconInformation);
        return false;
    }
    return true;
}

void CViewSysMgrFeeTypeTree::ApplyFeeType(FeeTypeInfo feeType)
{
    if (!StoreFeeType(feeType))
        return;
    // When this fee type is the one shown, its name equals m_shownName, so selecting it again
    // skips the leave check and hands out the entry from the held list.
    ReloadAndSelect(feeType.name);
    platform::ShowMessage(QStringLiteral("更新已完成！"), platform::MsgOk | platform::MsgIconInformation);
}
