/*
 * Reads the layout facts of one worksheet out of an .xlsx package in two streamed passes. The
 * first goes through xl/styles.xml and collects the indexes of the cell formats that wrap text;
 * the second goes through the sheet's XML and fills the layout. The order matters, because a cell
 * names its format only by index. When the archive or the styles cannot be read, the layout comes
 * back without any sheet data.
 */
#include "support/XlsxSheetLayout.h"

#include "platform/ZipArchive.h"

#include <QXmlStreamReader>

namespace testsupport {
namespace {
constexpr qint64 kBudget = 64 * 1024 * 1024;
}

XlsxSheetLayout XlsxSheetLayout::Read(const QString& path)
{
    return Read(path, QStringLiteral("xl/worksheets/sheet1.xml"));
}

XlsxSheetLayout XlsxSheetLayout::Read(const QString& path, const QString& member)
{
    XlsxSheetLayout layout;
    platform::ZipArchive zip(kBudget);
    if (!zip.open(path, layout.error))
        return layout;

    // Style indexes (cellXfs order) whose alignment wraps text.
    QSet<int> wrappingStyles;
    // Starts at -1 so that the first xf inside cellXfs becomes 0, the number cells use in s. An xf
    // outside cellXfs, as in cellStyleXfs, must not count, or the indexes would shift.
    int xfIndex = -1;
    bool inCellXfs = false;
    const bool stylesRead = zip.streamXml(QStringLiteral("xl/styles.xml"), [&](QXmlStreamReader& xml) {
        if (xml.isStartElement() && xml.name() == u"cellXfs")
            inCellXfs = true;
        else if (xml.isEndElement() && xml.name() == u"cellXfs")
            inCellXfs = false;
        else if (inCellXfs && xml.isStartElement() && xml.name() == u"xf")
            ++xfIndex;
        else if (inCellXfs && xml.isStartElement() && xml.name() == u"alignment"
                 && (xml.attributes().value(QLatin1String("wrapText")) == u"1"
                     || xml.attributes().value(QLatin1String("wrapText")) == u"true"))
            wrappingStyles.insert(xfIndex);
        return true;
    }, layout.error);
    if (!stylesRead)
        return layout;

    QString cell;
    zip.streamXml(member, [&](QXmlStreamReader& xml) {
        if (xml.isStartElement() && xml.name() == u"v" && !cell.isEmpty()) {
            // readElementText moves the reader on to the closing v, so nothing below may look at
            // this element any more. For a shared string the text is its index, not the string.
            layout.storedValues.insert(cell, xml.readElementText());
            return true;
        }
        if (!xml.isStartElement())
            return true;
        if (xml.name() == u"c")
            cell = xml.attributes().value(QLatin1String("r")).toString();
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == u"mergeCell") {
            layout.mergedRanges << attributes.value(QLatin1String("ref")).toString();
        } else if (xml.name() == u"col" && attributes.hasAttribute(QLatin1String("width"))) {
            // min and max count from 1 and are inclusive: min 2, max 4 fills the keys 1, 2 and 3.
            for (int column = attributes.value(QLatin1String("min")).toInt(); column <= attributes.value(QLatin1String("max")).toInt()
                                                                               && column <= 16384; ++column)
                layout.columnWidths.insert(column - 1, attributes.value(QLatin1String("width")).toDouble());
        } else if (xml.name() == u"row" && attributes.value(QLatin1String("customHeight")) == u"1") {
            layout.rowHeights.insert(attributes.value(QLatin1String("r")).toInt() - 1, attributes.value(QLatin1String("ht")).toDouble());
        } else if (xml.name() == u"c" && wrappingStyles.contains(attributes.value(QLatin1String("s")).toInt())
                   && attributes.hasAttribute(QLatin1String("s"))) {
            // A missing s would also convert to 0, so the hasAttribute test keeps such cells out
            // even when format 0 wraps.
            layout.wrappedCells.insert(attributes.value(QLatin1String("r")).toString());
        }
        return true;
    }, layout.error);
    return layout;
}

}  // namespace testsupport
