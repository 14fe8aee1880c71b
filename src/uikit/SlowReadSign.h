#pragma once
// The busy sign of a read the user waits for. A read that ends within a moment shows nothing (a
// sign flashing up for every quick answer would distract); one still running after it shows the
// busy pointer over the widget (the program's pointer while the widget is disabled), and tells the
// widget's owner (changed), until the last read that is running ends. Reads may overlap: the sign
// stays while any of them runs. The widget's window hears of it too (ShownEvent): a window with a
// status line shows there that a read is on its way.

#include <QEvent>
#include <QObject>
#include <QTimer>

class QWidget;

class SlowReadSign : public QObject {
    Q_OBJECT
public:
    // How long a read runs before its sign shows.
    static constexpr int kMomentMs = 400;

    // A child of widget, whose pointer it turns.
    explicit SlowReadSign(QWidget& widget);
    ~SlowReadSign() override;
    SlowReadSign(const SlowReadSign&) = delete;
    SlowReadSign& operator=(const SlowReadSign&) = delete;

    // A read begins; each Begin is matched by one End.
    void Begin();
    void End();
    bool IsShown() const { return m_shown; }
    bool IsReading() const { return m_running > 0; }

    // Begin and End around a scope.
    class Scope {
    public:
        explicit Scope(SlowReadSign& sign) : m_sign(sign) { m_sign.Begin(); }
        ~Scope() { m_sign.End(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        SlowReadSign& m_sign;
    };

    // Sent to the widget's window as the sign shows or goes; the window asks IsShown of its
    // signs then.
    class ShownEvent : public QEvent {
    public:
        ShownEvent() : QEvent(Kind()) {}
        static QEvent::Type Kind();
    };

signals:
    void changed(bool shown);

private:
    void Show(bool shown);

    QWidget& m_widget;
    QTimer m_moment;
    int m_running = 0;
    bool m_shown = false;
    bool m_overriding = false;  // shown as the program's pointer, its widget being disabled
};
