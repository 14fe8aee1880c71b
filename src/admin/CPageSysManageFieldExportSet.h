#pragma once
// The page behind the tab "导出设置": the client company's export templates.

#include <QWidget>

class CPageSysManageFieldExportSet : public QWidget
{
    Q_OBJECT
public:
    explicit CPageSysManageFieldExportSet(QWidget* parent = nullptr);

    // Reloads the template names and shows the first template.
    void RefreshPage();
};
