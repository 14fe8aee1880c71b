/*
 * Keeps SANE's settings in one folder under the isolated root and rewrites both files whole on
 * each configuring call, so nothing of an earlier test's setup carries over.
 */
#include "support/SaneTestBackend.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

namespace testsupport {

QString UseSaneTestFolder()
{
    const QString folder = IsolatedRoot() + "/sane";
    QDir().mkpath(folder);
    qputenv("SANE_CONFIG_DIR", folder.toLocal8Bit());  // no trailing colon: nothing else is searched
    return folder;
}

void ConfigureSaneTestBackend(int devices, const QString& extra, bool withBackend)
{
    const QString folder = UseSaneTestFolder();
    // Without the backend the file is still truncated, which drops a "test" line left by an
    // earlier call.
    QFile dll(folder + "/dll.conf");
    if (dll.open(QIODevice::WriteOnly | QIODevice::Truncate))
        dll.write(withBackend ? "test\n" : "");
    QFile test(folder + "/test.conf");
    // At 300 dpi the 20 x 15 mm page scans to about 236 x 177 pixels; extra is filled in last, so
    // a percent sign in it stays as written.
    if (test.open(QIODevice::WriteOnly | QIODevice::Truncate))
        test.write(QString("number_of_devices %1\nmode Color\ndepth 8\nresolution_min 1.0\nresolution_max 1200.0\n"
                           "resolution_quant 1.0\nresolution 300.0\ngeometry_min 0.0\ngeometry_max 300.0\n"
                           "geometry_quant 1.0\nbr_x 20.0\nbr_y 15.0\n%2\n")
                       .arg(devices)
                       .arg(extra)
                       .toLatin1());
}

}  // namespace testsupport
