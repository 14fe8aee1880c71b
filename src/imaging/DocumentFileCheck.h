#pragma once
// Whether an invoice document the user chose (a PDF or an OFD file) can be opened at all, before
// it is uploaded as it is: the service cannot read what no reader opens.

#include <QString>

class DocumentFileCheck {
public:
    // True for a PDF that opens, unlocked, with at least one page, whose pages that are one
    // scanned JPEG each hold that JPEG whole (as the viewer shows them); for an OFD package (a
    // zip) whose "OFD.xml" reads as XML to its end and whose every member inflates whole, its
    // CRC matching; and for any file not judged here.
    static bool Opens(const QString& path);

    static bool OfdOpens(const QString& path);

    // How many bytes an OFD's entry may inflate to while it is read.
    static constexpr qint64 kOfdInflateBudget = qint64(64) << 20;
};
