#include "admin/PageRequest.h"

#include "shell/RunWithoutFreezing.h"

#include <QWidget>

namespace admin {

PageAnswer SendFromPage(QWidget& page, std::function<int(QString* msg)> request)
{
    page.setEnabled(false);
    const PageAnswer answer = RunWithoutFreezing<PageAnswer>([request = std::move(request)] {
        PageAnswer result;
        result.code = request(&result.msg);
        return result;
    });
    page.setEnabled(true);
    return answer;
}

}  // namespace admin
