/*
 * Checks, with tables of cases, how an export's target path is built from the chosen name, and how
 * a file ending is taken from a server path.
 */
#include "export/ExportTargetPath.h"

#include <gtest/gtest.h>

namespace {

// One matching ending is dropped in any letter case, then the number, padded to four digits, and
// the ending are added: a.pdf with 1 gives a0001.pdf, while 12345 keeps its five digits.
TEST(ExportTargetPath, TypedEndingOfTheKindIsDroppedOnce)
{
    const struct
    {
        QString chosen, ending;
        int number;  // 0: the one file of a one-file export
        QString target;
    } cases[] = {
        {"/out/abc", ".xlsx", 0, "/out/abc.xlsx"},
        {"/out/abc.xlsx", ".xlsx", 0, "/out/abc.xlsx"},
        {"/out/abc.XLSX", ".xlsx", 0, "/out/abc.xlsx"},
        {"/out/abc.xlsx.xlsx", ".xlsx", 0, "/out/abc.xlsx.xlsx"},
        {"/out/abc.pdf", ".xlsx", 0, "/out/abc.pdf.xlsx"},
        {"/out/abcxlsx", ".xlsx", 0, "/out/abcxlsx.xlsx"},
        {"/out/a", ".pdf", 1, "/out/a0001.pdf"},
        {"/out/a.pdf", ".pdf", 1, "/out/a0001.pdf"},
        {"/out/发票影像_20240301.Jpg", ".jpg", 7, "/out/发票影像_202403010007.jpg"},
        {"/out/a.jpg", ".pdf", 12, "/out/a.jpg0012.pdf"},
        {"/out/a", ".jpg", 12345, "/out/a12345.jpg"},
    };
    for (const auto& c : cases) {
        const QString target = c.number == 0 ? ExportTargetPath(c.chosen, c.ending) : ExportTargetPath(c.chosen, c.ending, c.number);
        EXPECT_EQ(target, c.target) << c.chosen.toStdString();
    }
}

// The last non-empty piece between dots is lower-cased and stripped to ASCII letters and digits:
// x.p/f gives pf, a.. gives a.
TEST(ExportTargetPath, ServerEndingKeepsOnlyLettersAndDigits)
{
    const struct
    {
        QString serverPath, ending;
    } cases[] = {
        {"upload/2024/a.JPG", "jpg"}, {"x.pdf", "pdf"}, {"x.p/f", "pf"}, {"a..", "a"},
        {"scan.ofd,b.Png", "png"},    {"影像.图片", ""}, {"ab", "ab"},    {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ServerFileEnding(c.serverPath), c.ending) << c.serverPath.toStdString();
}

}  // namespace
