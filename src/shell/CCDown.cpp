/*
 * Gives the pane its object name and adds nothing else.
 */
#include "shell/CCDown.h"

CCDown::CCDown(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CCDown"));
}
