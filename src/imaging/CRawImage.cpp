/*
 * Holds the out-of-line definition of the virtual destructor, defaulted here.
 */
#include "imaging/CRawImage.h"

CRawImage::~CRawImage() = default;
