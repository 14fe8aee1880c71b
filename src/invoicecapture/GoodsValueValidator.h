#pragma once
// Keeps a goods or flight cell's value from holding the separators of the goods-line text: "&&"
// and "&0_0&" cannot be typed or pasted, and a value left ending in the start of one loses that
// end when the edit loses the focus.

#include <QValidator>

class GoodsValueValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
};
