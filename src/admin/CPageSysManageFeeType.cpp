/*
 * Joins a fee-type tree and a rule editor in a splitter: a chosen type goes to the editor, and an
 * apply request goes back to the tree.
 */
#include "admin/CPageSysManageFeeType.h"

#include "admin/CViewSysMgrFeeTypeList.h"
#include "admin/CViewSysMgrFeeTypeTree.h"
#include "admin/WhitePage.h"

#include <QSplitter>

CPageSysManageFeeType::CPageSysManageFeeType(QWidget* parent)
    : QWidget(parent)
{
    admin::PaintWhite(*this);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setChildrenCollapsible(false);
    m_tree = new CViewSysMgrFeeTypeTree(m_splitter);
    m_ruleEditor = new CViewSysMgrFeeTypeList(m_splitter);
    m_splitter->addWidget(m_tree);
    m_splitter->addWidget(m_ruleEditor);
    connect(m_tree, &CViewSysMgrFeeTypeTree::feeTypeChosen, m_ruleEditor, &CViewSysMgrFeeTypeList::LoadFeeType);
    connect(m_ruleEditor, &CViewSysMgrFeeTypeList::applyRequested, m_tree, &CViewSysMgrFeeTypeTree::ApplyFeeType);
    // The editor settles its unapplied edits through this check and stores them with the tree's
    // StoreFeeType.
    m_tree->SetLeaveCheck([this] {
        return m_ruleEditor->SettleUnappliedEdits([this](const FeeTypeInfo& edited) { return m_tree->StoreFeeType(edited); });
    });
}

void CPageSysManageFeeType::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_splitter->setGeometry(rect());
    // At 1000 pixels the tree gets 200 and the editor 800; a resize resets a dragged divider.
    const int treeWidth = std::max(0, static_cast<int>(0.2 * width()));
    m_splitter->setSizes({treeWidth, width() - treeWidth});
}
