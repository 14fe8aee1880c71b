#include "invoicecapture/CDlgBillInput_ExcelInput.h"

#include "foundation/CCommonTool.h"
#include "foundation/InvoiceKindCodes.h"
#include "invoicecapture/ExcelImportLayout.h"
#include "invoicecapture/InvoiceTextPatterns.h"
#include "platform/CellAsWritten.h"
#include "platform/Clock.h"
#include "platform/FilePicker.h"
#include "platform/MessageBox.h"
#include "platform/SpreadsheetReadFailure.h"
#include "platform/SpreadsheetReader.h"
#include "platform/SpreadsheetShownValue.h"
#include "platform/SpreadsheetTitleRow.h"
#include "shell/AccountDialogKit.h"
#include "shell/RunWithoutFreezing.h"
#include "uikit/CGdipButton.h"
#include "uikit/StoppableBusyRun.h"
#include "webservice/CWebServiceClient.h"

#include <QFileInfo>
#include <QHBoxLayout>

#include <algorithm>
#include <iterator>
#include <optional>

namespace {

enum ImportColumn { kCode, kNumber, kDate, kAmount, kCheckCode, kImportColumns };

bool NeedsCheckCode(int invoiceType)
{
    return invoiceType == invoicekind::kVatOrdinary || invoiceType == invoicekind::kVatElectronicOrdinary ||
           invoiceType == invoicekind::kVatElectronicToll;
}

// The special VAT invoices (增值税专用发票, and the freight one) are verified by their amount.
bool NeedsAmount(int invoiceType)
{
    return invoiceType == 1 || invoiceType == 2;
}

// The reason a row fails for a number cell of another kind than its column: a date in the
// amount's column, a plain number in the date's.
QString OtherKindReason(const platform::SpreadsheetCell& cell, bool date1904, const QString& heading, int row, int column)
{
    const QString shown = platform::ShownValueOf(cell, date1904, platform::DateTimeText::DayOnly).text;
    const QString place = QStringLiteral("%1（单元格%2）").arg(heading, platform::SpreadsheetCellName(row, column));
    if (column == kAmount)
        return place + QStringLiteral("是日期%1，不是金额，请只填写金额的数字").arg(shown);
    return place + QStringLiteral("是数字%1，不是日期，请填写日期（如2024-03-15）").arg(shown);
}

// A text amount as the number it spells, its thousands separators dropped; empty when it is no
// number.
QString AmountNumberText(const QString& text)
{
    if (!invoicetext::IsAmount(text))
        return QString();
    QString plain = text;
    return plain.remove(QLatin1Char(','));
}

}  // namespace

CDlgBillInput_ExcelInput::CDlgBillInput_ExcelInput(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CDlgBillInput_ExcelInput"));
    setWindowTitle(QStringLiteral("EXCEL录入"));
    m_btnDownloadTemplate = AccountDialogKit::MakePictureButton(this, QStringLiteral("下载模板"), 504);
    m_btnImportTemplate = AccountDialogKit::MakePictureButton(this, QStringLiteral("导入模板"), 505);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(40, 30, 40, 30);
    layout->setSpacing(40);
    layout->addWidget(m_btnDownloadTemplate);
    layout->addWidget(m_btnImportTemplate);
    connect(m_btnDownloadTemplate, &CGdipButton::clicked, this, &CDlgBillInput_ExcelInput::OnBnClickedDownloadTemplate);
    connect(m_btnImportTemplate, &CGdipButton::clicked, this, &CDlgBillInput_ExcelInput::OnBnClickedImportTemplate);
}

void CDlgBillInput_ExcelInput::OnBnClickedDownloadTemplate()
{
    const QString path = theCommonTool.SelectExcelFile(QStringLiteral("发票录入模板"), QStringLiteral("xlsx"));
    if (path.isEmpty())
        return;
    setEnabled(false);
    const int result = RunWithoutFreezing<int>([path] { return theWebClient.DownloadInvoiceTemplate(path); });
    setEnabled(true);
    if (result != 0) {
        platform::ShowMessage(theCommonTool.GetErrorMessage(-10013), platform::MsgIconError);
        return;
    }
    // Rows left from an import that stopped half-way must not reach the page now.
    m_vecAcceptedRows.clear();
    m_vecFailedRows.clear();
    accept();
}

