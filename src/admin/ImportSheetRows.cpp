#include "admin/ImportSheetRows.h"

#include "admin/ImportWorkbookLayout.h"
#include "platform/SpreadsheetReadFailure.h"
#include "platform/SpreadsheetReader.h"
#include "platform/SpreadsheetShownValue.h"
#include "platform/SpreadsheetTitleRow.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
// Texts without their carriage returns and line feeds. Cells of one shared text hold the same
// characters, so its clean text is made once and shared by them all, where cleaning each cell
// would give every one a copy of its own. A text is known by where its characters lie, which is
// sound only for texts the sheet keeps alive while the rows are built: its cells' own texts.
class LineBreakFreeTexts {
public:
    QString of(const QString& text, const platform::SpreadsheetCell& cell)
    {
        const bool kept = text.constData() == cell.text.constData();
        const std::pair<const QChar*, qsizetype> key(text.constData(), text.size());
        if (kept) {
            if (const auto found = m_clean.constFind(key); found != m_clean.cend())
                return found.value();
        }
        if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
            return text;
        QString clean = text;
        clean.remove(QLatin1Char('\r'));
        clean.remove(QLatin1Char('\n'));
        if (kept)
            m_clean.insert(key, clean);
        return clean;
    }

private:
    QHash<std::pair<const QChar*, qsizetype>, QString> m_clean;
};
}  // namespace

QString ImportSheetRow::formattedDigitsReason(int column, const QString& columnName) const
{
    if (!formattedNumber(column))
        return QString();
    const QString shown = texts.value(column);
    // The advice names what the format adds to the digits, and asks for the whole number where
    // the format shows other digits than the cell holds (scaled to "万", rounded).
    QStringList added;
    const auto add = [&added](const QString& what) {
        if (!added.contains(what))
            added << what;
    };
    QString shownDigits;
    for (const QChar c : shown) {
        if (c.isDigit())
            shownDigits += c;
        else if (QStringLiteral("¥￥$€£").contains(c))
            add(QStringLiteral("货币符号"));
        else if (QStringLiteral(",，'- \u00A0").contains(c))
            add(QStringLiteral("分隔符"));
        else if (c == u'.')
            add(QStringLiteral("小数点"));
        else if (c == u'%')
            add(QStringLiteral("百分号"));
        else if (c.isLetter())
            add(QStringLiteral("单位"));
        else
            add(QStringLiteral("其他符号"));
    }
    const auto held = written.find(column);
    const double number = held != written.end() ? held->second.number : 0;
    const bool sameDigits = held != written.end() && number == std::floor(number)
                            && shownDigits == QString::number(std::fabs(number), 'f', 0);
    QString without = added.size() > 1 ? added.mid(0, added.size() - 1).join(u'、') + QStringLiteral("和") + added.back()
                                       : added.value(0);
    const QString advice = sameDigits ? QStringLiteral("不带%1填写后重新导入").arg(without)
                                      : QStringLiteral("按完整的号码不带%1填写后重新导入").arg(without);
    return QStringLiteral("%1（单元格%2）是显示为“%3”的数字：%1只能填写数字，请将单元格设为文本格式，%4")
        .arg(columnName, platform::SpreadsheetCellName(sheetRow, column), shown, advice);
}

QString ImportSheetRow::dateReason(int column, const QString& columnName) const
{
    if (!date(column))
        return QString();
    return QStringLiteral("%1（单元格%2）是日期%3，不是号码：请将单元格设为文本格式，填写%1后重新导入")
        .arg(columnName, platform::SpreadsheetCellName(sheetRow, column), texts.value(column));
}

QString ImportSheetRow::dateReason(std::initializer_list<int> columns, const QStringList& titles) const
{
    if (dates == 0)
        return QString();
    for (const int column : columns) {
        QString title = titles.value(column);
        title.remove(QLatin1Char('*'));
        if (QString reason = dateReason(column, title); !reason.isEmpty())
            return reason;
    }
    return QString();
}

namespace {
// Between the serial numbers of a date in a workbook counting from 1904 and in one counting from 1900.
constexpr double kDays1900To1904 = 1462;
}  // namespace

