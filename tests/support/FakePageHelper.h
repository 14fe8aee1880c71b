#pragma once
// The stand-in for the page helper (tests/support/fake_page_helper.cpp), started by the program's
// own page helper objects in place of the real one: tests of what the program takes from a helper
// that misbehaves.

#include "imaging/PdfPageChild.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

namespace testsupport {

// A link named as a page helper to the stand-in that behaves as behaviour says.
inline QString FakeHelper(const QString& behaviour)
{
    static const QString folder = FreshFolder(QStringLiteral("fake-page-helpers"));
    const QString link = folder + QStringLiteral("/talvorium-pdf-pages-") + behaviour;
    if (!QFileInfo::exists(link))
        QFile::link(testpaths::BinDir() + QStringLiteral("/fake_page_helper"), link);
    return link;
}

// Pages drawn by another helper while it lives, by the program's own afterwards.
class ScopedHelperPath {
public:
    explicit ScopedHelperPath(const QString& path) { PdfPageChild::SetHelperPath(path); }
    ~ScopedHelperPath() { PdfPageChild::SetHelperPath({}); }
    ScopedHelperPath(const ScopedHelperPath&) = delete;
    ScopedHelperPath& operator=(const ScopedHelperPath&) = delete;
};

}  // namespace testsupport
