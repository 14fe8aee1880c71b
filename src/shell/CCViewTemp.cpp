#include "shell/CCViewTemp.h"

#include "shell/CCDown.h"

CCViewTemp::CCViewTemp(CCDlgTempBk::PaneFactory navigatorPane, QWidget* parent)
    : QWidget(parent)
    , m_navigatorPane(std::move(navigatorPane))
{
    setObjectName(QStringLiteral("CCViewTemp"));
}

void CCViewTemp::OnInitialUpdate()
{
    if (m_dialog)
        return;
    m_dialog = new CCDlgTempBk(m_navigatorPane, [](QWidget* parent) { return new CCDown(parent); }, this);
    // Hosted inside the view rather than as a window of its own.
    m_dialog->setWindowFlags(Qt::Widget);
    m_dialog->setGeometry(rect());
    m_dialog->show();
}
