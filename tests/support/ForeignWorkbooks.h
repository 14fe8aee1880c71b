#pragma once
// The workbooks another spreadsheet program (Gnumeric) wrote, each as .xls and .xlsx with the
// same cells (tests/data/workbooks, made by make-workbooks.py there), and the values their
// cells show in that program, row by row, as the imports must read them.

#include "support/TestPaths.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace foreignworkbooks {

// The workbook of that name ("companies", "staff", "invoices", and "companies-1904" and
// "invoices-1904", the same cells with the same dates in the 1904 date system) with the
// extension ("xls", "xlsx").
inline QString Path(const QString& name, const QString& extension)
{
    return testpaths::SourceDir() + QStringLiteral("/tests/data/workbooks/gnumeric-") + name + QLatin1Char('.') + extension;
}

// Texts past what one .xls record holds.
inline QString LongLatinText()
{
    QString text;
    for (int i = 0; i < 8300; ++i)
        text += QChar(u'A' + i % 26);
    return text;
}

inline QString LongChineseText()
{
    QString text = QStringLiteral("很长的公司地址");
    const QString run = QStringLiteral("路号楼层室");
    for (int i = 0; i < 8293; ++i)
        text += run.at(i % 5);
    return text;
}

// The values every row shows, from the first row on; a blank row is empty.
inline std::vector<QStringList> CompanyRowsShown()
{
    return {
        {"说明：", "", "", "", "", "", ""},
        {"公司名称*", "纳税人识别号*", "公司地址", "电话", "开户行", "开户行账号", "备注"},
        {"测试公司一", "91110000100000000X", LongChineseText(), "010-12345678", "工商银行", "6225880012345678",
         "2024-03-15"},
        {"测试公司二", "91110000100000001X", "", "010-87654321", "TRUE", "0012345678", "2024-03-15 09:30:00"},
        {"", "", "", "", "", "", ""},
        {"测试公司三", "91110000100000002X", "地址三", "", "建设银行", "62258800123456790", "FALSE"},
        {"测试公司四", "911100001000003", "地址四", "1234", "农业银行", "00123456", "备注四"},
    };
}

inline std::vector<QStringList> StaffRowsShown()
{
    return {
        {"说明:", "", "", "", ""},
        {"公司名称", "部门名称", "用户名", "手机号", "email"},
        {"测试公司一", "财务部", "张三", "13800138000", "zhang@example.com"},
        {"测试公司一", "销售部", "李四", "13900139001", "li@example.com"},
        {"", "", "", "", ""},
        {"测试公司一", "", "王五", "13700137000", ""},
        {"测试公司一", "行政部", "TRUE", "13600136000", LongLatinText()},
        {"测试公司一", "2024-03-15", "赵六", "98765432109876540", "末行"},
    };
}

inline std::vector<QStringList> InvoiceRowsShown()
{
    return {
        {"说明：1.增值税专用发票必填项为发票代码、发票号码、开票日期、金额（不含税）。", "", "", "", ""},
        {"发票代码", "发票号码", "开票日期", "金额", "校验码后六位"},
        {"3100191130", "12345678", "2024-03-15", "110", ""},
        {"011001900111", "00123456", "2024-03-16", "58.3", "012345"},
        {"", "", "", "", ""},
        {"3100191130", "87654321", "2024-03-15 09:30:00", "1234.5", ""},
        {"31001911301234570", "11111111", "2024-03-17", "10", ""},
        {"3100191130", LongLatinText(), "2024-03-18", "20", "TRUE"},
        {"3100191130", "22222222", "2024-03-19", "0.3", "末行"},
    };
}

}  // namespace foreignworkbooks
