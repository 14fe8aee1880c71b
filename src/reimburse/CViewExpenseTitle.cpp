#include "reimburse/CViewExpenseTitle.h"

#include <QPainter>

CViewExpenseTitle::CViewExpenseTitle(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(false);
}

void CViewExpenseTitle::SetTitleText(QString text)
{
    m_strTitle = std::move(text);
    update();
}

void CViewExpenseTitle::SetStateImage(int state)
{
    m_nState = state >= 1 && state <= 4 ? state : -1;
    update();
}

void CViewExpenseTitle::ShowFloatingImage(bool show)
{
    m_bFloatingShown = show;
}

void CViewExpenseTitle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (m_strTitle.isEmpty())
        return;
    QFont font(QStringLiteral("黑体"));
    font.setPixelSize(qMax(12, height() / 2));
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(rect().adjusted(10, 0, -10, 0), Qt::AlignLeft | Qt::AlignVCenter, m_strTitle);
}
