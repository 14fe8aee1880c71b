#pragma once
// The travel expense reimbursement form (差旅费报销单): title, claimant line, trip purpose, the
// grid of trips beside the subsidy block and the other-fee entries with subtotal and total rows,
// the remarks box and the signature line. Every position is a fraction of the drawing
// rectangle's width; rows are 1.3 units high.

#include "invoiceface/FaceCanvas.h"
#include "reimburse/ReimbFormLayout.h"

class ReimbFormFigures;

class TravelFormRenderer
{
public:
    // Draws the form of the figures' bill into rect (white first), moved up by the scroll
    // position, and returns where its editable cells lie.
    static ReimbFormLayout Draw(FaceCanvas& canvas, const ReimbFormFigures& figures, const FaceRect& rect,
                                int scrollPos);

    // The share of the rectangle's height left white above the form.
    static constexpr double kTopShare = 0.05;
};
