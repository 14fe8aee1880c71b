/*
 * Shows the progress of work that may run on another thread. The setters store values, and a 50 ms
 * timer on the dialog's thread copies them to the widgets. Once the position reaches the upper
 * limit, a second timer takes over and accepts the dialog after 500 ms, or later if it is kept
 * open. Cancelling or CloseProgress rejects it instead. Each of these endings resets the stored
 * values, so range, position and texts have to be set anew for the next run.
 */
#include "uikit/CDlgProgress.h"

#include "platform/QueuedCall.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

#include <algorithm>

CDlgProgress::CDlgProgress(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_titleLine(new QLabel(this))
    , m_detailLine(new QLabel(this))
    , m_progressBar(new QProgressBar(this))
    , m_cancelButton(new QPushButton(QStringLiteral("取  消"), this))
{
    setFixedSize(572, 88);
    setStyleSheet(QStringLiteral("CDlgProgress { border: 1px solid #7a7a7a; }"));
    m_titleLine->setGeometry(11, 11, 551, 15);
    m_progressBar->setGeometry(11, 31, 551, 23);
    m_progressBar->setTextVisible(false);
    m_detailLine->setGeometry(11, 59, 477, 15);
    m_cancelButton->setGeometry(509, 56, 53, 23);
    // Keeps Enter from triggering the cancel button as the dialog's default.
    m_cancelButton->setAutoDefault(false);
    m_cancelButton->hide();

    m_countingTimer.setInterval(50);
    m_finishingTimer.setInterval(500);
    connect(&m_countingTimer, &QTimer::timeout, this, &CDlgProgress::OnCountingTick);
    connect(&m_finishingTimer, &QTimer::timeout, this, &CDlgProgress::OnFinishingTick);
    connect(m_cancelButton, &QPushButton::clicked, this, &CDlgProgress::OnCancel);
}

CDlgProgress::~CDlgProgress() = default;

// Widgets may be touched only on the dialog's thread: a call from there runs at once, one from
// elsewhere is queued and runs later.
void CDlgProgress::RunOnOwnThread(std::function<void()> call)
{
    if (QThread::currentThread() == thread())
        call();
    else
        platform::PostQueued(this, std::move(call));
}

void CDlgProgress::SetRange(int lower, int upper)
{
    m_lower = lower;
    m_upper = upper;
    RunOnOwnThread([this] { ApplyRange(); });
}

void CDlgProgress::SetPos(int position)
{
    // Touches no widget; the next timer tick shows the new position.
    m_position = position;
}

void CDlgProgress::SetTitleText(const QString& text)
{
    std::lock_guard lock(m_textMutex);
    m_titleText = text;
}

void CDlgProgress::SetDetailText(const QString& text)
{
    std::lock_guard lock(m_textMutex);
    m_detailText = text;
}

void CDlgProgress::ShowProgress(bool showCancel)
{
    m_showCancel = showCancel;
    RunOnOwnThread([this] { ApplyCancelButton(); });
}

void CDlgProgress::SetKeepOpen(bool keepOpen)
{
    m_keepOpen = keepOpen;
}

bool CDlgProgress::IsRunning() const
{
    // CloseProgress and OnCancel clear this flag; a run that ends by reaching its upper limit
    // leaves it set.
    return m_running;
}

void CDlgProgress::CloseProgress()
{
    // Cleared at once, while the dialog itself goes away only when the queued call runs.
    m_running = false;
    ResetValues();
    // Always queued, so a close asked before the modal run started is handled inside that run.
    platform::PostQueued(this, [this] { EndRunIfRunning(); });
}

// Ends the run immediately and as accepted. It handles timers and widgets directly, so it belongs
// on the dialog's thread.
void CDlgProgress::FinishNow()
{
    if (!isVisible())
        return;
    m_countingTimer.stop();
    m_finishingTimer.stop();
    ResetValues();
    accept();
}

void CDlgProgress::EndRunIfRunning()
{
    // The run may have ended in another way before the queued call arrives; then there is nothing
    // to reject.
    if (isVisible()) {
        m_countingTimer.stop();
        m_finishingTimer.stop();
        reject();
    }
}

void CDlgProgress::StartRun()
{
    // The range comes before the values, because ShowStoredValues clamps the position to the
    // limits of the bar.
    ApplyRange();
    m_running = true;
    ApplyCancelButton();
    ShowStoredValues();
    m_finishingTimer.stop();
    m_countingTimer.start();
}

int CDlgProgress::exec()
{
    StartRun();
    const int result = QDialog::exec();
    // The loop can also end by a path that leaves a timer running.
    m_countingTimer.stop();
    m_finishingTimer.stop();
    return result;
}

void CDlgProgress::ShowWithoutHolding()
{
    StartRun();
    // Returns to the caller at once; the timers then depend on the caller's event loop.
    setModal(false);
    show();
}

void CDlgProgress::ResetValues()
{
    {
        // The lock covers just the two texts and is released before the numbers are reset.
        std::lock_guard lock(m_textMutex);
        m_titleText.clear();
        m_detailText.clear();
    }
    m_position = 0;
    m_lower = 0;
    m_upper = 100;
    m_showCancel = false;
}

void CDlgProgress::ApplyRange()
{
    // An upper limit below the lower one collapses the range: 10 and 5 become 10 to 10.
    m_progressBar->setRange(m_lower, std::max<int>(m_lower, m_upper));
}

void CDlgProgress::ApplyCancelButton()
{
    m_cancelButton->setVisible(m_showCancel);
}

void CDlgProgress::ShowStoredValues()
{
    // The bar refuses values outside its range; a position past the top shows as the top.
    m_progressBar->setValue(std::clamp<int>(m_position, m_progressBar->minimum(), m_progressBar->maximum()));
    std::lock_guard lock(m_textMutex);
    m_titleLine->setText(m_titleText);
    m_detailLine->setText(m_detailLine->fontMetrics().elidedText(m_detailText, Qt::ElideMiddle, m_detailLine->contentsRect().width()));
}

void CDlgProgress::OnCountingTick()
{
    ShowStoredValues();
    // Tests the stored position, not the clamped one: with an upper limit of 20, both 20 and 25
    // finish. The second timer leaves the full bar visible for a moment.
    if (m_position >= m_upper) {
        m_countingTimer.stop();
        m_finishingTimer.start();
    }
}

void CDlgProgress::OnFinishingTick()
{
    // The timer keeps running, so the dialog closes at the first tick after SetKeepOpen(false).
    if (m_keepOpen) {
        // The work may still change its texts while the dialog is kept open.
        ShowStoredValues();
        return;
    }
    m_finishingTimer.stop();
    ResetValues();
    accept();
}

void CDlgProgress::OnCancel()
{
    m_running = false;
    m_countingTimer.stop();
    m_finishingTimer.stop();
    ResetValues();
    reject();
}

void CDlgProgress::keyPressEvent(QKeyEvent* event)
{
    // ESC is a cancel where the work can be cancelled; otherwise it would leave the worker running
    // with nothing on screen.
    if (event->key() == Qt::Key_Escape) {
        if (m_cancelButton->isVisible())
            OnCancel();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CDlgProgress::closeEvent(QCloseEvent* event)
{
    // Ignored first, so the window never closes by itself: a visible cancel button turns the
    // request into a cancel, otherwise nothing happens.
    event->ignore();
    if (m_cancelButton->isVisible())
        OnCancel();
}
