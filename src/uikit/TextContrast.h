#pragma once
// How far a colour stands off another as a person reads it: the contrast ratio of their relative
// luminances (1 … 21) as the web's accessibility guidelines define it.

#include <QColor>

namespace uikit {

double RelativeLuminance(const QColor& colour);
double Contrast(const QColor& one, const QColor& other);

}  // namespace uikit
