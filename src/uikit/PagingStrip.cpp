/*
 * Binds four paging buttons and their keyboard shortcuts to steps the caller supplies; no page
 * number is kept here.
 */
#include "uikit/PagingStrip.h"

#include "uikit/AcceleratorKeyFilter.h"
#include "uikit/CGdipButton.h"

// The buttons are borrowed, not owned: all four must exist for as long as the strip is used.
PagingStrip::PagingStrip(CGdipButton* first, CGdipButton* prev, CGdipButton* next, CGdipButton* last)
    : m_first(first)
    , m_prev(prev)
    , m_next(next)
    , m_last(last)
{
}

void PagingStrip::ConnectClicks(QObject* context, const Steps& steps) const
{
    // Each connection holds its own copy of the step, so the Steps object may go afterwards.
    QObject::connect(m_first, &CGdipButton::clicked, context, steps.first);
    QObject::connect(m_prev, &CGdipButton::clicked, context, steps.prev);
    QObject::connect(m_next, &CGdipButton::clicked, context, steps.next);
    QObject::connect(m_last, &CGdipButton::clicked, context, steps.last);
}

void PagingStrip::InstallKeys(AcceleratorKeyFilter& keys, const Steps& steps)
{
    // Ctrl leads to the ends, the bare key moves one page. Being static, this needs no buttons.
    keys.SetAction(QKeyCombination(Qt::ControlModifier, Qt::Key_PageDown), steps.last);
    keys.SetAction(QKeyCombination(Qt::ControlModifier, Qt::Key_PageUp), steps.first);
    keys.SetAction(QKeyCombination(Qt::NoModifier, Qt::Key_PageDown), steps.next);
    keys.SetAction(QKeyCombination(Qt::NoModifier, Qt::Key_PageUp), steps.prev);
}

void PagingStrip::SetKeyTips() const
{
    m_first->setToolTip(QStringLiteral("Ctrl + PageUp"));
    m_last->setToolTip(QStringLiteral("Ctrl + PageDown"));
    m_prev->setToolTip(QStringLiteral("PageUp"));
    m_next->setToolTip(QStringLiteral("PageDown"));
}

void PagingStrip::LoadPictures() const
{
    // The picture numbers do not follow the button order: first is 424, last is 421.
    m_first->LoadNormalImage(424, QStringLiteral("PNG"));
    m_prev->LoadNormalImage(422, QStringLiteral("PNG"));
    m_next->LoadNormalImage(423, QStringLiteral("PNG"));
    m_last->LoadNormalImage(421, QStringLiteral("PNG"));
}
