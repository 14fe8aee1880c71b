#pragma once
// The region a face's title begins with ("江苏" in "江苏增值税普通发票").

#include <QString>

// The region the invoice code names; where the code names none, the region the face's own
// field gives (its administrative division, a quota invoice's province), which may be empty.
QString FaceTitleRegion(const QString& invoiceCode, const QString& regionField);

// The one character of that region a registration number carries ("鄂" in "国税鄂字"); empty
// where neither the code nor the field names a known region.
QString FaceRegionShortName(const QString& invoiceCode, const QString& regionField);
