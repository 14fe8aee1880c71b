// The reference of the start-up bench: a bare Qt Widgets program that shows one dialog with a
// background picture and nothing else. The dialog has the sign-in dialog's size (half the screen
// wide, 0.32 of the screen's width high), window flags and title, and draws the picture scaled to
// its face the same way; the picture is the file given on the command line.
// usage: startup_reference_dialog PICTURE.png
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>

namespace {

class PictureDialog : public QDialog
{
public:
    explicit PictureDialog(const QString& picture)
        : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint)
        , m_picture(picture)
    {
        setWindowTitle(QStringLiteral("Talvorium"));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const int width = screen.width() / 2;
        const int height = int(0.5 * 0.64 * screen.width());
        setFixedSize(width, height);
        move(screen.x() + (screen.width() - width) / 2, screen.y() + (screen.height() - height) / 2);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), m_picture);
    }

private:
    QImage m_picture;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc < 2)
        return 2;
    PictureDialog dialog(QString::fromLocal8Bit(argv[1]));
    return dialog.exec() == QDialog::Accepted ? 0 : 1;
}
