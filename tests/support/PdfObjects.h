#pragma once
// PDF files made object by object, for pages the writers here never make: pictures in any
// encoding, drawn through forms.

#include <QByteArray>

#include <vector>

namespace testsupport {

// A stream object's body: its dictionary entries, then the data.
inline QByteArray StreamObject(const QByteArray& entries, const QByteArray& data)
{
    return "<< " + entries + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// A one-page PDF of the given objects, numbered from 4 on; the page (object 3) has the given size
// in points, content (a stream of its own, the last object) and resources.
inline QByteArray PdfWithObjects(const std::vector<QByteArray>& objects, const QByteArray& resources, const QByteArray& content,
                                 int width = 595, int height = 842)
{
    QByteArray pdf = "%PDF-1.5\n";
    std::vector<qsizetype> offsets;
    const auto add = [&](const QByteArray& body) {
        offsets.push_back(pdf.size());
        pdf += QByteArray::number(qsizetype(offsets.size())) + " 0 obj\n" + body + "\nendobj\n";
    };
    const int contentObject = 4 + int(objects.size());
    add("<< /Type /Catalog /Pages 2 0 R >>");
    add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(width) + " " + QByteArray::number(height)
        + "] /Resources " + resources + " /Contents " + QByteArray::number(contentObject) + " 0 R >>");
    for (const QByteArray& object : objects)
        add(object);
    add(StreamObject({}, content));
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(qsizetype(offsets.size()) + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(qsizetype(offsets.size()) + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// A page drawing one JPEG through nested forms: the page draws the first form once, each form
// draws the next ten times and the last the picture ten times, 10^forms draws in all; without
// forms the page draws the picture once.
inline QByteArray NestedFormsPdf(const QByteArray& jpeg, int width, int height, int forms)
{
    std::vector<QByteArray> objects;
    objects.push_back(StreamObject("/Type /XObject /Subtype /Image /Width " + QByteArray::number(width) + " /Height "
                                       + QByteArray::number(height) + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode",
                                   jpeg));
    // Object 4 is the picture, objects 5 on the forms.
    for (int form = 1; form <= forms; ++form) {
        const QByteArray drawn = form == forms ? "4 0 R" : QByteArray::number(5 + form) + " 0 R";
        QByteArray content;
        for (int i = 0; i < 10; ++i)
            content += "q 0.9 0 0 0.9 " + QByteArray::number(i) + " " + QByteArray::number(i) + " cm /X Do Q\n";
        objects.push_back(StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 595 842] /Resources << /XObject << /X " + drawn
                                           + " >> >>",
                                       content));
    }
    return PdfWithObjects(objects, "<< /XObject << /X " + QByteArray(forms > 0 ? "5" : "4") + " 0 R >> >>",
                          "q 595 0 0 842 0 0 cm /X Do Q\n");
}

// The bytes deflated, as a FlateDecode stream holds them.
inline QByteArray Flated(const QByteArray& bytes)
{
    return qCompress(bytes, 9).mid(4);  // the zlib stream after Qt's length prefix
}

// A page drawing the picture over all of it, as an image object or inline in its content.
inline QByteArray PicturePagePdf(const QByteArray& entries, const QByteArray& data, int width, int height, bool inlineImg)
{
    const QByteArray size = QByteArray::number(width) + " /Height " + QByteArray::number(height);
    if (inlineImg)
        return PdfWithObjects({}, "<< >>", "q 595 0 0 842 0 0 cm\nBI /Width " + size + " " + entries + " ID\n" + data + "\nEI Q\n");
    return PdfWithObjects({StreamObject("/Type /XObject /Subtype /Image /Width " + size + " " + entries, data)},
                          "<< /XObject << /P 4 0 R >> >>", "q 595 0 0 842 0 0 cm /P Do Q\n");
}

}  // namespace testsupport
