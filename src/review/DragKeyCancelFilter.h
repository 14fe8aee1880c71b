#pragma once
// Watches the whole application for keys while a drag runs: the first key cancels the drag and
// is swallowed, so no widget sees it. Installed only for the drag's duration.

#include <QObject>

#include <functional>

class DragKeyCancelFilter : public QObject
{
    Q_OBJECT
public:
    explicit DragKeyCancelFilter(std::function<void()> cancel, QObject* parent = nullptr);
    ~DragKeyCancelFilter() override;

    void Install();
    void Remove();
    bool IsInstalled() const { return m_installed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_cancel;
    bool m_installed = false;
};
