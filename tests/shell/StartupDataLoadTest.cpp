/*
 * Tests single steps of the start-up load, and one whole run in which no service answers. The
 * steps work on the global configuration, the global user and files in the work folder, so each
 * test prepares what it reads there. Field lists are sorted, the user's company and department
 * names are looked up by number, and the dictionaries fall back to the local files.
 */
#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/UserInfo.h"
#include "shell/StartupDataLoad.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// A sort number of 0 stands for a field without one.
InvFieldInfo Field(const char* key, int sort)
{
    InvFieldInfo field;
    field.CloudName = QString::fromLatin1(key);
    field.nImperSort = sort;
    return field;
}

QStringList Keys(const InvTypeInfo& type)
{
    QStringList keys;
    for (const InvFieldInfo& field : type.vecField)
        keys << field.CloudName;
    return keys;
}

TEST(StartupDataLoad, FieldsAreSortedByTheirNumberWithUnnumberedOnesLast)
{
    InvTypeInfo type;
    type.vecField = {Field("c", 0), Field("b", 2), Field("z", 0), Field("a", 1), Field("d", 9)};
    // The second type has no fields, to show that sorting copes with an empty list.
    std::vector<InvTypeInfo> types{type, InvTypeInfo{}};
    StartupDataLoad::SortFieldsBySortNumber(types);
    const QStringList keys = Keys(types[0]);
    EXPECT_EQ(keys.mid(0, 3), QStringList({"a", "b", "d"}));
    // Compared as a set, because nothing is claimed about the order among the unnumbered fields.
    EXPECT_EQ(QSet<QString>(keys.begin() + 3, keys.end()), QSet<QString>({"c", "z"}));
    EXPECT_TRUE(types[1].vecField.empty());
}

TEST(StartupDataLoad, TheUsersCompanyAndDepartmentComeFromTheLoadedLists)
{
    theCurrentUser = UserInfo();
    theCurrentUser.orgId = 3;
    theCurrentUser.depId = 12;
    theCurrentUser.orgName = QStringLiteral("登录时的公司");
    theConfig.m_vecCompany = {CompanyInfo{}, CompanyInfo{}, CompanyInfo{}};
    theConfig.m_vecCompany[0].orgId = 3;
    theConfig.m_vecCompany[0].orgName = QStringLiteral("甲公司");
    theConfig.m_vecCompany[1].orgId = 4;
    theConfig.m_vecCompany[1].orgName = QStringLiteral("乙公司");
    theConfig.m_vecCompany[2].orgId = 3;
    theConfig.m_vecCompany[2].orgName = QStringLiteral("甲公司（新）");
    // Department number 12 occurs in both companies' lists. The lookup goes by that number through
    // all lists, and the later hit replaces the earlier one.
    theConfig.m_vecDepartment = {{DepartInfo{3, 11, QStringLiteral("财务部"), {}}, DepartInfo{3, 12, QStringLiteral("审计部"), {}}},
                                 {DepartInfo{4, 12, QStringLiteral("乙审计部"), {}}}};
    StartupDataLoad::FillUserCompanyAndDepartment();
    EXPECT_EQ(theCurrentUser.orgName, QStringLiteral("甲公司（新）"));  // the last match wins
    EXPECT_EQ(theCurrentUser.department, QStringLiteral("乙审计部"));

    // Numbers found in neither list leave the names as they were, not blank.
    theCurrentUser.orgId = 99;
    theCurrentUser.depId = 99;
    StartupDataLoad::FillUserCompanyAndDepartment();
    EXPECT_EQ(theCurrentUser.orgName, QStringLiteral("甲公司（新）"));
    EXPECT_EQ(theCurrentUser.department, QStringLiteral("乙审计部"));
    // The lists are global and would otherwise reach the tests that run later.
    theConfig.m_vecCompany.clear();
    theConfig.m_vecDepartment.clear();
    theCurrentUser = UserInfo();
}

TEST(StartupDataLoad, WithoutAnAnswerTheLocalDictionariesAreUsedAndNothingIsWritten)
{
    const QString work = theCommonTool.GetAppDataWorkPath();
    // Both files go first, then only the annex one is written again, so the run meets one
    // dictionary with a file and one without.
    QFile::remove(work + QStringLiteral("/InvoiceField.xml"));
    QFile::remove(work + QStringLiteral("/InvoiceAnnexField.xml"));

    InvTypeInfo annex;
    annex.InvoiceTypeName = QStringLiteral("附件");
    annex.InvoiceTypeIndex = 100;
    annex.vecField = {Field("fileName", 1)};
    theConfig.WriteAnnexFieldXml(QStringLiteral("V3"), {annex});
    // Filled on purpose: finding it empty after the run shows that the load replaced it.
    theConfig.m_vecInvType = {annex};

    StartupDataLoad load;
    load.run();
    EXPECT_TRUE(theConfig.m_vecInvType.empty());  // no file: an empty dictionary of version "XVQ"
    EXPECT_FALSE(QFile::exists(work + QStringLiteral("/InvoiceField.xml")));
    ASSERT_EQ(theConfig.m_vecAnnexType.size(), 1u);
    EXPECT_EQ(theConfig.m_vecAnnexType[0].InvoiceTypeName, QStringLiteral("附件"));
    EXPECT_EQ(Keys(theConfig.m_vecAnnexType[0]), QStringList({"fileName"}));
}

TEST(StartupDataLoad, FinishingDeletesTheTemporaryWorkFolder)
{
    const QString temp = theCommonTool.GetTempWorkPath();
    QFile scan(temp + QStringLiteral("scan.jpg"));
    ASSERT_TRUE(scan.open(QIODevice::WriteOnly));
    // Closed before the folder is deleted, since Windows refuses to remove a file that is still
    // open.
    scan.close();
    StartupDataLoad::Finish(QString());
    EXPECT_FALSE(QDir(temp).exists());
}

}  // namespace
