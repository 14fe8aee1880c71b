/*
 * Reads one worksheet of an .xlsx package into a SpreadsheetSheet. The package's relationships
 * lead to the workbook, and the workbook's own relationships to the worksheet, shared strings and
 * styles. Shared strings and styles are loaded into members before the worksheet, since cells
 * refer to both by index. The worksheet is handled token by token: flags tell which element of a
 * cell is open, and the closing tag turns the collected text into a typed cell. Shared strings,
 * cell texts and formulas draw on one text budget. Helpers return false with an error text, and
 * readFirstSheet turns that into a failure kind.
 */
#include "platform/XlsxSheetReader.h"

#include "platform/ExcelSerialDate.h"
#include "platform/PlainXmlReader.h"
#include "platform/SpreadsheetFormula.h"
#include "platform/SpreadsheetNumberFormat.h"
#include "platform/XlsxTextEscape.h"
#include "platform/ZipArchive.h"

#include <QDir>
#include <QHash>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace platform {
namespace {
using namespace Qt::StringLiterals;

// The readers below take QXmlStreamReader and PlainXmlReader alike.
template <class Reader>
bool IsStart(const Reader& xml, QLatin1StringView localName)
{
    return xml.isStartElement() && xml.name() == localName;
}

template <class Reader>
bool IsEnd(const Reader& xml, QLatin1StringView localName)
{
    return xml.isEndElement() && xml.name() == localName;
}

// An attribute by its local name, whatever prefix it carries (r:id is "id").
template <class Attributes>
QStringView AttributeIn(const Attributes& attributes, QLatin1StringView localName)
{
    for (const auto& attribute : attributes) {
        if (attribute.name() == localName)
            return attribute.value();
    }
    // An absent attribute gives an empty view, so callers that test isEmpty() or compare with a
    // word treat a missing attribute and an empty one alike.
    return {};
}

template <class Reader>
QStringView Attribute(const Reader& xml, QLatin1StringView localName)
{
    // attributes() hands out a shared copy; the views stay valid until the next token.
    return AttributeIn(xml.attributes(), localName);
}

// A relationship target is relative to the folder of the part that names it, or absolute
// from the package root.
QString ResolveTarget(const QString& sourceFolder, QStringView target)
{
    // Member names in the archive carry no leading slash, so "/xl/workbook.xml" is looked up as
    // "xl/workbook.xml".
    if (target.startsWith(u'/'))
        return QDir::cleanPath(target.mid(1).toString());
    // cleanPath folds the dots away: "../docProps/app.xml" named from folder "xl" becomes
    // "docProps/app.xml". An empty folder is the package root and must add no slash, or the result
    // would not match a member name.
    return QDir::cleanPath(sourceFolder.isEmpty() ? target.toString() : sourceFolder + u'/' + target.toString());
}

// "xl/workbook.xml" gives "xl"; a part without a slash lies in the root and gives an empty string,
// which the callers have to handle without adding a slash.
QString FolderOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash);
}

// The relationships of a part sit in a "_rels" folder beside it: "xl/workbook.xml" gives
// "xl/_rels/workbook.xml.rels", and a root part "workbook.xml" gives "_rels/workbook.xml.rels".
QString RelationshipsOf(const QString& part)
{
    const QString folder = FolderOf(part);
    const QString file = part.mid(folder.isEmpty() ? 0 : folder.size() + 1);
    return (folder.isEmpty() ? QString() : folder + u'/') + "_rels/"_L1 + file + ".rels"_L1;
}

struct Relationship {
    QString id;
    QString type;
    QString target;
};

// Appends to the list without clearing it. The attribute views die with the next token, so each is
// copied into a QString. For "_rels/.rels" the folder taken twice is empty, and its targets
// resolve from the package root.
bool ReadRelationships(ZipArchive& zip, const QString& member, std::vector<Relationship>& relationships, QString& error)
{
    const QString folder = FolderOf(FolderOf(member));  // "xl/_rels/x.rels" speaks for "xl"
    return zip.streamXml(member, [&](QXmlStreamReader& xml) {
        // An external target is an address outside the archive, which ResolveTarget would wrongly
        // turn into a member path. A missing TargetMode compares unequal and so counts as
        // internal.
        if (IsStart(xml, "Relationship"_L1) && Attribute(xml, "TargetMode"_L1) != u"External")
            relationships.push_back({Attribute(xml, "Id"_L1).toString(), Attribute(xml, "Type"_L1).toString(),
                                     ResolveTarget(folder, Attribute(xml, "Target"_L1))});
        return true;
    }, error);
}

