/*
 * Shows the running version and, on request, asks the services object for the newest one and
 * compares the two. An update goes through in a fixed order: the announced size is stored, the
 * user agrees, the version text is stored, and only then does the update dialog run. The dialog
 * holds just a reference to the services, which must outlive it.
 */
#include "shell/CAboutDlg.h"

#include "platform/MessageBox.h"
#include "shell/ShellServices.h"
#include "shell/UpdateVersionAnswer.h"
#include "uikit/ProgramResource.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(ShellServices& services, QWidget* parent)
    : QDialog(parent)
    , m_services(services)
{
    setObjectName(QStringLiteral("CAboutDlg"));
    setWindowTitle(QStringLiteral("关于Talvorium"));
    auto* icon = new QLabel(this);
    icon->setPixmap(uikit::LoadResourceIcon(128u).pixmap(48, 48));
    auto* title = new QLabel(QStringLiteral("Talvorium"), this);
    auto* description = new QLabel(QStringLiteral("代理记账发票采集与报销管理"), this);
    m_version = new QLabel(QStringLiteral("版本号: %1").arg(services.currentVersion()), this);
    auto* checkButton = new QPushButton(QStringLiteral("检查更新"), this);
    auto* exitButton = new QPushButton(QStringLiteral("退出"), this);
    // Enter closes the dialog unless the check button has the focus.
    exitButton->setDefault(true);

    auto* texts = new QVBoxLayout;
    texts->addWidget(title);
    texts->addWidget(description);
    texts->addWidget(m_version);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(checkButton);
    buttons->addWidget(exitButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    connect(checkButton, &QPushButton::clicked, this, &CAboutDlg::OnCheckForUpdate);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::accept);
}

QString CAboutDlg::versionText() const
{
    return m_version->text();
}

void CAboutDlg::OnCheckForUpdate()
{
    // Without a network the click ends here, with no message and nothing stored.
    if (!m_services.isNetworkConnected())
        return;
    const QString current = m_services.currentVersion();
    const UpdateVersionAnswer answer(m_services.queryNewVersion(current));
    // Stored before the comparison, so the size is set even when no update is offered or the user
    // declines.
    m_services.setUpdateSize(answer.sizeText());
    const QString newest = answer.newestVersionForAbout();
    // Compared through VersionNumber, not as text. An empty, equal or lower version takes the
    // branch that reports the program as up to date.
    const bool newer = !newest.isEmpty()
        && UpdateVersionAnswer::VersionNumber(newest) > UpdateVersionAnswer::VersionNumber(current);
    if (!newer) {
        platform::ShowMessage(QStringLiteral("当前为最新版本!"), platform::MsgOk);
        return;
    }
    if (platform::ShowMessage(QStringLiteral("检测到新版本,是否更新?"), platform::MsgYesNo) != platform::AnswerYes)
        return;
    // Set only after Yes, and before the update dialog runs.
    m_services.setUpdateVersion(answer.updateVersionText());
    // Closing the dialog has already stopped its download.
    m_services.runUpdateDialog();
}
