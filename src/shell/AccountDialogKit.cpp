/*
 * Creates widgets under the parent it is given, so Qt's object tree deletes them with the dialog.
 * The form helpers work together through the grid's row count: AddLabelledEdit opens a new row,
 * and AddGetCodeButton puts its button into whatever row is last, so it has to follow the edit it
 * belongs to.
 */
#include "shell/AccountDialogKit.h"

#include "uikit/CGdipButton.h"

#include <QBoxLayout>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>

namespace AccountDialogKit {

void ShowInRed(QWidget* widget)
{
    // Works on a copy of the current palette, so the other colour roles stay as they were.
    QPalette red = widget->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    widget->setPalette(red);
}

QLabel* MakeStatusLine(QWidget* parent, Qt::Alignment alignment)
{
    auto* status = new QLabel(parent);
    status->setObjectName(QStringLiteral("status"));
    status->setAlignment(alignment);
    ShowInRed(status);
    ReserveStatusRows(status);
    return status;
}

void ReserveStatusRows(QLabel* status)
{
    constexpr int kRows = 2;
    status->setWordWrap(true);
    // Measured once with the label's present font; a larger font set later does not raise the
    // height.
    status->setMinimumHeight(kRows * status->fontMetrics().lineSpacing());
}

CGdipButton* MakePictureButton(QWidget* parent, const QString& text, unsigned resourceId)
{
    auto* button = new CGdipButton(parent);
    button->setObjectName(text);
    button->setText(text);
    button->setAccessibleName(text);
    button->setToolTip(text);
    button->LoadNormalImage(resourceId);
    return button;
}

QLineEdit* AddLabelledEdit(QGridLayout* grid, const QString& label, const QString& objectName, QLineEdit::EchoMode echo)
{
    // An empty QGridLayout already reports one row, so the first edit lands in row 1, the next in
    // row 2.
    const int row = grid->rowCount();
    // Room for twenty Chinese characters, which also holds a long e-mail address.
    constexpr int kCharactersShown = 20;
    auto* edit = new QLineEdit(grid->parentWidget());
    edit->setObjectName(objectName);
    edit->setEchoMode(echo);
    // With characters 12 pixels wide and a frame of 2, this gives 240 + 4 + 4 = 248 pixels.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QString(kCharactersShown, QChar(0x56fd)))
                          + 2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) + 4);
    grid->addWidget(new QLabel(label, grid->parentWidget()), row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

QPushButton* AddGetCodeButton(QGridLayout* form, QWidget* parent, int column)
{
    auto* getCode = new QPushButton(QStringLiteral("点击获取"), parent);
    getCode->setObjectName(QStringLiteral("getCode"));
    // Otherwise Enter in one of the dialog's edits could press this button and request a code.
    getCode->setAutoDefault(false);
    form->addWidget(getCode, form->rowCount() - 1, column);
    return getCode;
}

CGdipButton* AddConfirmCancelRow(QDialog* dialog, QBoxLayout* layout, const QString& confirmText,
                                 unsigned confirmId, unsigned cancelId)
{
    auto* buttons = new QHBoxLayout;
    auto* confirm = MakePictureButton(dialog, confirmText, confirmId);
    auto* cancel = MakePictureButton(dialog, QStringLiteral("取消"), cancelId);
    buttons->addStretch(1);
    buttons->addWidget(confirm);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // Only the cancel button is wired here; the caller connects the returned one.
    QObject::connect(cancel, &QAbstractButton::clicked, dialog, &QDialog::reject);
    return confirm;
}

void AcceptDigitsOnly(QLineEdit* edit)
{
    // The edit owns the validator. Blanks pass it, so callers strip them before using the number,
    // and text set by setText is not held back.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]*")), edit));
}

}  // namespace AccountDialogKit