// "_x000D_" and friends stand for characters XML cannot hold; "_x005F_" protects a literal "_x".
// Only the strict form is an escape, as the writer sees it: "_x 041_" or "_x+041_" is plain text.
QString DecodeEscapes(QString text)
{
    // Text without "_x" is by far the simplest case and goes back as it came, with no second
    // string built.
    qsizetype at = text.indexOf("_x"_L1);
    if (at < 0)
        return text;
    QString decoded;
    decoded.reserve(text.size());
    qsizetype copied = 0;
    // Unescaped stretches are copied in one go, from "copied" up to the next escape. For
    // "a_x000D_b" the escape is at 1: "a" is appended, then the character 0x0D, both positions
    // move to 8, and "b" follows after the loop.
    for (; at >= 0; at = text.indexOf("_x"_L1, at)) {
        if (StartsXlsxEscape(text, at)) {
            decoded += QStringView(text).mid(copied, at - copied);
            decoded += QChar(XlsxEscapeCode(text, at));
            // An escape is seven characters long. The search goes on behind it in the source text,
            // so a decoded underscore is not read again: "_x005F_x000D_" yields the literal
            // "_x000D_".
            at += 7;
            copied = at;
        } else {
            at += 2;
        }
    }
    decoded += QStringView(text).mid(copied);
    return decoded;
}

// Gives nothing for empty, negative, non-numeric or overflowing text, so callers choose between a
// default (value_or) and an error.
std::optional<int> ParseNonNegative(QStringView text)
{
    // Indexes and row numbers are mostly plain digits: read those directly.
    if (text.size() > 0 && text.size() <= 9) {
        // Nine digits make at most 999999999, which fits an int, so this loop needs no overflow
        // check.
        int value = 0;
        bool digits = true;
        for (const QChar c : text) {
            if (c < u'0' || c > u'9') {
                digits = false;
                break;
            }
            value = value * 10 + (c.unicode() - u'0');
        }
        if (digits)
            return value;
    }
    // Text that is longer than nine characters or holds something other than digits comes here;
    // toInt reports overflow and bad characters through ok.
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value >= 0 ? std::optional<int>(value) : std::nullopt;
}

// "AB12" → row 11, column 27 (from 0); nothing when malformed or out of the sheet's bounds.
bool ParseCellReference(QStringView reference, int& row, int& column)
{
    // Letters are digits of base 26 that run from 1 to 26: "AB" gives 1, then 1 * 26 + 2 = 28, and
    // the final decrement makes it 27. Stopping after four letters keeps the sum small; a fifth
    // letter is left to the number parse, which refuses it.
    qsizetype i = 0;
    int letters = 0;
    column = 0;
    for (; i < reference.size() && reference.at(i).isLetter() && letters < 4; ++i, ++letters) {
        const char16_t c = reference.at(i).toUpper().unicode();
        if (c < u'A' || c > u'Z')
            return false;
        column = column * 26 + (c - u'A' + 1);
    }
    // Bounds are checked while row and column still count from 1, hence ">" and not ">=". On
    // failure column may already be overwritten, while row is set only on success.
    const auto number = ParseNonNegative(reference.mid(i));
    if (letters == 0 || !number || *number < 1 || *number > SpreadsheetSheet::kMaxRows || column > SpreadsheetSheet::kMaxColumns)
        return false;
    row = *number - 1;
    column -= 1;
    return true;
}

