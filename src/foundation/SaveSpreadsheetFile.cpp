/*
 * Saves a workbook to disk in fixed steps, stopping at the first that fails and putting its reason
 * in error.
 */
#include "foundation/SaveSpreadsheetFile.h"

#include "foundation/OutputFile.h"
#include "platform/SpreadsheetWriter.h"

bool SaveSpreadsheetFile(platform::SpreadsheetWriter& writer, const QString& path, QString& error)
{
    // Asked first, so a refused call ends the save before a file is opened.
    if (const QString refused = writer.takeRefusal(); !refused.isEmpty()) {
        error = refused;
        return false;
    }
    OutputFile file(path);
    if (!file.open()) {
        error = file.errorString();
        return false;
    }
    if (!writer.save(*file.device())) {
        error = writer.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}
