#pragma once
// The program's application object. An exception that leaves an event's handler (a slot, an
// event function) would otherwise pass through Qt's event loop, which is not built for it, and
// end the program with std::terminate: unsaved work gone without a word. Here it stops at the
// event: it is logged, the user is told ("内存不足" where memory or threads ran out, otherwise
// what it says), and the program goes on with the next event.

#include <QApplication>

class CaughtEventsApplication : public QApplication {
public:
    CaughtEventsApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
