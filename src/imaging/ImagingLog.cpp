#include "imaging/ImagingLog.h"

#include <QDebug>

namespace imaging {

void LogLine(const QString& text)
{
    qWarning().noquote() << text;
}

}  // namespace imaging
