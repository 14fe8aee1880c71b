#pragma once
// The red line under the choices of the print and image selection dialogs.

#include <QLabel>

class ChoiceMessageLine : public QLabel {
public:
    explicit ChoiceMessageLine(QWidget* parent);

    // "请选择要操作的数据", shown.
    void ShowNothingChosen();
};
