/*
 * Sets the pane's object name and leaves it without content.
 */
#include "shell/CCUp.h"

CCUp::CCUp(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CCUp"));
}
