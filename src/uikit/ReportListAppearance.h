#pragma once
// What the report list's row painter needs to know about the list besides its rows.

#include <QFont>
#include <QFontMetrics>
#include <QImage>

#include <vector>

struct ReportListAppearance {
    QFont cellFont;
    // Measures the cells' texts, made once for each font rather than for each cell painted.
    QFontMetrics cellMetrics{QFont()};
    int cellCharHeight = 12;
    int cellAscent = 10;
    bool checkBoxes = false;
    bool gridLines = false;
    bool showSelectionAlways = false;
    // Painted like a selected row while the list does not have the focus; -1 for none.
    int dropHighlightRow = -1;
    // 1 draws cell pictures; any other value shows the cells' texts.
    int imageMode = 0;
    // Numbered from 1 in the order added; a null picture is never drawn.
    std::vector<QImage> pictures;
};
