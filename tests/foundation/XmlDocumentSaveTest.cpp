#include "foundation/XmlTree.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

// The program's files hold sign-in keys: saved for their owner alone, at the place named and not
// wherever a link there points, under any name the file system takes.
TEST(XmlDocumentSave, OwnerOnlyAtTheNameItselfUnderTheLongestName)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("xml-save"));
    const QString outside = testsupport::FreshFolder(QStringLiteral("xml-save-outside"));
    XmlDocument document;
    document.setRoot(QStringLiteral("Config")).setAttribute(QStringLiteral("key"), QStringLiteral("secret"));
    const QString linked = folder + QStringLiteral("/Config.xml");
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/elsewhere.xml"), linked));
    const QString longest = folder + QLatin1Char('/') + QString(251, QLatin1Char('c')) + QStringLiteral(".xml");
    for (const QString& path : {linked, longest}) {
        SCOPED_TRACE(QFileInfo(path).fileName().size());
        ASSERT_TRUE(document.save(path));
        EXPECT_FALSE(QFileInfo(path).isSymLink());
        EXPECT_EQ(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        XmlDocument read;
        ASSERT_TRUE(read.load(path));
        EXPECT_EQ(read.root().attribute(QStringLiteral("key")), QStringLiteral("secret"));
    }
    EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}
