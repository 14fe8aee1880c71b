#pragma once
// Whether an invoice document the user chose (a PDF or an OFD file) can be opened at all, before
// it is uploaded as it is: the service cannot read what no reader opens.

#include <QString>

class DocumentFileCheck {
public:
    // True for a PDF that opens, unlocked, with at least one page, every JPEG picture of whose
    // pages is whole as the viewer decodes it, whatever its size and colours; for an OFD package
    // (a zip) that holds "OFD.xml", whose every member inflates whole, its CRC matching, whose
    // every XML member reads as XML to its end and whose every picture member decodes as the
    // viewer decodes it; and for any file not judged here.
    static bool Opens(const QString& path);

    static bool OfdOpens(const QString& path);

    // How many bytes the members of an OFD package may inflate to, all together, while it is
    // checked: reading stops with a refusal once they pass it.
    static constexpr qint64 kOfdInflateBudget = qint64(64) << 20;
};
