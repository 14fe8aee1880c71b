#pragma once
// What the two reimbursement sheet pages (the form and the detail table) share: a vertical
// scroll bar stepping 10 pixels a line and a wheel notch, the command keys of the invoice
// screens (Ctrl+Enter relayed to the host, the rest of the set swallowed; an editor keeps its
// editing keys), and Enter and Escape, which close nothing.

#include <QAbstractScrollArea>

class AcceleratorKeyFilter;
class QKeyEvent;

class ReimbSheetPage : public QAbstractScrollArea
{
    Q_OBJECT
public:
    static constexpr int kLineStep = 10;
    // Pixels scrolled per wheel notch (120 units of angle).
    static constexpr int kWheelNotchPixels = 10;
    // What Ctrl+Enter relays: the virtual keys of Ctrl and Enter.
    static constexpr int kRelayModifier = 17;
    static constexpr int kRelayEnter = 13;

signals:
    // Ctrl+Enter was pressed on the page; a host may submit the bill, or ignore it.
    void HotkeyRelayed(int modifier, int key);

protected:
    explicit ReimbSheetPage(QWidget* parent);

    // Enter and Escape pressed in the widget stop there.
    void StopEnterAndEscapeAt(QObject* widget);

    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AcceleratorKeyFilter* m_keys = nullptr;
};
