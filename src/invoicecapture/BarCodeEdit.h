#pragma once
// The edit a bar-code gun types into. The gun sends plain ASCII key strokes, which an active
// input method (a Chinese one, say) would turn into candidates, so the edit takes input methods
// off while it has the focus and gives them back when it loses it.

#include <QLineEdit>

class BarCodeEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit BarCodeEdit(QWidget* parent = nullptr);

    using QLineEdit::inputMethodQuery;
    // A line edit always says it takes input methods; this one says no while they are off.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    // After the input methods are back on.
    void focusLost();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};
