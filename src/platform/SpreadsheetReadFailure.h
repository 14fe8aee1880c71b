#pragma once
// Why a workbook could not be read, as the user is told it: the readers say which kind of
// failure ended a read, and this one place words each kind as a Chinese sentence naming the file.
// The readers' own technical detail stays in SpreadsheetReader::errorString().

#include <QString>

namespace platform {

enum class SpreadsheetReadFailure {
    None,
    Unopenable,      // missing, or not readable by this user
    NotOrdinaryFile, // a pipe, a device, a folder or another thing that is no ordinary file
    NotAWorkbook,    // the bytes are no workbook at all (text, a picture, an empty file)
    Damaged,         // a workbook of the right kind whose parts are cut or malformed
    TooLarge,        // more cells or text than the program reads, or than a file of its size may hold
    CellTooLarge,    // one text longer than any cell holds
    UnsupportedKind, // a workbook, but one this program does not read (encrypted, an old or other format,
                     // a format other than its name says)
    OpenDocument,    // an OpenDocument spreadsheet (.ods), whatever its name says
    OldExcel,        // a workbook of Excel 95 or older (BIFF5/7 and before), whatever its name says
    Stopped,         // the caller stopped the read (the user's 取消, a closing window): nothing wrong with the file
};

// The sentence shown to the user for a read that failed with kind; names the file by path.
QString SpreadsheetReadFailureText(SpreadsheetReadFailure kind, const QString& path);

// The sentence shown to the user for a workbook whose sheet read (the one a spreadsheet program
// opens on), named sheetName, holds no cell at all: an import must not end taking nothing
// without a word (a chart sheet another program saved as an empty worksheet comes first).
QString EmptySheetText(const QString& path, const QString& sheetName);

}  // namespace platform