// from_chars ignores the locale, so the decimal separator is a point on every system. The whole
// text must be consumed: "12abc" fails at the end check, "1e400" with an error code, and "inf" or
// "nan" at isfinite. Empty text gives nothing too.
std::optional<double> ParseNumber(QStringView text)
{
    text = text.trimmed();
    char latin[64];
    // Usual numbers are narrowed into the stack buffer without an allocation. Text of 64
    // characters or more would not fit it and takes the slower way through a QByteArray.
    if (text.size() >= qsizetype(sizeof latin)) {
        const QByteArray longText = text.toLatin1();
        double value = 0;
        const auto [end, ec] = std::from_chars(longText.constData(), longText.constData() + longText.size(), value);
        if (ec != std::errc() || end != longText.constData() + longText.size() || !std::isfinite(value))
            return std::nullopt;
        return value;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c > 0x7F)
            return std::nullopt;
        latin[i] = char(c);
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(latin, latin + text.size(), value);
    if (ec != std::errc() || end != latin + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The "t" attribute of a cell; absent or unknown means a number.
enum class CellType { Number, SharedString, InlineString, FormulaString, Boolean, Error, IsoDate };

CellType CellTypeOf(QStringView type)
{
    if (type == u"s")
        return CellType::SharedString;
    if (type == u"inlineStr")
        return CellType::InlineString;
    if (type == u"str")
        return CellType::FormulaString;
    if (type == u"b")
        return CellType::Boolean;
    if (type == u"e")
        return CellType::Error;
    if (type == u"d")
        return CellType::IsoDate;
    return CellType::Number;
}

// Text collected from <t> elements, leaving out phonetic runs (<rPh>).
class RunText {
public:
    // A <t> inside <rPh> sets m_inText like any other, so it is the depth that keeps its
    // characters out. Characters are appended, since one text may arrive in several tokens and one
    // item may hold several runs.
    template <class Reader>
    void onToken(const Reader& xml)
    {
        if (xml.isStartElement()) {
            if (xml.name() == "rPh"_L1)
                ++m_phoneticDepth;
            else if (xml.name() == "t"_L1)
                m_inText = true;
        } else if (xml.isEndElement()) {
            if (xml.name() == "rPh"_L1)
                --m_phoneticDepth;
            else if (xml.name() == "t"_L1)
                m_inText = false;
        } else if (xml.isCharacters() && m_inText && m_phoneticDepth == 0) {
            m_text += xml.text();
        }
    }
    // Hands over the text and leaves the object ready for the next item, which is why callers also
    // use it just to reset. Escapes are decoded here, on the joined text, and not token by token,
    // where one could be cut in two.
    QString take()
    {
        m_inText = false;
        m_phoneticDepth = 0;
        return DecodeEscapes(std::exchange(m_text, QString()));
    }

private:
    QString m_text;
    bool m_inText = false;
    int m_phoneticDepth = 0;
};
}  // namespace

bool XlsxSheetReader::readFirstSheet(const QString& path, SpreadsheetSheet& sheet, QString& error)
{
    m_failure = SpreadsheetReadFailure::None;
    m_overCellCap = false;
    ZipArchive zip(m_limits.maxUncompressedBytes, m_stop);
    if (!zip.open(path, error)) {
        m_failure = SpreadsheetReadFailure::Damaged;
        return false;
    }
    // The budget depends on the size of the file on disk and has to be set before readParts, whose
    // steps all charge the same object.
    m_text = SpreadsheetTextBudget(m_limits.textBytesFor(QFileInfo(path).size()));
    if (readParts(zip, sheet, error))
        return true;
    // Asked first, because a stop makes the read fail like other causes do and would otherwise be
    // reported as damage.
    if (m_stop.stop_requested()) {
        m_failure = SpreadsheetReadFailure::Stopped;
        return false;
    }
    // A package that says its parts unpack past what is read is too large, whichever part then
    // stopped the read: it is no damage of the file.
    const bool tooLarge = m_overCellCap || zip.overBudget() || m_text.overspent()
                          || zip.statedInflatedBytes() > m_limits.maxUncompressedBytes;
    // The order matters: a single overlong token is reported as CellTooLarge even when the package
    // is over its size limits as well. Damaged is what remains when no limit explains the failure.
    m_failure = zip.tokenTooLong() ? SpreadsheetReadFailure::CellTooLarge
                : tooLarge         ? SpreadsheetReadFailure::TooLarge
                                   : SpreadsheetReadFailure::Damaged;
    return false;
}

bool XlsxSheetReader::stopped(QString& error)
{
    if (!m_stop.stop_requested())
        return false;
    error = QStringLiteral("the .xlsx read was stopped");
    return true;
}

bool XlsxSheetReader::readParts(ZipArchive& zip, SpreadsheetSheet& sheet, QString& error)
{
    WorkbookParts parts;
    if (!findWorkbookParts(zip, parts, error))
        return false;
    // A part that is named by a relationship but absent from the archive is skipped without an
    // error; one that is present but cannot be read ends the whole read.
    if (!parts.sharedStrings.isEmpty() && zip.contains(parts.sharedStrings) && !readSharedStrings(zip, parts.sharedStrings, error))
        return false;
    if (!parts.styles.isEmpty() && zip.contains(parts.styles) && !readStyles(zip, parts.styles, error))
        return false;
    return readWorksheet(zip, parts.worksheet, parts, sheet, error);
}

bool XlsxSheetReader::findWorkbookParts(ZipArchive& zip, WorkbookParts& parts, QString& error)
{
    // The customary place of the workbook, kept when the package has no relationships or none of
    // them names an office document.
    QString workbook = u"xl/workbook.xml"_s;
    std::vector<Relationship> packageRelationships;
    if (zip.contains(u"_rels/.rels"_s)) {
        if (!ReadRelationships(zip, u"_rels/.rels"_s, packageRelationships, error))
            return false;
        for (const Relationship& relationship : packageRelationships) {
            // Only the end of the type is compared, since the transitional and the strict form of
            // the format use different prefixes for the same relationship.
            if (relationship.type.endsWith("/officeDocument"_L1)) {
                workbook = relationship.target;
                break;
            }
        }
    }
    // The sheet a spreadsheet program opens on: the active tab, unless it is hidden or no
    // worksheet (a chart sheet holds no cells); then the first visible worksheet.
    struct SheetEntry {
        QString id;
        QString name;
        bool visible = true;
        bool worksheet = false;
    };
    // Hidden sheets and chart sheets are kept in the list, because activeTab is an index over the
    // <sheet> elements in their order, whatever their kind.
    std::vector<SheetEntry> sheets;
    int activeTab = 0;
    const bool workbookRead = zip.streamXml(workbook, [&](QXmlStreamReader& xml) {
        if (IsStart(xml, "workbookPr"_L1)) {
            const QStringView date1904 = Attribute(xml, "date1904"_L1);
            parts.date1904 = date1904 == u"1" || date1904 == u"true";
        } else if (IsStart(xml, "calcPr"_L1)) {
            const QStringView fullCalculation = Attribute(xml, "fullCalcOnLoad"_L1);
            parts.calculateOnOpening = fullCalculation == u"1" || fullCalculation == u"true";
        } else if (IsStart(xml, "workbookView"_L1)) {
            // A missing or malformed activeTab means the first sheet. One past the end is caught
            // where the sheet is chosen.
            activeTab = ParseNonNegative(Attribute(xml, "activeTab"_L1)).value_or(0);
        } else if (IsStart(xml, "sheet"_L1) && sheets.size() < std::size_t(SpreadsheetSheet::kMaxColumns)) {
            const QStringView state = Attribute(xml, "state"_L1);
            // "id" matches r:id by its local name and not sheetId, which is another name. The
            // worksheet flag stays false until the workbook's relationships are known.
            sheets.push_back({Attribute(xml, "id"_L1).toString(), Attribute(xml, "name"_L1).toString(),
                              state != u"hidden" && state != u"veryHidden"});
        }
        return true;
    }, error);
    if (!workbookRead)
        return false;
    std::vector<Relationship> workbookRelationships;
    if (!ReadRelationships(zip, RelationshipsOf(workbook), workbookRelationships, error))
        return false;
    // A sheet whose part is of another kind (a chart sheet, a dialog sheet) holds no cells; one
    // whose part is missing is still the one to read, and its absence said below.
    for (SheetEntry& entry : sheets) {
        const auto relationship = std::find_if(workbookRelationships.begin(), workbookRelationships.end(),
                                               [&entry](const Relationship& r) { return r.id == entry.id; });
        // An entry without a relationship counts as a worksheet, so it can be chosen;
        // parts.worksheet then stays empty and the read ends with "the sheet to read is not found"
        // instead of quietly taking another sheet.
        entry.worksheet = relationship == workbookRelationships.end() || relationship->type.endsWith("/worksheet"_L1);
    }
    const SheetEntry* chosen = activeTab < int(sheets.size()) && sheets[std::size_t(activeTab)].visible
                                       && sheets[std::size_t(activeTab)].worksheet
                                   ? &sheets[std::size_t(activeTab)]
                                   : nullptr;
    // With a hidden sheet, a chart sheet and a visible worksheet, and activeTab 1, the chart is
    // refused above and this loop takes the third entry. The first match stays, as chosen is no
    // longer null afterwards.
    for (const SheetEntry& entry : sheets) {
        if (!chosen && entry.visible && entry.worksheet)
            chosen = &entry;
    }
    // Every worksheet hidden: the program would show the first when unhidden.
    for (const SheetEntry& entry : sheets) {
        if (!chosen && entry.worksheet)
            chosen = &entry;
    }
    if (!chosen) {
        error = u"workbook has no sheet"_s;
        return false;
    }
    const QString firstSheetId = chosen->id;
    const QString firstSheetName = chosen->name;
    // The worksheet is found by its id, since a workbook can have many of that type; shared
    // strings and styles are found by type alone.
    for (const Relationship& relationship : workbookRelationships) {
        if (relationship.id == firstSheetId)
            parts.worksheet = relationship.target;
        else if (relationship.type.endsWith("/sharedStrings"_L1))
            parts.sharedStrings = relationship.target;
        else if (relationship.type.endsWith("/styles"_L1))
            parts.styles = relationship.target;
    }
    if (parts.worksheet.isEmpty()) {
        error = u"the sheet to read is not found"_s;
        return false;
    }
    m_sheetName = firstSheetName;
    return true;
}

// The position in m_sharedStrings is the index that cells use. An <si> without text therefore
// still adds an empty string, or the strings after it would shift by one.
bool XlsxSheetReader::readSharedStrings(ZipArchive& zip, const QString& member, QString& error)
{
    RunText run;
    bool inItem = false;
    const qint64 textBefore = m_text.used();
    auto onToken = [&](auto& xml) {
        if (IsStart(xml, "si"_L1)) {
            if (stopped(error))
                return false;
            inItem = true;
            run.take();
        } else if (IsEnd(xml, "si"_L1)) {
            inItem = false;
            m_sharedStrings.push_back(run.take());
            if (!m_text.take(m_sharedStrings.back().size(), error))
                return false;
        } else if (inItem) {
            run.onToken(xml);
        }
        return true;
    };
    // Undoes a partial pass, so that the part can be read again from its first token: strings kept
    // from before would shift the indexes, and their characters would be charged twice. The token
    // handler is generic and is passed twice to serve both kinds of reader.
    auto reset = [&] {
        run.take();
        inItem = false;
        m_sharedStrings.clear();
        m_text.rewind(textBefore);
    };
    return zip.readXml(member, onToken, onToken, reset, error);
}

// Format codes and format ids are collected first and joined after the parse, so the result does
// not depend on which of them comes first in the part.
bool XlsxSheetReader::readStyles(ZipArchive& zip, const QString& member, QString& error)
{
    QHash<int, QString> customCodes;
    std::vector<int> formatIds;
    bool inCellFormats = false;
    const bool read = zip.streamXml(member, [&](QXmlStreamReader& xml) {
        if (IsStart(xml, "numFmt"_L1)) {
            if (const auto id = ParseNonNegative(Attribute(xml, "numFmtId"_L1)))
                customCodes.insert(*id, Attribute(xml, "formatCode"_L1).toString());
        } else if (IsStart(xml, "cellXfs"_L1)) {
            // A cell's "s" counts the <xf> elements inside <cellXfs>. Other lists, such as
            // <cellStyleXfs>, hold <xf> elements too and must not be counted. An <xf> without a
            // usable numFmtId still adds an entry, with id 0, to keep the count right.
            inCellFormats = true;
        } else if (IsEnd(xml, "cellXfs"_L1)) {
            inCellFormats = false;
        } else if (inCellFormats && IsStart(xml, "xf"_L1)) {
            formatIds.push_back(ParseNonNegative(Attribute(xml, "numFmtId"_L1)).value_or(0));
        }
        return true;
    }, error);
    if (!read)
        return false;
    m_cellStyles.clear();
    for (int id : formatIds) {
        NumberStyle style;
        // The stored id has 16 bits; a larger one becomes 0 instead of being cut to an unrelated
        // id. The lookup of the custom code below still uses the full id.
        style.formatId = id <= 0xFFFF ? std::uint16_t(id) : 0;
        // A code the workbook spells out wins over the built-in meaning of the same id. With
        // numFmtId 14 and no <numFmt> for it, the built-in table decides whether it is a date.
        if (const auto custom = customCodes.constFind(id); custom != customCodes.cend()) {
            style.formatCode = custom.value();
            style.isDate = IsDateFormatCode(style.formatCode);
        } else {
            style.isDate = IsBuiltInDateFormat(id);
        }
        m_cellStyles.push_back(style);
    }
    return true;
}

bool XlsxSheetReader::readWorksheet(ZipArchive& zip, const QString& member, const WorkbookParts& parts, SpreadsheetSheet& sheet, QString& error)
{
    const bool date1904 = parts.date1904;
    sheet.name = m_sheetName;
    sheet.date1904 = date1904;
    // Counts from 0; -1 means no <row> has been seen yet.
    int row = -1;
    int nextColumn = 0;
    bool inCell = false;
    bool inValue = false;
    bool inInline = false;
    bool inFormula = false;
    CellType cellType = CellType::Number;
    QString value;
    RunText inlineText;
    SpreadsheetCell cell;
    const qint64 textBefore = m_text.used();
    // A formula filled over several cells is kept once, in its first cell; the others share it by
    // its index and hold no text of their own: each is its first cell's formula moved to it.
    struct SharedFormula {
        std::optional<SpreadsheetFormula> formula;
        int row = 0;
        int column = 0;
    };
    QHash<qint64, SharedFormula> sharedFormulas;
    std::optional<qint64> sharedIndex;

    // Returns false so that a caller can set the error and end the parse in one return statement.
    auto malformed = [&](const QString& what) {
        error = u"%1: %2"_s.arg(member, what);
        return false;
    };
    auto finishCell = [&](auto& xml) -> bool {
        // A formula's stored result is what a spreadsheet program computed, whether or not the
        // workbook asks to be computed again when opened. Only the number 0 in such a workbook is
        // no result: writers without a calculation engine (XlsxWriter, libxlsxwriter) store it for
        // every formula and ask for the computing; a formula whose result truly is 0 there is
        // told as not computed, never taken as a made-up 0.
        if (cell.isFormula && parts.calculateOnOpening && cellType == CellType::Number && ParseNumber(value).value_or(0) == 0)
            value.resize(0);
        switch (cellType) {
        case CellType::SharedString: {
            const auto index = ParseNonNegative(value);
            // A bad index ends the whole read, unlike a bad number further down, which spoils just
            // its own cell.
            if (!index || *index >= m_sharedStrings.size())
                return malformed(u"shared string %1 missing at line %2"_s.arg(value).arg(xml.lineNumber()));
            cell.kind = CellKind::Text;
            cell.text = m_sharedStrings.at(*index);
            break;
        }
        case CellType::InlineString:
            cell.kind = CellKind::Text;
            cell.text = inlineText.take();
            break;
        case CellType::FormulaString:
            cell.kind = CellKind::Text;
            cell.text = DecodeEscapes(value);
            break;
        case CellType::Error:
            // An error cell with no value is uncomputed if it has a formula; without one it stays
            // an error with empty text.
            cell.kind = value.isEmpty() && cell.isFormula ? CellKind::Uncomputed : CellKind::Error;
            cell.text = cell.kind == CellKind::Error ? value : QString();
            break;
        case CellType::Boolean:
            // With neither a value nor a formula, the cell keeps the kind of a fresh
            // SpreadsheetCell. The Number case works the same way.
            if (value.isEmpty() && cell.isFormula) {
                cell.kind = CellKind::Uncomputed;
            } else if (!value.isEmpty()) {
                cell.kind = CellKind::Boolean;
                cell.number = value.trimmed() == u"1" || value.trimmed() == u"true" ? 1 : 0;
            }
            break;
        case CellType::IsoDate:
            // Text that does not parse as a date is kept as text, so the content is not lost.
            if (const auto serial = ExcelSerialFromText(value, date1904)) {
                cell.kind = CellKind::Number;
                cell.number = *serial;
                cell.isDate = true;
            } else if (!value.isEmpty()) {
                cell.kind = CellKind::Text;
                cell.text = value;
            }
            break;
        case CellType::Number:
            if (value.isEmpty() && cell.isFormula) {
                // A writer without a calculation engine left the result to the program that opens it.
                cell.kind = CellKind::Uncomputed;
            } else if (!value.isEmpty()) {
                const auto number = ParseNumber(value);
                if (!number) {
                    // A value no double holds (past the largest) or no number at all spoils its
                    // own cell, as a spreadsheet program shows it, not the rest of the sheet.
                    cell.kind = CellKind::Error;
                    cell.text = u"#NUM!"_s;
                    break;
                }
                cell.kind = CellKind::Number;
                cell.number = *number;
            }
            break;
        }
        // The flag was set from the cell's style at <c>, before its content was known. A text or
        // an error in a date-formatted cell must not carry it.
        if (cell.kind != CellKind::Number)
            cell.isDate = false;
        // Cells and merged areas share one cap, and the test comes before the cell is added. The
        // flag lets readFirstSheet report TooLarge.
        if (cell.kind != CellKind::Empty && sheet.cellCount() + sheet.mergeCount() >= m_limits.maxCells) {
            m_overCellCap = true;
            error = u"too many cells"_s;
            return false;
        }
        // A shared string is charged once when it is loaded and again for each cell that shows it,
        // so a long string repeated over many cells uses up the budget.
        if (!cell.text.isEmpty() && !m_text.take(cell.text.size(), error))
            return false;
        if (sharedIndex) {
            if (!cell.formula.isEmpty()) {
                // Parsed once here and reused for the cells that follow. If Parse gives nothing,
                // those cells remain formulas but get no formula text.
                if (sharedFormulas.size() < m_limits.maxCells)
                    sharedFormulas.insert(*sharedIndex, SharedFormula{SpreadsheetFormula::Parse(cell.formula), row, cell.column});
            } else if (const auto first = sharedFormulas.constFind(*sharedIndex); first != sharedFormulas.cend()) {
                // With the first cell at C2 (row 1, column 2) and this one at C5 (row 4, column
                // 2), the formula is moved by 3 rows and 0 columns.
                const std::optional<SpreadsheetFormula> moved =
                    first->formula ? first->formula->moved(row - first->row, cell.column - first->column) : std::nullopt;
                if (moved)
                    cell.formula = moved->text();
            }
        }
        // Charged after the move above, so that derived formula texts count as well as stored
        // ones.
        if (!cell.formula.isEmpty() && !m_text.take(cell.formula.size(), error))
            return false;
        // The cell is moved from here; the next <c> assigns a fresh one before it is used again.
        sheet.addCell(row, std::move(cell));
        return true;
    };

    auto onToken = [&](auto& xml) -> bool {
        if (xml.isStartElement()) {
            const QStringView name = xml.name();
            if (inCell) {
                if (name == "v"_L1) {
                    inValue = true;
                } else if (name == "is"_L1) {
                    inInline = true;
                } else if (name == "f"_L1) {
                    // Set by the element itself and not by its text, because a cell that shares a
                    // formula may hold an empty <f>.
                    cell.isFormula = true;
                    inFormula = true;
                    if (Attribute(xml, "t"_L1) == u"shared") {
                        if (const auto index = ParseNonNegative(Attribute(xml, "si"_L1)))
                            sharedIndex = *index;
                    }
                } else if (inInline) {
                    inlineText.onToken(xml);
                }
            } else if (name == "mergeCell"_L1) {
                int firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;
                const QStringView area = Attribute(xml, "ref"_L1);
                const qsizetype colon = area.indexOf(u':');
                if (colon < 0 || !ParseCellReference(area.left(colon), firstRow, firstColumn)
                    || !ParseCellReference(area.mid(colon + 1), lastRow, lastColumn))
                    return true;  // a damaged merge leaves its cells apart, as they are stored
                if (sheet.cellCount() + sheet.mergeCount() >= m_limits.maxCells) {
                    m_overCellCap = true;
                    error = u"too many cells"_s;
                    return false;
                }
                // The corners may come in either order: "B3:A1" gives rows 0 to 2 and columns 0 to
                // 1.
                sheet.addMerge(std::min(firstRow, lastRow), std::min(firstColumn, lastColumn), std::max(firstRow, lastRow),
                               std::max(firstColumn, lastColumn));
            } else if (name == "row"_L1) {
                // Asked once a row, which is often enough to end a long sheet soon without a test
                // at each cell.
                if (stopped(error))
                    return false;
                const QStringView reference = Attribute(xml, "r"_L1);
                // Without a number the row follows the last one. row counts from 0 and the number
                // from 1, hence + 2: the first row gives -1 + 2 = 1, and the row after r="5" (row
                // 4) gives 6.
                const auto number = reference.isEmpty() ? std::optional<int>(row + 2) : ParseNonNegative(reference);
                if (!number || *number < 1 || *number > SpreadsheetSheet::kMaxRows)
                    return malformed(u"row number out of range at line %1"_s.arg(xml.lineNumber()));
                row = *number - 1;
                nextColumn = 0;
            } else if (name == "c"_L1) {
                if (row < 0)
                    row = 0;
                cell = SpreadsheetCell();
                sharedIndex.reset();
                const auto& attributes = xml.attributes();
                const QStringView reference = AttributeIn(attributes, "r"_L1);
                // Only the column of the reference is used; the row is that of the enclosing
                // <row>. A cell without a reference follows its neighbour: after "C4" it lands in
                // column 3.
                int referencedRow = row;
                int column = nextColumn;
                if (!reference.isEmpty() && !ParseCellReference(reference, referencedRow, column))
                    return malformed(u"cell reference at line %1"_s.arg(xml.lineNumber()));
                // Guards the counted column, since ParseCellReference has already checked one that
                // was spelled out.
                if (column >= SpreadsheetSheet::kMaxColumns)
                    return malformed(u"column out of range at line %1"_s.arg(xml.lineNumber()));
                cell.column = column;
                nextColumn = column + 1;
                cellType = CellTypeOf(AttributeIn(attributes, "t"_L1));
                // A missing or out-of-range style index is no error; the cell then keeps its
                // default format.
                if (const auto style = ParseNonNegative(AttributeIn(attributes, "s"_L1)); style && *style < qsizetype(m_cellStyles.size())) {
                    cell.numberFormatId = m_cellStyles[*style].formatId;
                    cell.formatCode = m_cellStyles[*style].formatCode;
                    cell.isDate = m_cellStyles[*style].isDate;
                }
                value.resize(0);  // keeps its capacity for the next cell
                inCell = true;
            }
        } else if (xml.isEndElement()) {
            const QStringView name = xml.name();
            if (!inCell)
                return true;
            if (name == "c"_L1) {
                // The flags are cleared before the cell is finished, so the next <c> starts clean.
                // An empty <c/> also comes through here, with an empty value.
                inCell = inValue = inInline = inFormula = false;
                return finishCell(xml);
            }
            if (name == "v"_L1)
                inValue = false;
            else if (name == "f"_L1)
                inFormula = false;
            else if (name == "is"_L1)
                inInline = false;
            else if (inInline)
                inlineText.onToken(xml);
        } else if (xml.isCharacters() && inCell) {
            // One value may arrive in several pieces, so text is appended. Whitespace between the
            // elements of a cell meets no open flag and is dropped.
            if (inValue)
                value += xml.text();
            else if (inFormula)
                cell.formula += xml.text();
            else if (inInline)
                inlineText.onToken(xml);
        }
        return true;
    };
    auto reset = [&] {
        sheet = SpreadsheetSheet();
        sheet.name = m_sheetName;
        row = -1;
        nextColumn = 0;
        inCell = inValue = inInline = inFormula = false;
        cellType = CellType::Number;
        value.clear();
        inlineText.take();
        cell = SpreadsheetCell();
        sharedFormulas.clear();
        sharedIndex.reset();
        // Gives back what the abandoned pass had charged. textBefore was taken after the shared
        // strings were loaded, so their charge stays.
        m_text.rewind(textBefore);
    };
    return zip.readXml(member, onToken, onToken, reset, error);
}

}  // namespace platform
