/*
 * Collects named members in memory and turns them into a zip package on disk. WithSheetData fills
 * the list with the parts of a one-sheet workbook, further member calls can extend or replace
 * them, and write hands the whole list to libzip. Nothing is checked as XML, so malformed parts go
 * out exactly as given.
 */
#include "support/HandMadeXlsx.h"

#include <QFile>
#include <zip.h>

namespace testsupport {

// Names are not compared here: a repeated name is stored twice, and write lets the later content
// win. Returning the object lets calls be chained.
HandMadeXlsx& HandMadeXlsx::member(const QString& name, const QByteArray& content)
{
    m_members.append({name, content});
    return *this;
}

// The three fragments are pasted in unescaped, so they must already be valid XML using the default
// namespace.
HandMadeXlsx HandMadeXlsx::WithSheetData(const QByteArray& sheetData, const QByteArray& sharedStrings, const QByteArray& styles)
{
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray relationshipTypes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    HandMadeXlsx package;
    package.member("[Content_Types].xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                   "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                   "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>");
    package.member("_rels/.rels",
                   "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                   "<Relationship Id=\"rId1\" Type=\"" + relationshipTypes + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    package.member("xl/workbook.xml",
                   "<?xml version=\"1.0\"?><workbook xmlns=\"" + main + "\" xmlns:r=\"" + relationshipTypes + "\">"
                   "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    // Left without its closing tag so that the optional parts below can add their entries; the tag
    // is added when the member is stored.
    QByteArray workbookRelationships = "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                       "<Relationship Id=\"rId1\" Type=\"" + relationshipTypes + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    // An empty fragment leaves out both the part and its relationship, so no relationship points
    // at a missing part.
    if (!sharedStrings.isEmpty()) {
        workbookRelationships += "<Relationship Id=\"rId2\" Type=\"" + relationshipTypes + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        package.member("xl/sharedStrings.xml", "<?xml version=\"1.0\"?><sst xmlns=\"" + main + "\">" + sharedStrings + "</sst>");
    }
    if (!styles.isEmpty()) {
        workbookRelationships += "<Relationship Id=\"rId3\" Type=\"" + relationshipTypes + "/styles\" Target=\"styles.xml\"/>";
        package.member("xl/styles.xml", "<?xml version=\"1.0\"?><styleSheet xmlns=\"" + main + "\">" + styles + "</styleSheet>");
    }
    package.member("xl/_rels/workbook.xml.rels", workbookRelationships + "</Relationships>");
    package.member("xl/worksheets/sheet1.xml",
                   "<?xml version=\"1.0\"?><worksheet xmlns=\"" + main + "\"><sheetData>" + sheetData + "</sheetData></worksheet>");
    return package;
}

// An existing file at the path is lost even when writing then fails.
bool HandMadeXlsx::write(const QString& path) const
{
    QFile::remove(path);
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        return false;
    for (const auto& [name, content] : m_members) {
        // libzip reads the buffer at zip_close, while the members are still alive.
        zip_source_t* source = zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
        // The archive owns the source only once the add succeeds, so a failed add must free it
        // here. The overwrite flag makes a repeated name replace the earlier entry instead of
        // failing.
        if (!source || zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

// Only the text is escaped, so a<b becomes a&lt;b; the reference, such as A1, goes in as it is.
QByteArray InlineCell(const char* reference, const QString& text)
{
    return QByteArray("<c r=\"") + reference + "\" t=\"inlineStr\"><is><t>" + text.toHtmlEscaped().toUtf8() + "</t></is></c>";
}

}  // namespace testsupport
