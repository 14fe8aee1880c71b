#include "imaging/EnlargedPictureWindow.h"

#include "imaging/CPageBillManageShowImage.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// The window leaves a twentieth of the screen free round it, so the page beneath stays in view.
constexpr int kScreenMarginShare = 20;
}  // namespace

EnlargedPictureWindow* EnlargedPictureWindow::Open(const CImageViewerPage& source)
{
    auto* window = new EnlargedPictureWindow(source);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->activateWindow();
    return window;
}

EnlargedPictureWindow::EnlargedPictureWindow(const CImageViewerPage& source)
    : QDialog(source.window()), m_page(new CPageBillManageShowImage(this))
{
    setWindowTitle(source.window()->windowTitle());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
    // The keyboard stays with the window, whose Escape closes it.
    m_page->setFocusPolicy(Qt::NoFocus);
    m_page->SetEnlargesOnClick(false);
    connect(m_page, &CImageViewerPage::clicked, this, &QDialog::close);

    const QScreen* screen = source.screen() ? source.screen() : QGuiApplication::primaryScreen();
    const QRect room = screen->availableGeometry();
    const QMargins margins(room.width() / kScreenMarginShare, room.height() / kScreenMarginShare,
                           room.width() / kScreenMarginShare, room.height() / kScreenMarginShare);
    setGeometry(room.marginsRemoved(margins));
    m_page->resize(size());
    m_page->ShowPictureOf(source);
}
