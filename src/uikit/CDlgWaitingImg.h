#pragma once
// A small modal waiting animation shown while a worker does long uncounted work; ESC abandons
// the wait. Order of use: SetWaitResult(1), start the worker, exec(). The worker tests
// GetWaitResult() before each step (0: the user left) and calls SetWaiting(0) when it is done,
// which ends the dialog with Accepted, also when it happens before the dialog is on screen.

#include <QDialog>

#include <atomic>
#include <memory>

class QLabel;
class QMovie;

class CDlgWaitingImg : public QDialog {
    Q_OBJECT
public:
    explicit CDlgWaitingImg(QWidget* parent = nullptr);
    ~CDlgWaitingImg() override;

    // Stores the wait result; a non-zero value also arms the wait for the run about to start.
    void SetWaitResult(int result);
    int GetWaitResult() const;
    // 0 tells the dialog the work is done. Callable from any thread.
    void SetWaiting(int waiting);

    int exec() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FinishIfWorkDone();

    QLabel* m_picture;
    std::unique_ptr<QMovie> m_movie;
    std::atomic<int> m_waiting{1};
    std::atomic<int> m_waitResult{1};
};
