#include "shell/CCUpdateDlg.h"

#include "foundation/CCommonTool.h"
#include "foundation/WorkerFailure.h"
#include "platform/MessageBox.h"
#include "platform/QueuedCall.h"
#include "shell/RunWithoutFreezing.h"
#include "shell/SetupFileCheck.h"
#include "webservice/CWebServiceClient.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

QString ProgressText(int percent)
{
    return QStringLiteral("已下载 %1%").arg(percent);
}

}  // namespace

CCUpdateDlg::CCUpdateDlg(UpdateFinishing finishing, QWidget* parent)
    : QDialog(parent)
    , m_finishing(std::move(finishing))
    , m_downloadFolder(theCommonTool.GetTempWorkPath())
{
    setObjectName(QStringLiteral("CCUpdateDlg"));
    setWindowTitle(QStringLiteral("更新"));
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    setFont(font);
    auto* layout = new QVBoxLayout(this);
    m_notes = new QPlainTextEdit(this);
    m_notes->setReadOnly(true);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_progressText = new QLabel(QStringLiteral("更新进度"), this);
    layout->addWidget(m_notes, 1);
    layout->addWidget(m_progress);
    layout->addWidget(m_progressText);
    auto* folderRow = new QWidget(this);
    auto* folderLayout = new QHBoxLayout(folderRow);
    m_folderEdit = new QLineEdit(folderRow);
    m_folderEdit->setReadOnly(true);
    auto* chooseFolder = new QPushButton(QStringLiteral("..."), folderRow);
    connect(chooseFolder, &QPushButton::clicked, this, &CCUpdateDlg::OnChooseFolder);
    folderLayout->addWidget(new QLabel(QStringLiteral("下载路径"), folderRow));
    folderLayout->addWidget(m_folderEdit, 1);
    folderLayout->addWidget(chooseFolder);
    folderRow->hide();
    layout->addWidget(folderRow);
    resize(420, 300);

    const QString notes = RunWithoutFreezing<QString>([] { return theWebClient.GetUpdateNotes(); });
    m_notes->setPlainText(QString(notes).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    theCommonTool.m_strUpdateFolder = m_downloadFolder;

    m_progressTimer.setInterval(500);
    connect(&m_progressTimer, &QTimer::timeout, this, &CCUpdateDlg::OnProgressTick);
    startDownload();
}

CCUpdateDlg::~CCUpdateDlg()
{
    m_stop.request_stop();
    m_worker.JoinWithin();
}

QString CCUpdateDlg::setupFilePath() const
{
    return m_downloadFolder + QStringLiteral("setup") + theCommonTool.m_strUpdateVersion
        + QStringLiteral(".exe");
}

QString CCUpdateDlg::progressText() const
{
    return m_progressText->text();
}

int CCUpdateDlg::progressPosition() const
{
    return m_progress->value();
}

QString CCUpdateDlg::notesText() const
{
    return m_notes->toPlainText();
}

QString CCUpdateDlg::folderText() const
{
    return m_folderEdit->text();
}

bool CCUpdateDlg::IsSafeVersionText(const QString& versionText)
{
    static const QRegularExpression form(QStringLiteral("\\A[A-Za-z0-9][0-9]+(\\.[0-9]+)*_[A-Za-z0-9]\\z"));
    return form.match(versionText).hasMatch();
}

void CCUpdateDlg::startDownload()
{
    // The last download ended (it told the dialog so); its thread at most signs out and ends the
    // run.
    m_worker.JoinWithin();
    m_stop = std::stop_source();
    m_progress->setValue(0);
    m_progressText->setText(ProgressText(0));
    m_downloading = true;
    m_progressTimer.start();

    const bool safeName = IsSafeVersionText(theCommonTool.m_strUpdateVersion);
    const qint64 announcedMegabytes = CWebServiceClient::AnnouncedSetupMegabytes(theCommonTool.m_strUpdateSize);
    const QString setupPath = setupFilePath();
    const QString folder = m_downloadFolder;
    const UpdateFinishing finishing = m_finishing;
    // The dialog outlives this thread unless it gives it up (its destructor stops it and waits a
    // bound); widgets are reached only through queued calls, never once given up. Each download
    // has a stop of its own, so a stop that ended an earlier one never touches the next.
    m_worker = platform::BoundedThread([this, safeName, announcedMegabytes, setupPath, folder, finishing, stop = m_stop.get_token()] {
        CWebServiceClient::WrittenFile written;
        const auto outcome = CatchWorkerFailure(
            QStringLiteral("update download"),
            [&] {
                return safeName ? theWebClient.DownloadSetup(setupPath, announcedMegabytes, stop, &written)
                                : CWebServiceClient::SetupDownload::Failed;
            },
            [](const QString&) { return CWebServiceClient::SetupDownload::Failed; });
        if (stop.stop_requested() || outcome == CWebServiceClient::SetupDownload::Cancelled)
            return;  // the dialog has closed; its caller decides what follows
        const bool complete = outcome == CWebServiceClient::SetupDownload::Complete;
        // The update ends the run whether or not the dialog heard of the download's end.
        ReportCaught(QStringLiteral("update download's report"), [&] {
            platform::BoundedThread::WhileWaitedFor(
                [&] { platform::PostQueued(this, [this, complete] { onDownloadEnded(complete); }); });
        });
        // A broken or partial file is never started, but the update ends the run all the same.
        try {
            if (complete && SetupFileCheck::MayStart(setupPath, folder, written))
                finishing.startInstaller(setupPath, folder);
        } catch (...) {
            LogWorkerFailure(QStringLiteral("update installer's start"));
        }
        // Given up on while held there (the dialog closed meanwhile): its caller decided what
        // follows.
        if (!platform::BoundedThread::WhileWaitedFor([] {}))
            return;
        try {
            finishing.signOut();
        } catch (...) {
            LogWorkerFailure(QStringLiteral("update's sign-out"));
        }
        try {
            finishing.endProcess();
        } catch (...) {
            LogWorkerFailure(QStringLiteral("update's end"));
        }
    });
}

void CCUpdateDlg::onDownloadEnded(bool complete)
{
    m_downloading = false;
    m_progressTimer.stop();
    OnProgressTick();
    if (complete)
        m_progress->setValue(100);
}

void CCUpdateDlg::OnProgressTick()
{
    const qint64 size = QFileInfo(setupFilePath()).size();
    const double megabytes = double(size / 1024) / 1024.0;
    const qint64 total = CWebServiceClient::AnnouncedSetupMegabytes(theCommonTool.m_strUpdateSize);
    if (total <= 0) {
        // Without an announced size there is nothing to measure against.
        m_progress->setValue(0);
        m_progressText->setText(ProgressText(0));
        return;
    }
    const double percent = megabytes * 100.0 / double(total);
    m_progress->setValue(int(qMin(percent, 100.0)));
    m_progressText->setText(ProgressText(int(qMin(percent, 100.0))));
}

void CCUpdateDlg::OnDownloadCommand()
{
    if (theCommonTool.m_strUpdateFolder.isEmpty()) {
        platform::ShowMessage(QStringLiteral("请设置下载路径"), platform::MsgOk);
        return;
    }
    // One download at a time: a second one would write into the same file.
    if (m_downloading)
        return;
    startDownload();
}

void CCUpdateDlg::OnChooseFolder()
{
    const QString folder = theCommonTool.SelectFolder();
    if (folder.isEmpty())
        return;
    m_folderEdit->setText(folder);
    theCommonTool.m_strUpdateFolder = folder;
}

void CCUpdateDlg::reject()
{
    m_stop.request_stop();
    m_progressTimer.stop();
    QDialog::reject();
}

void CCUpdateDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OnDownloadCommand();
        return;
    }
    QDialog::keyPressEvent(event);
}
