#pragma once
// The general expense reimbursement form: company and bill name, project, business line and
// reimburser, the grid of fee rows with the department written downwards and the signature
// labels beside it, the amount in capitals and in digit boxes, the remarks box and the signature
// line. Every position is a fraction of the drawing rectangle's width; rows are 1.1 units high.

#include "invoiceface/FaceCanvas.h"
#include "reimburse/ReimbFormLayout.h"

class ReimbFormFigures;

class GeneralFormRenderer
{
public:
    // Draws the form of the figures' bill into rect (white first), moved up by the scroll
    // position, and returns where its editable cells lie.
    static ReimbFormLayout Draw(FaceCanvas& canvas, const ReimbFormFigures& figures, const FaceRect& rect,
                                int scrollPos);

    // The share of the rectangle's height left white above the form.
    static constexpr double kTopShare = 0.1;
    // Units of the digit boxes, left to right.
    static constexpr int kDigitBoxes = 9;
};
