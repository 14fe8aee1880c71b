// The scanner page with the real settings file and SANE's test backend.
#include "admin/CPageSysManageScanSet.h"
#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/XmlTree.h"
#include "shell/CParvaneSysAgentDoc.h"
#include "shell/FakeShellServices.h"
#include "support/SaneTestBackend.h"
#include "support/ScopedResponders.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFontInfo>
#include <QLabel>
#include <QRadioButton>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

using Values = std::map<QString, QString>;

const char* const kIntegerSettings[] = {"ShowScanUI", "ImageFormat", "ScannerFileType", "Bright", "Contrast",
                                        "Resolution", "FilterColor", "Rotate", "ImageInvert", "TwoSidedScan",
                                        "ManuscriptSize", "AutoRotate", "AutoScanImageRec", "FilterBlankPage"};

class ScanSettingsPage : public ::testing::Test
{
protected:
    // SANE reads its configuration folder once per process.
    static void SetUpTestSuite() { testsupport::UseSaneTestFolder(); }
    static void ConfigureSane(bool testDevice) { testsupport::ConfigureSaneTestBackend(1, {}, testDevice); }

    void SetUp() override
    {
        m_path = theCommonTool.GetAppDataWorkPath() + QLatin1Char('/') + CGlobalConfig::kSettingFile;
        QFile::remove(m_path);
        theConfig.m_ScanPara = ScanPara{};
    }

    // Writes the settings file with these values and reads it as the program does at start.
    void StoreAndRead(const Values& values)
    {
        XmlDocument document;
        XmlElement& root = document.setRoot(QStringLiteral("ParvaneSetting"));
        root.appendChild(QStringLiteral("ConfigVersion")).setAttribute(QStringLiteral("Version"), QStringLiteral("2.0.4.0"));
        XmlElement& para = root.appendChild(QStringLiteral("SystemSetting"))
                               .appendChild(QStringLiteral("PageScanInfo"))
                               .appendChild(QStringLiteral("ScanPara"));
        for (const auto& [name, value] : values)
            para.setAttribute(name, value);
        ASSERT_TRUE(document.save(m_path));
        theConfig.ReadScanSetting();
    }
    Values Stored() const
    {
        XmlDocument document;
        EXPECT_TRUE(document.load(m_path));
        Values values;
        const XmlElement* para = document.root().child("SystemSetting")->child("PageScanInfo")->child("ScanPara");
        for (const auto& [name, value] : para->attributes())
            values[name] = value;
        return values;
    }
    static Values Settings(std::initializer_list<int> numbers, const QString& imagePath)
    {
        Values values;
        auto number = numbers.begin();
        for (const char* name : kIntegerSettings)
            values[QString::fromLatin1(name)] = QString::number(*number++);
        values[QStringLiteral("ImagePath")] = imagePath;
        return values;
    }

    QString m_path;
    testsupport::ScopedMessageResponder boxes;
};

}  // namespace

TEST_F(ScanSettingsPage, EverySettingGoesBackThroughTheFileAsHeld)
{
    struct Case
    {
        Values stored;
        Values saved;
    };
    const Case cases[] = {
        // Held values come back, except the blank-page filter, which is never read.
        {Settings({1, 1, 0, -20, 35, 3, 2, 1, 1, 1, 1, 1, 1, 1}, "/data/扫描"),
         Settings({1, 1, 0, -20, 35, 3, 2, 1, 1, 1, 1, 1, 1, 0}, "/data/扫描")},
        {Settings({0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, ""),
         Settings({0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "")},
        // Kinds outside their radios become the third; indexes outside the lists none.
        {Settings({7, 5, -1, 12, -3, 4, -2, 9, 2, 3, 0, 2, 5, 0}, "x"),
         Settings({1, 2, 2, 12, -3, -1, -1, -1, 0, 0, 0, 0, 0, 0}, "x")},
    };
    for (const Case& c : cases) {
        StoreAndRead(c.stored);
        CPageSysManageScanSet page(nullptr);
        page.saveButton()->click();
        EXPECT_EQ(Stored(), c.saved);
        EXPECT_EQ(boxes.texts().back(), "更新已完成！");
        EXPECT_EQ(boxes.requests().back().flags, platform::MsgOk | platform::MsgIconInformation);
    }
}

TEST_F(ScanSettingsPage, OnlyTheInterfaceChangesAndResetDropsUnsavedChoices)
{
    const Values held = Settings({0, 1, 2, 5, 6, 2, 3, 1, 0, 1, 0, 1, 0, 0}, "/scans");
    StoreAndRead(held);
    CPageSysManageScanSet page(nullptr);
    ASSERT_TRUE(page.directScan()->isChecked());
    page.twainScan()->click();
    page.resetButton()->click();
    EXPECT_TRUE(page.directScan()->isChecked());

    page.twainScan()->click();
    page.saveButton()->click();
    Values expected = held;
    expected["ShowScanUI"] = "1";
    EXPECT_EQ(Stored(), expected);
    EXPECT_EQ(theConfig.m_ScanPara.ShowScanUI, 1);
}

TEST_F(ScanSettingsPage, AFileThatCannotBeWrittenIsReportedAsAFailure)
{
    StoreAndRead(Settings({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, ""));
    CPageSysManageScanSet page(nullptr);
    // Root may write anywhere: the file is made unreadable by its content, which the writer
    // never replaces.
    QFile file(m_path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("<ParvaneSetting><broken");
    file.close();
    page.twainScan()->click();
    page.saveButton()->click();
    EXPECT_EQ(boxes.texts(), QStringList{"更新失败,请重试！"});
    EXPECT_EQ(boxes.requests().back().flags, platform::MsgOk | platform::MsgIconError);
}

// SANE keeps its device list for the life of the session, so each answer has its own process.
TEST_F(ScanSettingsPage, SetTwainSelectsTheTestDevice)
{
    ConfigureSane(true);
    FakeShellServices services;
    CParvaneSysAgentDoc document(services);
    CPageSysManageScanSet page(&document);
    emit page.twainLink()->linkActivated(QStringLiteral("twain"));
    QString serial;
    document.GetSerialNumber(serial);
    EXPECT_EQ(serial, "test:0");
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(ScanSettingsPage, SetTwainWithoutAScannerSaysSoAndEndsTheSession)
{
    ConfigureSane(false);
    StoreAndRead(Settings({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, ""));
    FakeShellServices services;
    CParvaneSysAgentDoc document(services);
    CPageSysManageScanSet page(&document);
    emit page.twainLink()->linkActivated(QStringLiteral("twain"));
    EXPECT_EQ(boxes.texts(), QStringList{"扫描仪不在线，请正确连接扫描仪！"});
    EXPECT_EQ(boxes.requests().back().flags, platform::MsgOk | platform::MsgIconError);
    QString serial;
    document.GetSerialNumber(serial);
    EXPECT_TRUE(serial.isEmpty());
    EXPECT_EQ(theConfig.m_ScanPara.ShowScanUI, 0);
}

// "使用twain" and "设置twain" write their Chinese and their Latin in one face and size: the link in
// 黑体 showed its "twain" in another Latin face than the radio button beside it.
TEST_F(ScanSettingsPage, BothTwainCaptionsWriteInOneFace)
{
    CPageSysManageScanSet page(nullptr);
    const QFontInfo radio(page.twainScan()->font());
    const QFontInfo link(page.twainLink()->font());
    EXPECT_EQ(link.family(), radio.family());
    EXPECT_EQ(link.pixelSize(), radio.pixelSize());
    EXPECT_EQ(link.bold(), radio.bold());
}
