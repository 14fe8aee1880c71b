#pragma once
// A settings page sends one service request at a time: off the GUI thread, with the page
// disabled until the answer is in.

#include <QString>

#include <functional>

class QWidget;

namespace admin {

struct PageAnswer
{
    int code = -1;
    QString msg;  // whatever the request handed back
};

// Runs the request (which must touch no widget and no shared record) and returns its code and
// message.
PageAnswer SendFromPage(QWidget& page, std::function<int(QString* msg)> request);

}  // namespace admin
