#pragma once
// What the general and the travel reimbursement forms share: the paper's frame and units, fonts
// and pens, the remarks box with the payee's data, and the amount in figures with separators.

#include "invoiceface/FaceCanvas.h"
#include "reimburse/ReimbFormLayout.h"

#include <QColor>
#include <initializer_list>

class ReimbFormFigures;

// The form's area after its margins, with the unit and row height taken from its width.
struct ReimbFormFrame
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width = 0;
    int unit = 0;  // width div 35
    int row = 0;   // trunc(rowFactor × unit)

    // The horizontal position at a fraction of the width.
    int X(double fraction) const { return static_cast<int>(left + fraction * width); }
};

// Moves the left and right edges in by 5 % of the width, the bottom and top edges by the vertical
// margin (each fraction of the size as already moved, each edge truncated), then the top up by
// the scroll position.
ReimbFormFrame MakeReimbFormFrame(const FaceRect& rect, double verticalMargin, double rowFactor, int scrollPos);

// A font asked for by its cell height; a height of 0 asks for the face's usual size.
FaceFont ReimbFontOfCellHeight(const QString& face, int cellHeight, int weight = 400);
// The title ("华文楷体", demi-bold, a cell of one unit) and content ("宋体", 0.7 unit) fonts.
FaceFont ReimbTitleFont(int unit);
FaceFont ReimbContentFont(int unit);
// The digits of the total's boxes (GeneralFormRenderer): "宋体" in a cell of one unit. The sheet
// writes its content at least three quarters as large as the lists' text (ReimbSheetPage), and
// a box's digit there at least as large as the lists' digits: a box of one digit tells little
// smaller.
FaceFont ReimbDigitBoxFont(int unit);
FacePen ReimbThinPen();
FacePen ReimbThickPen();
inline const QColor kReimbEditCellColor{200, 255, 255};

// Text on one line, vertically centred in its cell.
inline constexpr Qt::Alignment kCellLeft = Qt::AlignLeft | Qt::AlignVCenter;
inline constexpr Qt::Alignment kCellCentre = Qt::AlignHCenter | Qt::AlignVCenter;
inline constexpr Qt::Alignment kCellRight = Qt::AlignRight | Qt::AlignVCenter;

// Joined lines through the points, drawn with the canvas's pen.
void DrawReimbPolyline(FaceCanvas& canvas, std::initializer_list<QPoint> points);
// Vertical lines at fractions of the width between two heights.
void DrawReimbVerticals(FaceCanvas& canvas, const ReimbFormFrame& frame, std::initializer_list<double> fractions,
                        int top, int bottom);
// Fills an editable cell and enters it in the layout, for a bill still being written.
void MarkReimbEditCell(FaceCanvas& canvas, const ReimbFormFigures& figures, ReimbFormLayout& layout,
                       const QString& key, const FaceRect& cell);

// The remarks box from yB down: the payee's bank data, payee and other information when the form
// shows the payee, else the other information alone. Returns the box's height.
int DrawReimbRemarksBox(FaceCanvas& canvas, const ReimbFormFrame& frame, int yB, const ReimbFormFigures& figures,
                        ReimbFormLayout& layout);

// "¥" and the amount to two decimals, its integer digits grouped by three with ",":
// 1234567.5 gives "¥1,234,567.50".
QString YuanWithSeparators(double amount);
