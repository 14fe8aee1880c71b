#pragma once
// The controls of a page or dialog kept by their historic numbers, so tests and layouts find
// each control by the number it always had. A button is named "button<number>" and a label
// "static<number>"; other widgets keep the name their page gives them.

#include <QString>

#include <map>

class CGdipButton;
class QLabel;
class QLineEdit;
class QWidget;

class NumberedControls {
public:
    // The controls created here are children of owner and end with it.
    explicit NumberedControls(QWidget& owner) : m_owner(owner) {}

    // A picture button with its caption as text and as accessible name.
    CGdipButton* AddButton(int id, const QString& caption);
    QLabel* AddLabel(int id, const QString& text);
    // The box for a page number under a report list: "edit<number>", its text centred.
    QLineEdit* AddPageBox(int id);
    // Files a control the page created itself under its number.
    template <class Widget>
    Widget* Add(int id, Widget* widget)
    {
        m_controls[id] = widget;
        return widget;
    }
    // The control of that number; nullptr when none has it.
    QWidget* Find(int id) const;

private:
    QWidget& m_owner;
    std::map<int, QWidget*> m_controls;
};
