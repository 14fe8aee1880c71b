#pragma once
// The error handler every PDF document of the exports is created with. It does nothing: libharu
// still answers the failing call with an empty handle or a status other than HPDF_OK and keeps
// the error recorded in the document, and the callers test those results.

#include <hpdf.h>

void HaruErrorHandler(HPDF_STATUS errorNo, HPDF_STATUS detailNo, void* userData);
