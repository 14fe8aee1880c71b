/*
 * Joins path and ending through ExportBasePath, so numbered and unnumbered names drop a typed
 * ending alike.
 */
#include "export/ExportTargetPath.h"

QString ExportBasePath(const QString& chosenPath, const QString& ending)
{
    if (!ending.isEmpty() && chosenPath.endsWith(ending, Qt::CaseInsensitive))
        return chosenPath.left(chosenPath.size() - ending.size());
    return chosenPath;
}

QString ExportTargetPath(const QString& chosenPath, const QString& ending)
{
    // One ending is dropped at most: "a.pdf.pdf" comes back unchanged.
    return ExportBasePath(chosenPath, ending) + ending;
}

QString ExportTargetPath(const QString& chosenPath, const QString& ending, int number)
{
    // Four digits is a minimum width: 12 gives "0012", 12345 stays whole.
    return ExportBasePath(chosenPath, ending) + QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0')) + ending;
}

QString ServerFileEnding(const QString& serverPath)
{
    QString ending;
    for (const QChar c : serverPath.right(3).toLower())
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            ending += c;
    return ending;
}
