#pragma once
// The page behind the tab "发票费用类型设置": the fee types of the settings set and their rules.

#include <QWidget>

class CPageSysManageFeeType : public QWidget
{
    Q_OBJECT
public:
    explicit CPageSysManageFeeType(QWidget* parent = nullptr);
};
