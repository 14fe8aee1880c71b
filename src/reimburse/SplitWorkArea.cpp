#include "reimburse/SplitWorkArea.h"

#include <QApplication>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

SplitWorkArea::SplitWorkArea(QRect rcArea, CParvaneSysAgentDoc* document, QWidget* parent)
    : QWidget(parent), m_document(document), m_rcArea(rcArea)
{
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
}

bool SplitWorkArea::BeginCreate()
{
    if (m_bCreated || m_bCreating)
        return false;
    m_bCreating = true;
    if (m_rcArea.isEmpty())
        m_rcArea = geometry();
    m_pFrameWnd = new QWidget(this);
    auto* frameLayout = new QVBoxLayout(this);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(m_pFrameWnd);
    m_pSplitterMain = NewSplitter(Qt::Horizontal);
    m_pSplitterMain->setParent(m_pFrameWnd);
    auto* splitterLayout = new QVBoxLayout(m_pFrameWnd);
    splitterLayout->setContentsMargins(0, 0, 0, 0);
    splitterLayout->addWidget(m_pSplitterMain);
    return true;
}

void SplitWorkArea::EndCreate(int layout)
{
    m_bCreating = false;
    m_bCreated = true;
    m_nLayout = layout;
}

void SplitWorkArea::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The switcher places the page before it shows it: the first showing builds it at its size.
    if (!m_bCreated && !m_bCreating)
        QMetaObject::invokeMethod(this, [this] { OnCreate(); }, Qt::QueuedConnection);
}

QSplitter* SplitWorkArea::NewSplitter(Qt::Orientation orientation)
{
    auto* splitter = new QSplitter(orientation);
    splitter->setChildrenCollapsible(false);
    return splitter;
}

QSplitter* SplitWorkArea::NewRightSplitter()
{
    m_pSplitterRight = NewSplitter(Qt::Vertical);
    if (m_pSplitterMain->count() > 1)
        m_pSplitterMain->replaceWidget(1, m_pSplitterRight);
    else
        m_pSplitterMain->addWidget(m_pSplitterRight);
    return m_pSplitterRight;
}

QSplitter* SplitWorkArea::TakeRightSplitter(QWidget* focusHome)
{
    QSplitter* old = m_pSplitterRight;
    m_pSplitterRight = nullptr;
    if (!old)
        return nullptr;
    // The focus must not stay in a pane that goes.
    if (QWidget* focused = QApplication::focusWidget(); focused && focusHome && old->isAncestorOf(focused))
        focusHome->setFocus();
    old->hide();
    old->setParent(nullptr);
    return old;
}

void SplitWorkArea::OpenNavigatorForNames(int namesWidth)
{
    const int opening = std::min(namesWidth, m_rcArea.width() * 2 / 5);
    if (opening > m_pSplitterMain->sizes().value(0))
        m_pSplitterMain->setSizes({opening, m_rcArea.width() - opening});
}