void CDlgBillInput_ExcelInput::OnBnClickedImportTemplate()
{
    m_vecAcceptedRows.clear();
    m_vecFailedRows.clear();
    platform::OpenFileRequest request;
    request.filter = QStringLiteral("Excel Files (*.xlsx);;Excel Files (*.xls)");
    request.multiple = true;
    const QStringList paths = platform::CurrentFilePicker().openFiles(request);
    if (paths.isEmpty())
        return;
    for (const QString& path : paths) {
        // A busy box with its 取消 stands in front of the dialog while the workbook is read; a
        // 取消 (or the main window's close) ends the read at once, its reader process killed, and
        // nothing of this import is kept.
        StoppableBusyOutcome<WorkbookRows> read = RunStoppableBusy<WorkbookRows>(
            this, QStringLiteral("正在读取Excel文件:"), QFileInfo(path).fileName(),
            [path](std::stop_token stop) { return ReadWorkbookRows(path, std::move(stop)); });
        if (read.stopped) {
            m_vecAcceptedRows.clear();
            m_vecFailedRows.clear();
            return;
        }
        WorkbookRows rows = read.result ? std::move(*read.result) : WorkbookRows{false, read.failure, {}, {}};
        if (StoreRows(rows) != 0) {
            // What is wrong with the file comes under the message: trying again mends nothing
            // for a workbook of a kind the program does not read.
            QString message = QStringLiteral("打开excel文件失败！请重试！");
            if (!rows.failure.isEmpty())
                message += QLatin1Char('\n') + rows.failure;
            platform::ShowMessage(message, platform::MsgIconError);
            return;
        }
    }
    accept();
}

int CDlgBillInput_ExcelInput::ReadExcelFile(const QString& path)
{
    WorkbookRows rows = ReadWorkbookRows(path);
    return StoreRows(rows);
}

