/*
 * Fills a borderless white dialog with two panes from the caller's factories and sets their widths
 * afresh on each resize, which undoes a dragged divider.
 */
#include "uikit/CCDlgTempBk.h"

#include <QPalette>
#include <QSplitter>

CCDlgTempBk::CCDlgTempBk(PaneFactory leftPane, PaneFactory rightPane, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_splitter(new QSplitter(Qt::Horizontal, this))
{
    resize(474, 296);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    // A factory may be empty or return null; a blank widget then takes the place, so the splitter
    // still has two panes.
    QWidget* left = leftPane ? leftPane(m_splitter) : nullptr;
    QWidget* right = rightPane ? rightPane(m_splitter) : nullptr;
    m_splitter->addWidget(left ? left : new QWidget(m_splitter));
    m_splitter->addWidget(right ? right : new QWidget(m_splitter));
    m_splitter->setChildrenCollapsible(false);
    SizePanes();
}

CCDlgTempBk::~CCDlgTempBk() = default;

void CCDlgTempBk::SizePanes()
{
    m_splitter->setGeometry(rect());
    const int w = width();
    // At width 474 this asks for 71 and 379; the splitter shares out the remaining space in
    // proportion.
    m_splitter->setSizes({static_cast<int>(w * 0.15), static_cast<int>(w * 0.8)});
}

void CCDlgTempBk::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    SizePanes();
}
