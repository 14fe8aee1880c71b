#pragma once
// "更新": shows the release notes, downloads the setup program into the private temporary
// folder on a worker thread while a timer shows the progress, then starts it, signs the user
// out and ends the process. Closing the dialog stops the download through the download's own
// stop token; the caller then ends the program or goes on. A stopped worker held in a system call
// (a file on a share that stalled, an installer's start) is given up a bound after the stop: it
// reaches nothing of the dialog and ends the run no more.

#include "platform/BoundedThread.h"
#include "shell/UpdateFinishing.h"

#include <QDialog>
#include <QTimer>

#include <stop_token>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;

class CCUpdateDlg : public QDialog
{
    Q_OBJECT
public:
    // Reads the update version and size from theCommonTool and starts the download at once.
    explicit CCUpdateDlg(UpdateFinishing finishing = UpdateFinishing::ForProgram(), QWidget* parent = nullptr);
    // Stops a running download at once and waits for its thread, a bound at most.
    ~CCUpdateDlg() override;

    // Brings bar and text up to date with the size of the setup file; the timer calls it.
    void OnProgressTick();
    // The hidden 下载 command (Enter): starts a download unless one is running.
    void OnDownloadCommand();
    // The hidden "..." command: a folder chosen through the folder picker becomes the update
    // folder, shown in the hidden path field. The setup program is still saved in the private
    // temporary folder.
    void OnChooseFolder();

    QString setupFilePath() const;
    QString progressText() const;
    int progressPosition() const;
    QString notesText() const;
    QString folderText() const;
    bool isDownloading() const { return m_downloading; }

    // True for the version texts the service sends ("V2.0.5.0_1"): one letter or digit, a
    // version of digits and dots, "_" and a one-character flag. Anything else never becomes
    // part of a file name.
    static bool IsSafeVersionText(const QString& versionText);

public slots:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void startDownload();
    void onDownloadEnded(bool complete);

    UpdateFinishing m_finishing;
    const QString m_downloadFolder;
    QPlainTextEdit* m_notes = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_progressText = nullptr;
    QLineEdit* m_folderEdit = nullptr;
    QTimer m_progressTimer;
    bool m_downloading = false;
    // The download; its stop token is the one the transfer watches.
    std::stop_source m_stop;
    platform::BoundedThread m_worker;
};
