#pragma once
// The picture of a card that follows the cursor while it is dragged.

#include "foundation/ScanCardInfo.h"

#include <QImage>
#include <QSize>

// A light-green card of that size with the card's amount, seller (or type), billing date and
// check state; fonts follow the grid's row height. Transparent outside the rounded card.
QImage DrawCardDragPicture(const ScanCardInfo& card, QSize size, int itemHeight);
