#pragma once
// A view that hosts the splitter host dialog: the navigator pane, which the layer above
// provides, on the left and an empty CCDown form on the right. The dialog keeps the size it got
// at the initial update.

#include "uikit/CCDlgTempBk.h"

#include <QPointer>
#include <QWidget>

class CCViewTemp : public QWidget
{
    Q_OBJECT
public:
    explicit CCViewTemp(CCDlgTempBk::PaneFactory navigatorPane, QWidget* parent = nullptr);

    // Creates the hosted dialog over the view's area and shows it; once.
    void OnInitialUpdate();
    CCDlgTempBk* hostDialog() const { return m_dialog; }

private:
    CCDlgTempBk::PaneFactory m_navigatorPane;
    QPointer<CCDlgTempBk> m_dialog;
};
