#pragma once
// Progress of long work that runs on a worker thread. The dialog runs modally on the GUI thread
// (exec); the worker only stores a range, a position and two texts here and polls IsRunning, and
// a 50 ms tick of the dialog puts the stored values on screen. Half a second after the position
// reached the top the dialog closes itself (Accepted) unless keep-open is set; the cancel button
// and CloseProgress end it with Rejected. One object is reused for every run. A detail text too
// long for its line is shortened in its middle, so its start and its end (a file's name, the
// pages checked) stay in sight.

#include <QDialog>
#include <QString>
#include <QTimer>

#include <atomic>
#include <mutex>

class QLabel;
class QProgressBar;
class QPushButton;

class CDlgProgress : public QDialog {
    Q_OBJECT
public:
    explicit CDlgProgress(QWidget* parent = nullptr);
    ~CDlgProgress() override;

    // Setters for the worker thread; each may be called before the dialog runs and while it runs.
    void SetRange(int lower, int upper);
    void SetPos(int position);
    void SetTitleText(const QString& text);
    void SetDetailText(const QString& text);
    // Shows (true) or hides the cancel button.
    void ShowProgress(bool showCancel);
    void SetKeepOpen(bool keepOpen);
    // False once the user cancelled or CloseProgress ran; true again when the dialog next starts.
    bool IsRunning() const;
    // Whether the cancel button is offered: the work shown may be stopped.
    bool OffersCancel() const { return m_showCancel; }
    // Resets the dialog and ends a running modal run with Rejected on the GUI thread.
    void CloseProgress();
    // On the GUI thread: ends a running modal run now, as finished (Accepted), and resets the
    // dialog; nothing when it does not run. For a result the user is told next, which must not
    // stand in front of a bar that looks like finished work.
    void FinishNow();

    int exec() override;
    // The same run as exec, but without holding its parent or the caller: returns at once, and
    // QDialog::finished tells the run's end (Rejected for the cancel button, Esc or a close).
    void ShowWithoutHolding();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void StartRun();
    void ResetValues();
    void ApplyRange();
    void ApplyCancelButton();
    void ShowStoredValues();
    void OnCountingTick();
    void OnFinishingTick();
    void OnCancel();
    void EndRunIfRunning();
    void RunOnOwnThread(std::function<void()> call);

    QLabel* m_titleLine;
    QLabel* m_detailLine;
    QProgressBar* m_progressBar;
    QPushButton* m_cancelButton;
    QTimer m_countingTimer;
    QTimer m_finishingTimer;

    std::atomic<int> m_lower{0};
    std::atomic<int> m_upper{100};
    std::atomic<int> m_position{0};
    std::atomic<bool> m_showCancel{false};
    std::atomic<bool> m_running{true};
    std::atomic<bool> m_keepOpen{false};
    mutable std::mutex m_textMutex;
    QString m_titleText;
    QString m_detailText;
};
