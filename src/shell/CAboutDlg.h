#pragma once
// "关于Talvorium": the program's version, and a check for a newer version by hand.

#include <QDialog>

class QLabel;
class ShellServices;

class CAboutDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CAboutDlg(ShellServices& services, QWidget* parent = nullptr);

    // "检查更新": offers any newer version, whatever its flag.
    void OnCheckForUpdate();
    QString versionText() const;

private:
    ShellServices& m_services;
    QLabel* m_version = nullptr;
};
