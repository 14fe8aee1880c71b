#pragma once
// How far the caption of a tree's item stands out of its background (the selection's colour
// where it is selected), as a person sees it on the screen.

#include "support/ShownPixels.h"

#include <QColor>
#include <QImage>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace testsupport {

inline double RelativeLuminance(QColor colour)
{
    const auto channel = [](double value) {
        value /= 255.0;
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green()) + 0.0722 * channel(colour.blue());
}

// The contrast ratio (1 … 21) between the item's background and its caption's ink, taken at the
// ink's strongest twentieth so that the soft edges of the strokes do not count; 0 where no
// caption is drawn.
inline double CaptionContrast(QTreeWidget* tree, QTreeWidgetItem* item)
{
    const QImage shown = ShownPixels(*tree->viewport()).convertToFormat(QImage::Format_RGB32);
    QRect caption = tree->visualItemRect(item);
    // The caption beside the icon, inside the frame the style draws round the current item.
    caption.setLeft(caption.left() + tree->iconSize().width() + 4);
    caption = caption.adjusted(2, 2, -2, -2).intersected(shown.rect());
    std::map<QRgb, int> colours;
    for (int y = caption.top(); y <= caption.bottom(); ++y)
        for (int x = caption.left(); x <= caption.right(); ++x) ++colours[shown.pixel(x, y)];
    if (colours.empty())
        return 0;
    const QColor background(std::max_element(colours.begin(), colours.end(), [](const auto& a, const auto& b) {
                                return a.second < b.second;
                            })->first);
    const double backgroundLuminance = RelativeLuminance(background);
    std::vector<double> ratios;
    for (int y = caption.top(); y <= caption.bottom(); ++y)
        for (int x = caption.left(); x <= caption.right(); ++x) {
            const double ink = RelativeLuminance(QColor(shown.pixel(x, y)));
            const double ratio = (std::max(ink, backgroundLuminance) + 0.05) / (std::min(ink, backgroundLuminance) + 0.05);
            if (ratio > 1.2) ratios.push_back(ratio);
        }
    if (ratios.size() < 10)
        return 0;
    std::sort(ratios.begin(), ratios.end());
    return ratios[ratios.size() * 19 / 20];
}

}  // namespace testsupport
