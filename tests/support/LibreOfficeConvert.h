#pragma once
// A workbook opened by LibreOffice and saved again as .xlsx, as a user does who opens a workbook
// the program wrote and saves it: every formula computed on opening (a private profile asks for
// it, whatever the file says), so the result shows what a spreadsheet program makes of the file.

#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

namespace testsupport {

// Whether LibreOffice can be run here.
inline bool HasLibreOffice()
{
    return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty();
}

// The path of the .xlsx LibreOffice saved from source, or an empty text (with why in error).
inline QString SavedByLibreOffice(const QString& source, QString* error = nullptr)
{
    const QString work = FreshFolder(QStringLiteral("libreoffice-") + QFileInfo(source).completeBaseName());
    const QString user = work + QStringLiteral("/profile/user");
    QDir().mkpath(user);
    QFile settings(user + QStringLiteral("/registrymodifications.xcu"));
    if (settings.open(QIODevice::WriteOnly)) {
        QTextStream out(&settings);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
               "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">";
        for (const char* mode : {"OOXMLRecalcMode", "ODFRecalcMode"})
            out << "<item oor:path=\"/org.openoffice.Office.Calc/Formula/Load\"><prop oor:name=\"" << mode
                << "\" oor:op=\"fuse\"><value>0</value></prop></item>";
        out << "</oor:items>\n";
    }
    settings.close();
    QProcess soffice;
    soffice.start(QStringLiteral("soffice"),
                  {QStringLiteral("-env:UserInstallation=file://") + work + QStringLiteral("/profile"), QStringLiteral("--headless"),
                   QStringLiteral("--convert-to"), QStringLiteral("xlsx"), QStringLiteral("--outdir"), work + QStringLiteral("/out"),
                   source});
    const bool finished = soffice.waitForFinished(kPatientMs);
    const QString saved = work + QStringLiteral("/out/") + QFileInfo(source).completeBaseName() + QStringLiteral(".xlsx");
    if (!finished || soffice.exitCode() != 0 || !QFileInfo::exists(saved)) {
        if (error)
            *error = QString::fromLocal8Bit(soffice.readAllStandardError() + soffice.readAllStandardOutput());
        return QString();
    }
    return saved;
}

}  // namespace testsupport
