/*
 * Returns normally, so the failing libharu call can report its own result.
 */
#include "export/HaruErrorHandler.h"

void HaruErrorHandler(HPDF_STATUS, HPDF_STATUS, void*) {}
