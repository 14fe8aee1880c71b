#include "shell/AccountDialogKit.h"

#include "uikit/CGdipButton.h"

#include <QGridLayout>
#include <QLabel>
#include <QRegularExpressionValidator>

namespace AccountDialogKit {

QLabel* MakeStatusLine(QWidget* parent, Qt::Alignment alignment)
{
    auto* status = new QLabel(parent);
    status->setObjectName(QStringLiteral("status"));
    status->setAlignment(alignment);
    QPalette red = status->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    status->setPalette(red);
    return status;
}

CGdipButton* MakePictureButton(QWidget* parent, const QString& text, unsigned resourceId)
{
    auto* button = new CGdipButton(parent);
    button->setObjectName(text);
    button->setAccessibleName(text);
    button->setToolTip(text);
    button->LoadNormalImage(resourceId);
    return button;
}

QLineEdit* AddLabelledEdit(QGridLayout* grid, const QString& label, const QString& objectName, QLineEdit::EchoMode echo)
{
    const int row = grid->rowCount();
    auto* edit = new QLineEdit(grid->parentWidget());
    edit->setObjectName(objectName);
    edit->setEchoMode(echo);
    grid->addWidget(new QLabel(label, grid->parentWidget()), row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

void AcceptDigitsOnly(QLineEdit* edit)
{
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]*")), edit));
}

}  // namespace AccountDialogKit
