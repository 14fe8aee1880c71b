#pragma once
// Whether the picture downloads a window started have all ended: a download's result is posted
// to the window before it counts as ended, so once this holds, letting the window's events run
// delivers whatever a late answer brought.

#include "imaging/ImageFetcher.h"

#include <QObject>

#include <algorithm>

namespace testsupport {

inline bool FetchesEnded(const QObject& window)
{
    const QList<ImageFetcher*> fetchers = window.findChildren<ImageFetcher*>();
    return std::all_of(fetchers.begin(), fetchers.end(), [](const ImageFetcher* fetcher) { return fetcher->RunningWorkers() == 0; });
}

}  // namespace testsupport
