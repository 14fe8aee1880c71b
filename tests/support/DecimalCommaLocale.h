#pragma once
// A desktop whose locale writes numbers with a decimal comma (de_DE.UTF-8) for a child process,
// whether or not the machine has that locale generated: localedef builds it once per test process
// into a private folder, which the child is given as LOCPATH.

#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace testsupport {

// The folder holding "de_DE.UTF-8"; an empty text, with why in reason, when it cannot be built.
inline QString DecimalCommaLocaleFolder(QString& reason)
{
    static QString folder;
    static QString failure;
    if (folder.isEmpty() && failure.isEmpty()) {
        const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
        if (localedef.isEmpty()) {
            failure = QStringLiteral("localedef is missing");
        } else {
            const QString built = FreshFolder(QStringLiteral("locales"));
            QProcess process;
            process.setProcessChannelMode(QProcess::MergedChannels);
            process.start(localedef, {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                                      QStringLiteral("UTF-8"), built + QStringLiteral("/de_DE.UTF-8")});
            // localedef answers 1 for warnings it still built the locale through.
            if (process.waitForFinished(kPatientMs) && QFileInfo::exists(built + QStringLiteral("/de_DE.UTF-8/LC_NUMERIC")))
                folder = built;
            else
                failure = QStringLiteral("localedef could not build de_DE.UTF-8: ") + QString::fromLocal8Bit(process.readAll());
        }
    }
    reason = failure;
    return folder;
}

// The environment of a desktop in that locale: every category German, as LC_ALL sets it.
inline void UseDecimalCommaLocale(QProcessEnvironment& environment, const QString& folder)
{
    environment.insert(QStringLiteral("LOCPATH"), folder);
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
}

}  // namespace testsupport
