#pragma once
// A read of the service for a page of the users and companies: a short one runs with the page
// disabled while it keeps painting; a long one (the lists of many companies) stands behind a busy
// box whose 取消 stops its requests at once and gives the page back.

#include "shell/AccountDialogKit.h"
#include "uikit/StoppableBusyRun.h"
#include "webservice/CurlExchange.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <stop_token>
#include <utility>

// What read gave; empty when the user stopped it or it failed (why then says so).
template <class Result>
std::optional<Result> ReadForPage(QWidget* page, bool isLong, const QString& title, const QString& detail,
                                  std::function<Result()> read, QString* why = nullptr)
{
    if (!isLong)
        return AccountDialogKit::CallService<Result>(page, std::move(read));
    StoppableBusyOutcome<Result> outcome =
        RunStoppableBusy<Result>(page, title, detail, [read = std::move(read)](std::stop_token stop) {
            const webservice::TransferStopScope lent(stop);
            return read();
        });
    if (why)
        *why = outcome.stopped ? QStringLiteral("读取已取消。") : outcome.failure;
    return std::move(outcome.result);
}
