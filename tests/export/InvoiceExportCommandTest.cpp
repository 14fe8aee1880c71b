// The export command with scripted dialog answers: refusals, cancels, the files each kind writes
// at the chosen path, and the end text, against the stand-in and real files.
#include "FileExportFixture.h"
#include "PdfTestFiles.h"
#include "ScriptedExportQuestions.h"

#include "export/InvoiceExportCommand.h"
#include "foundation/CGlobalConfig.h"
#include "platform/SpreadsheetReader.h"
#include "support/ScopedResponders.h"
#include "uikit/CDlgProgress.h"
#include "uikit/ProgressJobRunner.h"

#include "support/Waits.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <functional>

namespace {

using fileexport::Invoice;
using fileexport::Pdf;

// The lines of a workbook's sheet as xlsx2csv, another program, reads them; none when it cannot.
QStringList Csv(const QString& workbook, const QString& sheet)
{
    QProcess process;
    process.start(QStringLiteral("xlsx2csv"), {QStringLiteral("-n"), sheet, workbook});
    if (!process.waitForFinished(testsupport::kPatientMs) || process.exitCode() != 0)
        return {QStringLiteral("<xlsx2csv failed: %1>").arg(QString::fromUtf8(process.readAllStandardError()))};
    return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A drawn invoice (manual entry: no picture to fetch) of the type with one named good.
InvoiceInfo DrawnInvoice(int type, const QString& number, const QString& goodsName)
{
    InvoiceInfo invoice = Invoice(type, {}, {}, {}, 4, number);
    for (const auto& [key, value] : {std::pair{"invoiceNumber", number},
                                     std::pair{"invoiceLists", QStringLiteral("commodityName:") + goodsName}}) {
        InvFieldInfo field;
        field.CloudName = QString::fromUtf8(key);
        field.strValue = value;
        invoice.val.push_back(field);
    }
    return invoice;
}

class InvoiceExportCommandTest : public fileexport::FileExportTest
{
protected:
    void SetUp() override
    {
        FileExportTest::SetUp();
        // The dialog ends as soon as the worker returned, keeping the worker's outcome.
        QObject::connect(&runner, &ProgressJobRunner::workerFinished, &dialog, [this] {
            if (dialog.isVisible())
                dialog.accept();
        });
    }
    std::vector<InvoiceInfo> ThreeInvoices() const
    {
        return {DrawnInvoice(10, QStringLiteral("N1"), QStringLiteral("办公用品")),
                DrawnInvoice(10, QStringLiteral("N2"), QStringLiteral("食品")),
                DrawnInvoice(3, QStringLiteral("N3"), QStringLiteral("汽车"))};
    }
    QString At(const QString& name) const { return folder + QLatin1Char('/') + name; }
    // How the end text closes: where the run wrote.
    static QString Where(const QString& place) { return QStringLiteral(" 保存位置：") + place; }
    QStringList Files() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }

    // Runs the command over the invoices; endTexts gets what it handed back for the screen.
    std::optional<QString> Run(std::vector<InvoiceInfo> invoices, bool namesLeftOut = false,
                               std::function<bool(const QString&)> fitsLine = {})
    {
        InvoiceExportCommand command(questions, runner, &document);
        command.SetNamesLeftOut(namesLeftOut, std::move(fitsLine));
        ExportJob job;
        job.m_vecExportInvoices = std::move(invoices);
        return command.Run(std::move(job), [this](const QString& text) { endTexts << text; });
    }

    testsupport::ScopedMessageResponder boxes;
    testsupport::ScopedFileOpener opener;
    ScriptedExportQuestions questions;
    CDlgProgress dialog;
    ProgressJobRunner runner{dialog};
    QStringList endTexts;
    ScopedExportColumn column{"invoiceNumber", "发票号码"};
};

TEST_F(InvoiceExportCommandTest, AnEmptyListIsRefusedBeforeAnyDialog)
{
    EXPECT_FALSE(Run({}));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请选择导出数据!")});
    EXPECT_EQ(boxes.requests().front().flags & platform::MsgIconMask, unsigned(platform::MsgIconError));
    EXPECT_EQ(questions.saveAsked, 0);
    EXPECT_TRUE(endTexts.isEmpty());
}

TEST_F(InvoiceExportCommandTest, ACancelledDialogEndsWithoutTextOrFile)
{
    EXPECT_FALSE(Run(ThreeInvoices()));  // the save dialog
    questions.choice.reset();
    questions.save = ScriptedExportQuestions::Save(ExportSaveAnswer::Jpg, At(QStringLiteral("img")));
    EXPECT_FALSE(Run(ThreeInvoices()));
    questions.save = ScriptedExportQuestions::Save(ExportSaveAnswer::Pdf, At(QStringLiteral("pdf")),
                                                   ExportSaveAnswer::PdfOneFile);
    EXPECT_FALSE(Run(ThreeInvoices()));
    EXPECT_EQ(questions.choiceAsked, (QStringList{QStringLiteral("图片选择项界面|导  出"), QStringLiteral("PDF选择项界面|导  出")}));
    EXPECT_TRUE(endTexts.isEmpty());
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_TRUE(Files().isEmpty());
}

TEST_F(InvoiceExportCommandTest, ExcelWritesTheInvoicesTheTemplateLetsPassIntoOneWorkbook)
{
    // The ending is added once, whether typed or not.
    for (const char* typed : {"abc", "abc.xlsx"}) {
        endTexts.clear();
        questions.save = ScriptedExportQuestions::Save(ExportSaveAnswer::Excel, At(QString::fromUtf8(typed)),
                                                       ExportSaveAnswer::PdfUnset,
                                                       ScriptedExportQuestions::Template("10,3", "办公"));
        const std::vector<InvoiceInfo> chosen = ThreeInvoices();
        // The user learns why the third invoice is missing, and where the workbook went.
        const QString text = QStringLiteral("共导出 2 条数据！(1 张不符合模板，逐张原因见工作簿的工作表“不符合模板”)") +
                             Where(At(QStringLiteral("abc.xlsx")));
        EXPECT_EQ(Run(chosen), text) << typed;
        EXPECT_EQ(endTexts, QStringList{text});
        EXPECT_EQ(Files(), QStringList{QStringLiteral("abc.xlsx")});
        platform::SpreadsheetReader reader;
        ASSERT_TRUE(reader.load(At(QStringLiteral("abc.xlsx"))));
        EXPECT_EQ(reader.sheet().lastRow(), 2);
        EXPECT_EQ(reader.sheet().cell(1, 0).text, QStringLiteral("N1"));
        EXPECT_EQ(reader.sheet().cell(2, 0).text, QStringLiteral("N3"));
        QFile::remove(At(QStringLiteral("abc.xlsx")));
    }
    // Where the line has the room, the left-out invoices are named by their place and number.
    EXPECT_EQ(Run(ThreeInvoices(), true),
              QStringLiteral("共导出 2 条数据！(1 张不符合模板：第 2 张 (N2) 货物名称不含“办公”)") +
                  Where(At(QStringLiteral("abc.xlsx"))));
    QFile::remove(At(QStringLiteral("abc.xlsx")));
    // More than three, of two reasons in turn: every one is named, those of one reason together,
    // followed by it.
    std::vector<InvoiceInfo> seven = ThreeInvoices();
    for (const char* number : {"N4", "N5", "N6"})
        seven.push_back(DrawnInvoice(20, QString::fromUtf8(number), QString()));
    seven.push_back(DrawnInvoice(10, QStringLiteral("N7"), QStringLiteral("饮料")));
    const QString named = QStringLiteral("共导出 2 条数据！(5 张不符合模板：第 2 张 (N2)、第 7 张 (N7) 货物名称不含“办公”；"
                                         "第 4 张 (N4)、第 5 张 (N5)、第 6 张 (N6) 发票类型不在模板之列)");
    EXPECT_EQ(Run(seven, true), named + Where(At(QStringLiteral("abc.xlsx"))));
    // The workbook lists them too, each with why, on a sheet of their own.
    const QStringList sheet = Csv(At(QStringLiteral("abc.xlsx")), QStringLiteral("不符合模板"));
    EXPECT_EQ(sheet, (QStringList{QStringLiteral("发票,原因"), QStringLiteral("第 2 张 (N2),货物名称不含“办公”"),
                                  QStringLiteral("第 4 张 (N4),发票类型不在模板之列"),
                                  QStringLiteral("第 5 张 (N5),发票类型不在模板之列"),
                                  QStringLiteral("第 6 张 (N6),发票类型不在模板之列"),
                                  QStringLiteral("第 7 张 (N7),货物名称不含“办公”")}));
    QFile::remove(At(QStringLiteral("abc.xlsx")));
    // Names a line cannot show whole are left to that sheet, and the line says where they are;
    // a path it cannot show whole gives way to the file's name.
    const QString sheetWords = QStringLiteral("共导出 2 条数据！(5 张不符合模板，逐张原因见工作簿的工作表“不符合模板”)");
    QStringList measured;
    const auto upTo = [&](qsizetype room) {
        return [&measured, room](const QString& text) {
            measured << text;
            return text.size() <= room;
        };
    };
    const QString whole = sheetWords + Where(At(QStringLiteral("abc.xlsx")));
    EXPECT_EQ(Run(seven, true, upTo(whole.size())), whole);
    EXPECT_EQ(measured.value(0), named + Where(At(QStringLiteral("abc.xlsx"))));
    QFile::remove(At(QStringLiteral("abc.xlsx")));
    EXPECT_EQ(Run(seven, true, upTo(whole.size() - 1)), sheetWords + Where(QStringLiteral("abc.xlsx")));
    QFile::remove(At(QStringLiteral("abc.xlsx")));
    // A line too short for any of that keeps the count, then the bare end text.
    EXPECT_EQ(Run(seven, true, upTo(25)), QStringLiteral("共导出 2 条数据！(5 张不符合模板)"));
    QFile::remove(At(QStringLiteral("abc.xlsx")));
    EXPECT_EQ(Run(seven, true, upTo(5)), QStringLiteral("共导出 2 条数据！"));
    EXPECT_EQ(Csv(At(QStringLiteral("abc.xlsx")), QStringLiteral("不符合模板")).size(), 6);
    QFile::remove(At(QStringLiteral("abc.xlsx")));
    // A template without types lets nothing pass, and the line says so; the workbook is still
    // written, with the sheet naming each invoice.
    questions.save->m_ExportMod.invTypeList.clear();
    EXPECT_EQ(Run(ThreeInvoices(), true),
              QStringLiteral("共导出 0 条数据！(3 张不符合模板：第 1 张 (N1)、第 2 张 (N2)、第 3 张 (N3) 模板未选发票类型)") +
                  Where(At(QStringLiteral("abc.xlsx"))));
    EXPECT_TRUE(QFile::exists(At(QStringLiteral("abc.xlsx"))));
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(InvoiceExportCommandTest, OnePdfGetsItsEndingAndAPageForEachInvoice)
{
    questions.save = ScriptedExportQuestions::Save(ExportSaveAnswer::Pdf, At(QStringLiteral("报销")),
                                                   ExportSaveAnswer::PdfOneFile);
    EXPECT_EQ(Run(ThreeInvoices()), QStringLiteral("共导出 3 条数据！") + Where(At(QStringLiteral("报销.pdf"))));
    EXPECT_EQ(Files(), QStringList{QStringLiteral("报销.pdf")});
    const auto pdf = pdftest::LoadPdf(At(QStringLiteral("报销.pdf")));
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->numPages(), 3);
}

TEST_F(InvoiceExportCommandTest, PerInvoiceFilesAreNumberedAfterThePathWithoutItsEnding)
{
    questions.save = ScriptedExportQuestions::Save(ExportSaveAnswer::Pdf, At(QStringLiteral("a.pdf")),
                                                   ExportSaveAnswer::PdfFilePerInvoice);
    // Files per invoice: their folder.
    EXPECT_EQ(Run(ThreeInvoices()), QStringLiteral("共导出 3 条数据！") + Where(folder));
    questions.save = ScriptedExportQuestions::Save(ExportSaveAnswer::Jpg, At(QStringLiteral("b.jpg")));
    EXPECT_EQ(Run(ThreeInvoices()), QStringLiteral("共导出 3 条数据！") + Where(folder));
    EXPECT_EQ(Files(), (QStringList{QStringLiteral("a0001.pdf"), QStringLiteral("a0002.pdf"), QStringLiteral("a0003.pdf"),
                                    QStringLiteral("b0001.jpg"), QStringLiteral("b0002.jpg"), QStringLiteral("b0003.jpg")}));
}

// Files per invoice count what was written: an invoice of which no file was made is no export
// of it, and a run that made none names no place. The line says which gave none and why, or,
// where names do not fit, how many for each reason.
TEST_F(InvoiceExportCommandTest, ImageAndPdfExportsCountTheInvoicesWrittenAndSayWhyTheOthersGaveNone)
{
    Store("ann/a.pdf", Pdf({QSizeF(72, 144)}));
    std::vector<InvoiceInfo> withOneAttachment = ThreeInvoices();
    withOneAttachment[1].annexid = QStringLiteral("7");
    const QString gone = At(QStringLiteral("gone/a"));  // a folder removed after it was chosen
    struct Case {
        const char* what;
        int kind;
        int pdfMode;
        QString path;
        ExportFileChoice choice;
        bool named;
        QString text;
        QStringList files;
        std::string attachments = {};  // the service's answer to the attachment list, when asked
    };
    const std::string oneAttachment = R"({"code":0,"msg":"成功","data":[{"imgPath":"ann/a.pdf","origFileName":"a.pdf"}]})";
    const Case cases[] = {
        {"images, vouchers only, none has one", ExportSaveAnswer::Jpg, ExportSaveAnswer::PdfUnset, At(QStringLiteral("v")),
         {false, false, true}, true,
         QStringLiteral("共导出 0 条数据！(3 张未导出：第 1 张 (N1)、第 2 张 (N2)、第 3 张 (N3) 没有查验凭证)"), {}},
        {"the same on a line without room for names", ExportSaveAnswer::Jpg, ExportSaveAnswer::PdfUnset,
         At(QStringLiteral("v")), {false, false, true}, false,
         QStringLiteral("共导出 0 条数据！(3 张未导出：3 张没有查验凭证)"), {}},
        {"PDF files, attachments and vouchers, one invoice has an attachment", ExportSaveAnswer::Pdf,
         ExportSaveAnswer::PdfFilePerInvoice, At(QStringLiteral("p")), {false, true, true}, true,
         QStringLiteral("共导出 1 条数据！(2 张未导出：第 1 张 (N1)、第 3 张 (N3) 没有查验凭证和附件)") + Where(folder),
         {QStringLiteral("p0002_附件1.pdf")}, oneAttachment},
        {"images, attachments only, the service refuses the list", ExportSaveAnswer::Jpg, ExportSaveAnswer::PdfUnset,
         At(QStringLiteral("r")), {false, true, false}, true,
         QStringLiteral("共导出 0 条数据！(3 张未导出：第 1 张 (N1)、第 3 张 (N3) 没有附件；第 2 张 (N2) 附件列表未能读取)"), {},
         R"({"code":1004,"msg":"查询失败"})"},
        {"one PDF file, attachments and vouchers, one invoice has an attachment", ExportSaveAnswer::Pdf,
         ExportSaveAnswer::PdfOneFile, At(QStringLiteral("o")), {false, true, true}, true,
         QStringLiteral("共导出 1 条数据！(2 张未导出：第 1 张 (N1)、第 3 张 (N3) 没有查验凭证和附件)") +
             Where(At(QStringLiteral("o.pdf"))),
         {QStringLiteral("o.pdf")}, oneAttachment},
        {"one PDF file, vouchers only, none has one", ExportSaveAnswer::Pdf, ExportSaveAnswer::PdfOneFile,
         At(QStringLiteral("n")), {false, false, true}, true,
         QStringLiteral("共导出 0 条数据！(3 张未导出：第 1 张 (N1)、第 2 张 (N2)、第 3 张 (N3) 没有查验凭证)"), {}},
        {"PDF files into a folder that is gone", ExportSaveAnswer::Pdf, ExportSaveAnswer::PdfFilePerInvoice, gone,
         {true, false, false}, false,
         QStringLiteral("共导出 0 条数据！(3 张未导出：3 张无法写入)"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        questions.save = ScriptedExportQuestions::Save(c.kind, c.path, c.pdfMode);
        questions.choice = c.choice;
        if (!c.attachments.empty())
            server.queueAnswer("/agent/bill/invoice/selAnnex", standin::ScriptedAnswer::Json(c.attachments));
        endTexts.clear();
        EXPECT_EQ(Run(withOneAttachment, c.named), c.text);
        EXPECT_EQ(endTexts, QStringList{c.text});
        EXPECT_EQ(Files(), c.files);
        for (const QString& file : Files())
            QFile::remove(At(file));
    }
}

TEST_F(InvoiceExportCommandTest, AnExportStoppedInTheProgressDialogSaysSo)
{
    questions.save = ScriptedExportQuestions::Save(ExportSaveAnswer::Pdf, At(QStringLiteral("c")),
                                                   ExportSaveAnswer::PdfFilePerInvoice);
    std::vector<InvoiceInfo> many;
    for (int i = 0; i < 200; ++i)
        many.push_back(DrawnInvoice(10, QStringLiteral("N%1").arg(i), QStringLiteral("纸")));
    QTimer::singleShot(0, &dialog, [this] { dialog.CloseProgress(); });
    EXPECT_EQ(Run(many), QStringLiteral("已终止导出"));
    EXPECT_LT(Files().size(), 200);
}

}  // namespace
