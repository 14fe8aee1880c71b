/*
 * Adapts a request taking a message pointer to CallWhileDisabled, and returns its code and message
 * together.
 */
#include "admin/PageRequest.h"

#include "shell/DialogServiceCall.h"

namespace admin {

PageAnswer SendFromPage(QWidget& page, std::function<int(QString* msg)> request)
{
    PageAnswer answer;
    answer.code = CallWhileDisabled(page, [&request](QString& msg) { return request(&msg); }, answer.msg);
    return answer;
}

}  // namespace admin
