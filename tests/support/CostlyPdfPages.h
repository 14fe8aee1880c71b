#pragma once
// Small PDF pages that ask for very much drawing: whole-page fills, a stretched 1x1 picture and
// Type 3 glyphs repeated through nested forms, tiling patterns of tiny cells, and a form of a
// few operators drawn ten million times. Each file is a few KB at most.

#include "support/PdfObjects.h"

#include <QByteArray>

#include <vector>

namespace testsupport {

// A page whose content draws the leaf 10^levels times: the page draws the first form once, each
// form draws the next ten times and the last form draws the leaf ten times. extra are objects
// numbered from 4 on, before the forms; leafResources are the resources the leaf's operators use.
inline QByteArray RepeatedLeafPdf(const std::vector<QByteArray>& extra, const QByteArray& leafResources, const QByteArray& leaf, int levels)
{
    std::vector<QByteArray> objects = extra;
    const int first = 4 + int(extra.size());
    for (int level = 1; level <= levels; ++level) {
        const bool last = level == levels;
        QByteArray content;
        for (int i = 0; i < 10; ++i)
            content += last ? leaf + "\n" : QByteArray("/X Do\n");
        const QByteArray resources = last ? leafResources : "<< /XObject << /X " + QByteArray::number(first + level) + " 0 R >> >>";
        objects.push_back(StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 595 842] /Resources " + resources, content));
    }
    return PdfWithObjects(objects, "<< /XObject << /X " + QByteArray::number(first) + " 0 R >> >>", "/X Do\n");
}

// The page filled whole 10^levels times.
inline QByteArray PageFillsPdf(int levels)
{
    return RepeatedLeafPdf({}, "<< >>", "0 0 595 842 re f", levels);
}

// A 1x1 picture stretched over the page 10^levels times.
inline QByteArray StretchedPixelPdf(int levels)
{
    return RepeatedLeafPdf({StreamObject("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
                                         QByteArray(1, '\x80'))},
                           "<< /XObject << /I 4 0 R >> >>", "q 595 0 0 842 0 0 cm /I Do Q", levels);
}

// A Type 3 font (object 4) whose glyph "A" runs the procedure glyph (object 5), with the given
// resources for it.
inline std::vector<QByteArray> Type3FontObjects(const QByteArray& glyph, const QByteArray& glyphResources)
{
    return {"<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << /g 5 0 R >>"
            " /Encoding << /Type /Encoding /Differences [65 /g] >> /FirstChar 65 /LastChar 65 /Widths [0] /Resources "
                + glyphResources + " >>",
            StreamObject({}, glyph)};
}

// A Type 3 glyph that fills a page-sized square, shown ten times a line through nested forms,
// 10^levels glyphs in all.
inline QByteArray Type3FillsPdf(int levels)
{
    return RepeatedLeafPdf(Type3FontObjects("0 0 d0 0 0 1000 1000 re f", "<< >>"), "<< /Font << /F 4 0 R >> >>",
                           "BT /F 842 Tf 0 0 Td (A) Tj ET", levels);
}

// The page filled with a tiling pattern whose cell is step points square.
inline QByteArray TinyTilesPdf(const QByteArray& step)
{
    const QByteArray half = QByteArray::number(step.toDouble() / 2);
    return PdfWithObjects({StreamObject("/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 " + step + " " + step
                                            + "] /XStep " + step + " /YStep " + step + " /Resources << >>",
                                        "0 0 " + half + " " + half + " re f")},
                          "<< /Pattern << /P 4 0 R >> >>", "/Pattern cs /P scn 0 0 595 842 re f\n");
}

// A form of a few operators that draws nothing, run 10^levels times.
inline QByteArray FewOperatorFormsPdf(int levels)
{
    return RepeatedLeafPdf({}, "<< >>", "0 0 m", levels);
}

// One path of the given number of segments from corner to corner of the page and back, each
// crossing all its rows, then paint: "f" fills it, "S" strokes it, "W n" clips to it (then a
// small square is filled). Few points, flated to a few hundred bytes, yet cut into rows for
// drawing it asks for that many times the page's height of crossings.
inline QByteArray ZigzagPathPdf(int segments, const QByteArray& paint)
{
    QByteArray path = "0 0 m\n";
    for (int i = 0; i < segments; ++i)
        path += i % 2 == 0 ? "595 842 l\n" : "0 0 l\n";
    path += paint + "\n0 0 1 rg 100 100 20 20 re f\n";
    return PdfWithObjects({StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 595 842] /Resources << >> /Filter /FlateDecode", Flated(path))},
                          "<< /XObject << /X 4 0 R >> >>", "/X Do\n");
}

// A page showing ten glyphs of a Type 3 font whose glyph draws the picture (an image object's
// entries and data) over its square.
inline QByteArray Type3PicturePdf(const QByteArray& entries, const QByteArray& data)
{
    std::vector<QByteArray> objects = Type3FontObjects("0 0 d0 q 1000 0 0 1000 0 0 cm /Im Do Q", "<< /XObject << /Im 6 0 R >> >>");
    objects.push_back(StreamObject("/Type /XObject /Subtype /Image " + entries, data));
    return PdfWithObjects(objects, "<< /Font << /F 4 0 R >> >>", "BT /F 50 Tf 20 400 Td (AAAAAAAAAA) Tj ET\n");
}

}  // namespace testsupport
