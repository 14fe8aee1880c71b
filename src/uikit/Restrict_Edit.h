#pragma once
// An edit field that can be told to accept only a decimal number: the digits and one point.
// Amount fields of the field-editing dialog and the in-place editor of a bill's invoice list
// switch it on; text fields switch it off. Text the program sets is taken as it is.

#include <QLineEdit>

class QValidator;

class Restrict_Edit : public QLineEdit {
    Q_OBJECT
public:
    explicit Restrict_Edit(QWidget* parent = nullptr);

    // Non-zero: from the next input on, only digits and a single point get in, typed or pasted.
    void SetNumericOnly(int on);
    bool IsNumericOnly() const { return m_numericOnly; }

private:
    bool m_numericOnly = false;
    QValidator* m_numberValidator = nullptr;  // owned as a child
};
