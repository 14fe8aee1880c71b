#pragma once
// PDF documents drawn with libharu in memory, as tests and benches hand them to the stand-in.

#include <hpdf.h>

#include <string>

namespace testsupport {

// libharu's errors are read from the status codes where they matter; the handler only keeps it
// from printing.
inline void IgnoreHpdfError(HPDF_STATUS, HPDF_STATUS, void*) {}

// The saved bytes of the document; frees it.
inline std::string SavedPdf(HPDF_Doc doc)
{
    HPDF_SaveToStream(doc);
    std::string bytes(HPDF_GetStreamSize(doc), '\0');
    HPDF_UINT32 size = HPDF_UINT32(bytes.size());
    HPDF_ReadFromStream(doc, reinterpret_cast<HPDF_BYTE*>(bytes.data()), &size);
    HPDF_Free(doc);
    bytes.resize(size);
    return bytes;
}

}  // namespace testsupport
