/*
 * Builds a centred label that stays hidden until ShowNothingChosen gives it text; nothing here
 * hides it again.
 */
#include "export/ChoiceMessageLine.h"

ChoiceMessageLine::ChoiceMessageLine(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    QPalette red = palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    setPalette(red);
    hide();
}

void ChoiceMessageLine::ShowNothingChosen()
{
    setText(QStringLiteral("请选择要操作的数据"));
    show();
}
