#pragma once
// The command keys shared by the invoice pages and dialogs (Delete, Ctrl+Enter, Ctrl+E, Ctrl+P,
// Ctrl+S, Shift+Delete, Ctrl+PgDn, PgDn, PgUp, Ctrl+PgUp, Ctrl+A, Left, Right) for one window:
// a key the window names runs its action once per press (auto-repeat is ignored); the other
// keys of the set are swallowed. A focused text input keeps its editing keys (Left, Right, Home,
// End, Delete, Backspace, Ctrl+A); keys outside the set pass untouched. The window may be a page
// inside another window with a filter of its own: a key the inner filter takes is left to it,
// whichever filter sees the key first.

#include <QKeyCombination>
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>

class QKeyEvent;
class QWidget;

class AcceleratorKeyFilter : public QObject {
    Q_OBJECT
public:
    // Watches the key presses that reach the window or any widget inside it; the filter is a
    // child of the window and ends with it. The window may also be a panel inside a bigger
    // window: then only the panel and its own children are watched.
    explicit AcceleratorKeyFilter(QWidget* window);
    ~AcceleratorKeyFilter() override;

    // The action of a key (modifiers included); a later call for the same key replaces it.
    void SetAction(QKeyCombination key, std::function<void()> action);

    // Whether the key belongs to the shared set.
    static bool IsSharedKey(QKeyCombination key);
    // Whether a focused text input keeps the key for its own editing.
    static bool IsEditingKey(QKeyCombination key);
    // Whether the widget is a text input the user can edit.
    static bool IsEditableTextInput(const QWidget* widget);
    // The key of the event with the modifiers that matter (Ctrl, Shift, Alt); Enter of the
    // keypad counts as Return.
    static QKeyCombination KeyOf(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Watches(const QWidget* target) const;
    // Whether the key, pressed now, is this filter's to run or swallow.
    bool Takes(QKeyCombination key) const;
    // A filter of a page nested between the target and this filter's window takes the key.
    bool NestedFilterTakes(const QWidget* target, QKeyCombination key) const;

    QPointer<QWidget> m_window;
    std::map<int, std::function<void()>> m_actions;  // by QKeyCombination::toCombined()
};
