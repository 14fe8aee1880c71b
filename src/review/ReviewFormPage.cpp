#include "review/ReviewFormPage.h"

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
    return static_cast<int>(TopShare() * sheetHeight) + DrawnFormHeightAt(sheetWidth);
}
