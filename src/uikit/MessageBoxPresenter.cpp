/*
 * Turns a platform message request into a modal QMessageBox and its outcome back into a platform
 * answer code. Installation registers a presenter that carries each request to the GUI thread,
 * where a box is made on the stack, set up from the request's flags, run and read before it goes.
 * The flags are needed twice: they choose the buttons beforehand, and they supply the answer when
 * no known button was clicked.
 */
#include "uikit/MessageBoxPresenter.h"

#include "uikit/FontSetup.h"
#include "uikit/GuiThreadCall.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace uikit {
namespace {

// Widens the box through its layout: an invisible spacer row asks for the width the caption needs,
// and the layout cannot shrink below it.
void KeepTitleWhole(QMessageBox& box)
{
    // A box with a short message is narrower than its caption: the window manager's title bar
    // then cuts the caption to "Ta…m". The bar's buttons and icon take about five of its heights.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    // A box laid out by anything but a grid keeps its own width.
    if (grid == nullptr)
        return;
    const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
    // The caption gets a quarter extra, the bar's buttons and icon ten line heights: a caption 80
    // wide in a font 16 high gives 100 + 160 = 260.
    const int width = metrics.horizontalAdvance(box.windowTitle()) * 5 / 4 + 5 * 2 * metrics.height();
    // The spacer has no height and spans the columns of a new last row, so it adds width only. The
    // grid takes ownership of it.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

}  // namespace

void SetUpMessageBox(QMessageBox& box, const platform::MessageRequest& request)
{
    box.setWindowTitle(request.caption.isEmpty() ? QStringLiteral("Talvorium") : request.caption);
    box.setText(request.text);
    box.setFont(DialogFont());
    // The icon and the button set are separate fields of the same flags, so each is masked out
    // before it is compared.
    switch (request.flags & platform::MsgIconMask) {
    case platform::MsgIconError: box.setIcon(QMessageBox::Critical); break;
    case platform::MsgIconQuestion: box.setIcon(QMessageBox::Question); break;
    case platform::MsgIconWarning: box.setIcon(QMessageBox::Warning); break;
    case platform::MsgIconInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    switch (request.flags & platform::MsgButtonMask) {
    case platform::MsgOkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case platform::MsgYesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case platform::MsgYesNo:
        // Without a Cancel button, Escape has to count as No.
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        break;
    }
    // Comes after the caption is set, because the width is measured from the window title.
    KeepTitleWhole(box);
}

int AnswerOf(const QMessageBox& box, const platform::MessageRequest& request)
{
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok: return platform::AnswerOk;
    case QMessageBox::Yes: return platform::AnswerYes;
    case QMessageBox::No: return platform::AnswerNo;
    case QMessageBox::Cancel: return platform::AnswerCancel;
    default: break;
    }
    // Closed without a button: the box's escape answer.
    return platform::DefaultAnswer(request.flags);
}

int PresentMessageBox(const platform::MessageRequest& request)
{
    QMessageBox box(QApplication::activeWindow());
    SetUpMessageBox(box, request);
    box.exec();
    return AnswerOf(box, request);
}

void InstallMessageBoxPresenter()
{
    // The presenter runs on the asking thread; only the box itself is moved to the GUI thread.
    platform::SetMessagePresenter([](const platform::MessageRequest& request) {
        // A worker whose job was stopped before the box came up gets the escape answer.
        int answer = platform::DefaultAnswer(request.flags);
        CallOnGuiThread([&] { answer = PresentMessageBox(request); });
        return answer;
    });
}

}  // namespace uikit