int CDlgBillInput_ExcelInput::StoreRows(WorkbookRows& rows)
{
    if (!rows.opened)
        return -1;
    const auto takeInto = [](std::vector<InvoiceRowInfo>& kept, std::vector<InvoiceRowInfo>& read) {
        if (kept.empty())
            kept = std::move(read);
        else
            kept.insert(kept.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
        read.clear();
    };
    takeInto(m_vecAcceptedRows, rows.accepted);
    takeInto(m_vecFailedRows, rows.failed);
    return 0;
}

CDlgBillInput_ExcelInput::WorkbookRows CDlgBillInput_ExcelInput::ReadWorkbookRows(const QString& path, std::stop_token stop)
{
    WorkbookRows rows;
    platform::SpreadsheetReader reader;
    if (!reader.load(path, platform::SpreadsheetFormatForPath(path), stop)) {
        rows.failure = reader.failureText();
        return rows;
    }
    const platform::SpreadsheetSheet& sheet = reader.sheet();
    if (sheet.isEmpty()) {
        rows.failure = platform::EmptySheetText(path, sheet.name);
        return rows;
    }
    rows.opened = true;
    // Data rows start under the headings wherever they stand; a workbook without them is read
    // as the template lays it out.
    const int headingRow = platform::FindTitleRow(sheet, ExcelImportLayout::ImportHeadings());
    const int firstDataRow = headingRow >= 0 ? headingRow + 1 : sheet.firstRow() + ExcelImportLayout::kRowsBeforeData;
    const int currentYear = platform::Now().date().year();
    // Room for every row at once, as most rows are taken: a list grown row by row holds its old
    // and new room together, and copies every row it holds, as a big workbook's last rows arrive.
    rows.accepted.reserve(std::size_t(sheet.mostRowsFrom(firstDataRow)));
    // How a row's reasons name each column.
    QString headings[kImportColumns];
    for (int column = 0; column < kImportColumns; ++column)
        headings[column] = QLatin1Char('[') + ExcelImportLayout::ImportHeadings().value(column) + QLatin1Char(']');
    for (int sheetRow = firstDataRow; sheetRow <= sheet.lastRow(); ++sheetRow) {
        // The rows of a big sheet take a while too: a stop is heard between them.
        if (stop.stop_requested())
            return WorkbookRows{};
        // Only columns inside the used area are read, and of those only A to E, each as its cell
        // shows (a date and time as its day: an invoice is dated by the day). A row without a
        // value of its own there, and without a cell that cannot be taken, is no invoice and is
        // passed over; a cell that cannot be taken (a formula without its result, an error, a
        // Boolean, a number past exact digits or in a format that cannot be shown exactly) fails
        // its row, naming the cell.
        QString cells[kImportColumns];
        // The number and formula cells taken as text, which a refused row gives back as numbers
        // and formulas.
        std::optional<platform::SpreadsheetCell> takenCells[kImportColumns];
        platform::CellsAsWritten writtenCells;
        QString writtenNotes;
        QString problem;
        bool blank = true;
        for (int column = std::max(0, sheet.firstColumn()); column <= std::min(sheet.lastColumn(), kImportColumns - 1); ++column) {
            const platform::SpreadsheetCell& cell = sheet.fieldCell(sheetRow, column);
            // An amount goes to the service as the number the cell holds in cents, whatever
            // currency sign, separators or accounting dash its format shows: a formula's result
            // rounded as shown at two decimals, a number typed with more than two refused.
            platform::ShownCellValue shown = column == kAmount && cell.kind == platform::CellKind::Number
                ? platform::CentsValueOf(cell)
                : platform::ShownValueOf(cell, sheet.date1904, platform::DateTimeText::DayOnly);
            const bool moreThanCents = shown.problem == platform::ShownValueProblem::MoreThanCents;
            // A cell of another kind than its column (a date where the amount goes, a plain
            // number where the date goes) is not what the column asks for: sent, it would be a
            // value the user never wrote (a date as its serial 46300).
            const bool otherKind = cell.kind == platform::CellKind::Number
                                   && ((column == kAmount && cell.isDate)
                                       || (column == kDate && !cell.isDate && !invoicetext::IsBillingDate(shown.text)));
            const bool taken = shown.problem == platform::ShownValueProblem::None && !otherKind;
            blank = blank && (cell.merged || shown.text.isEmpty()) && taken;
            const QString& heading = headings[column];
            const bool firstProblem = !taken && problem.isEmpty();
            if (firstProblem)
                problem = otherKind ? OtherKindReason(cell, sheet.date1904, heading, sheetRow, column)
                                    : platform::ShownValueProblemReason(shown, heading, sheetRow, column);
            if (taken && column == kAmount && !shown.text.isEmpty()) {
                QString number = AmountNumberText(shown.text);
                if (number.isEmpty() && problem.isEmpty())
                    problem = QStringLiteral("%1（单元格%2）“%3”不是数字，请只填写金额的数字")
                                  .arg(heading, platform::SpreadsheetCellName(sheetRow, column), shown.text);
                // A text amount is typed: more than two decimals are refused as in a number cell,
                // and the text goes back as it stands.
                if (!number.isEmpty() && platform::HasMoreThanCents(number)) {
                    if (problem.isEmpty())
                        problem = platform::ShownValueProblemReason({number, platform::ShownValueProblem::MoreThanCents}, heading,
                                                                    sheetRow, column);
                } else if (!number.isEmpty()) {
                    shown.text = std::move(number);
                }
            }
            // A cell that cannot be taken goes back to the failed-rows workbook as written; an
            // amount of more than cents as the number typed, in its format, so that it is
            // refused again.
            if (taken) {
                cells[column] = std::move(shown.text);
                if (cell.kind == platform::CellKind::Number || cell.isFormula)
                    takenCells[column] = cell;
            } else if (moreThanCents || otherKind) {
                if (otherKind)
                    shown = platform::ShownValueOf(cell, sheet.date1904, platform::DateTimeText::DayOnly);
                cells[column] = std::move(shown.text);
                writtenCells.emplace(column, platform::NumberAsWritten(cell));
            } else {
                QString note;
                platform::CellAsWritten written = platform::CellAsWrittenOf(cell, sheet.date1904, sheetRow, kImportColumns, &note);
                cells[column] = written.kind == platform::CellAsWritten::Kind::Text ? written.text
                                                                                    : platform::WrittenValueOf(cell, sheet.date1904);
                // A formula that went back as text is the row's problem itself, said in one reason.
                if (firstProblem && written.formulaAsText && shown.problem == platform::ShownValueProblem::Uncomputed)
                    problem = platform::UncomputedFormulaAsTextReason(heading, sheetRow, column);
                else
                    writtenNotes += note;
                if (written.kind != platform::CellAsWritten::Kind::Text)
                    writtenCells.emplace(column, std::move(written));
            }
        }
        if (blank)
            continue;
        InvoiceRowInfo row;
        row.invoiceCode = cells[kCode];
        row.invoiceNumber = cells[kNumber];
        row.billingDate = cells[kDate];
        row.totalAmount = cells[kAmount];
        row.checkCode = cells[kCheckCode];
        row.errorInfo = problem.isEmpty() ? CheckRow(row, currentYear) : problem + writtenNotes;
        // The service may refuse a row this check takes: every row keeps its numbers and formulas
        // as written.
        for (int column = 0; column < kImportColumns; ++column) {
            if (!takenCells[column])
                continue;
            if (std::optional<platform::CellAsWritten> taken = platform::TakenCellAsWritten(*takenCells[column], sheetRow, kImportColumns))
                writtenCells.emplace(column, std::move(*taken));
        }
        row.writtenCells = std::move(writtenCells);
        row.sheetRow = sheetRow;
        (row.errorInfo.isEmpty() ? rows.accepted : rows.failed).push_back(std::move(row));
    }
    return rows;
}

QString CDlgBillInput_ExcelInput::CheckRow(const InvoiceRowInfo& row, int currentYear)
{
    if (row.invoiceCode.isEmpty() || row.invoiceNumber.isEmpty() || row.billingDate.isEmpty())
        return QStringLiteral("发票代码、发票号码、开票日期 为必填项");
    if (!invoicetext::IsInvoiceCode(row.invoiceCode))
        return QStringLiteral("[发票代码] 格式不正确！");
    if (!invoicetext::IsInvoiceNumber(row.invoiceNumber))
        return QStringLiteral("[发票号码] 格式不正确！");
    if (!invoicetext::IsBillingDate(row.billingDate))
        return QStringLiteral("[开票日期] 格式不正确！");
    if (!invoicetext::IsExistingBillingDay(row.billingDate))
        return QStringLiteral("[开票日期] %1不是存在的日期！").arg(row.billingDate);
    const int invoiceType = GetInvoiceTypeByCode(row.invoiceCode, currentYear);
    if (NeedsCheckCode(invoiceType) && !invoicetext::IsDigits(row.checkCode, 6, 6))
        return QStringLiteral("[校验码] 应由6位数字组成！");
    if (NeedsAmount(invoiceType) && row.totalAmount.isEmpty())
        return QStringLiteral("[金额] 增值税专用发票必须填写金额（不含税）");
    return QString();
}

// The invoice type by the code's shape, the first matching line winning:
//   length not 10 or 12, or not all digits                          -1
//   year digits (4-5 of 10, 5-6 of 12) "00" or after this year      -1
//   10 digits, digit 7: 1 or 5 → 1, 6 or 3 → 4, 7 or 2 → 2
//   12 digits starting with 0, ending in 11 → 10, 04/05 → 4, 06/07 → 11, 12 → 14, 17 → 15
//   12 digits not starting with 0, digit 7 is 2 → 3
//   anything else                                                   -1
int CDlgBillInput_ExcelInput::GetInvoiceTypeByCode(const QString& code)
{
    return GetInvoiceTypeByCode(code, platform::Now().date().year());
}

int CDlgBillInput_ExcelInput::GetInvoiceTypeByCode(const QString& code, int currentYear)
{
    const bool tenDigits = code.size() == 10;
    if ((!tenDigits && code.size() != 12) || !invoicetext::IsDigits(code, 0, code.size()))
        return -1;
    const int yearDigits = code.mid(tenDigits ? 4 : 5, 2).toInt();
    if (yearDigits == 0 || yearDigits > currentYear % 100)
        return -1;
    const QChar seventh = code.at(7);
    if (tenDigits) {
        if (seventh == u'1' || seventh == u'5')
            return invoicekind::kVatSpecial;
        if (seventh == u'6' || seventh == u'3')
            return invoicekind::kVatOrdinary;
        if (seventh == u'7' || seventh == u'2')
            return invoicekind::kFreightVatSpecial;
        return -1;
    }
    if (code.at(0) == u'0') {
        const QString ending = code.right(2);
        if (ending == u"11")
            return invoicekind::kVatElectronicOrdinary;
        if (ending == u"04" || ending == u"05")
            return invoicekind::kVatOrdinary;
        if (ending == u"06" || ending == u"07")
            return invoicekind::kVatRoll;
        if (ending == u"12")
            return invoicekind::kVatElectronicToll;
        if (ending == u"17")
            return invoicekind::kUsedCarSales;
        return -1;
    }
    return seventh == u'2' ? invoicekind::kMotorVehicleSales : -1;
}
