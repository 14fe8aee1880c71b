#pragma once
// Where a drawn reimbursement form put what outlives the drawing.

#include "invoiceface/FaceRect.h"

#include <QString>
#include <map>

struct ReimbFormLayout
{
    // The cells that may be edited in place, by key, in the coordinates the form was drawn in;
    // empty for a bill that is no longer being written.
    std::map<QString, FaceRect> editCells;
    // The bottom of the signature line, the form's last band.
    int bottom = 0;
};