std::optional<std::vector<ImportSheetRow>> ReadImportSheet(const QString& path, const QStringList& titles, QString* error,
                                                           std::stop_token stop)
{
    platform::SpreadsheetReader reader;
    if (!reader.load(path, platform::SpreadsheetFormatForPath(path), stop)) {
        if (error)
            *error = reader.failureText();
        return std::nullopt;
    }
    const platform::SpreadsheetSheet& sheet = reader.sheet();
    std::vector<ImportSheetRow> rows;
    if (sheet.isEmpty()) {
        if (error)
            *error = platform::EmptySheetText(path, sheet.name);
        return std::nullopt;
    }
    const int columns = int(titles.size());
    const int titleRow = platform::FindTitleRow(sheet, titles);
    const int firstRow = titleRow >= 0 ? titleRow + 1 : ImportWorkbookLayout::kFirstDataRow;
    const int firstColumn = std::max(0, sheet.firstColumn());
    const int lastColumn = std::min(sheet.lastColumn(), columns - 1);
    // Room for every row at once: a list grown row by row holds its old and new room together,
    // over half again the rows' own memory, as a big workbook's last rows arrive.
    rows.reserve(std::size_t(sheet.mostRowsFrom(firstRow)));
    LineBreakFreeTexts lineBreakFree;
    for (int row = firstRow; row <= sheet.lastRow(); ++row) {
        // The rows of a big sheet take a while too: a stop is heard between them.
        if (stop.stop_requested())
            return std::nullopt;
        ImportSheetRow read;
        read.texts.resize(columns);
        read.sheetRow = row;
        bool blank = true;
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const platform::SpreadsheetCell& cell = sheet.fieldCell(row, column);
            platform::ShownCellValue shown = platform::ShownValueOf(cell, sheet.date1904);
            const bool taken = shown.problem == platform::ShownValueProblem::None;
            if (taken) {
                read.texts[column] = lineBreakFree.of(shown.text, cell);
            } else {
                // A cell that cannot be taken goes back to the failed-rows workbook as written.
                QString note;
                platform::CellAsWritten written = platform::CellAsWrittenOf(cell, sheet.date1904, row, columns, &note);
                read.texts[column] = written.kind == platform::CellAsWritten::Kind::Text
                                         ? written.text
                                         : platform::WrittenValueOf(cell, sheet.date1904);
                // A formula that went back as text is the row's problem itself, said in one reason.
                const bool problemAsText = read.problemColumn < 0 && written.formulaAsText
                                           && shown.problem == platform::ShownValueProblem::Uncomputed;
                read.problemAsText = read.problemAsText || problemAsText;
                if (written.kind != platform::CellAsWritten::Kind::Text)
                    read.written.emplace(column, std::move(written));
                if (!problemAsText && !note.isEmpty())
                    read.refused().writtenNotes += note;
            }
            const bool formatted = cell.kind == platform::CellKind::Number && !cell.isDate && taken
                                   && std::any_of(shown.text.cbegin(), shown.text.cend(), [](QChar c) { return !c.isDigit(); })
                                   && shown.text != platform::NumberValueOf(cell).text;
            if (formatted && column < 32)
                read.formattedNumbers |= 1u << column;
            if (taken && cell.kind == platform::CellKind::Number && cell.isDate && column < 32)
                read.dates |= 1u << column;
            // A number goes back as the number in its format: its shown text would lose what the
            // user saw ("13701.00万" its digits), and one so shown is refused again for the same
            // reason. A formula goes back as the formula.
            // A date goes back as that date in its format, as the sheet held it.
            if (taken) {
                std::optional<platform::CellAsWritten> back = platform::TakenCellAsWritten(cell, row, columns);
                if (!back && cell.kind == platform::CellKind::Number && cell.isDate) {
                    back = platform::NumberAsWritten(cell);
                    // The workbook given back counts its dates from 1900.
                    if (sheet.date1904)
                        back->number += kDays1900To1904;
                }
                if (back)
                    read.written.emplace(column, std::move(*back));
            }
            blank = blank && (cell.merged || read.texts[column].isEmpty()) && taken;
            if (!taken && read.problemColumn < 0) {
                read.problemColumn = column;
                read.refused().problem = std::move(shown);
            }
        }
        if (!blank)
            rows.push_back(std::move(read));
    }
    return rows;
}
