#include "review/ReviewFormPage.h"

#include "reimburse/ReimbFormPaper.h"

#include <cmath>

ReviewFormPage::ReviewFormPage(QWidget* parent) : CPageBillinputReimMain(parent)
{
}

int ReviewFormPage::WholeFormHeightAt(int sheetWidth) const
{
    return static_cast<int>(std::ceil(DrawnFormHeightAt(sheetWidth) / (1 - TopShare())));
}

int ReviewFormPage::ContentHeightOf(int sheetWidth, int sheetHeight) const
{
    // Scrolled in the page, the sheet is the viewport's height and leaves its share of it white
    // above the form.
    const int content = static_cast<int>(TopShare() * sheetHeight) + DrawnFormHeightAt(sheetWidth);
    // The form is drawn with half a unit of white under its last line: where only that white is
    // left below the page, it gives way before a bar shows, which would scroll nothing but white.
    const int whiteUnder = MakeReimbFormFrame(FaceRect{0, 0, sheetWidth, 0}, 0, 0, 0).unit / 2;
    if (sheetHeight > 0 && content > sheetHeight && content - sheetHeight <= whiteUnder)
        return sheetHeight;
    return content;
}
