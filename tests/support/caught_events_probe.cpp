// Runs an application object of the program's kind (CaughtEventsApplication) on the offscreen
// platform with one button whose click throws what a thread that cannot start throws
// (std::system_error, EAGAIN), then another whose click throws std::bad_alloc, and a third that
// ends the loop. Each box the program shows is printed as "told: <text>"; "ended" once the loop
// ended by the third click.

#include "platform/MessageBox.h"
#include "shell/CaughtEventsApplication.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <new>
#include <system_error>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    CaughtEventsApplication application(argc, argv);
    platform::SetMessagePresenter([](const platform::MessageRequest& request) {
        std::printf("told: %s\n", request.text.toUtf8().constData());
        std::fflush(stdout);
        return int(platform::AnswerOk);
    });
    QPushButton noThread(QStringLiteral("no thread"));
    QObject::connect(&noThread, &QPushButton::clicked, [] { throw std::system_error(EAGAIN, std::generic_category(), "thread"); });
    QPushButton noMemory(QStringLiteral("no memory"));
    QObject::connect(&noMemory, &QPushButton::clicked, [] { throw std::bad_alloc(); });
    QPushButton quit(QStringLiteral("quit"));
    QObject::connect(&quit, &QPushButton::clicked, &application, &QCoreApplication::quit);
    for (QPushButton* button : {&noThread, &noMemory, &quit})
        button->show();
    QTimer::singleShot(0, [&] {
        QTest::mouseClick(&noThread, Qt::LeftButton);
        QTest::mouseClick(&noMemory, Qt::LeftButton);
        QTest::mouseClick(&quit, Qt::LeftButton);
    });
    const int status = QCoreApplication::exec();
    std::printf("ended\n");
    return status;
}
