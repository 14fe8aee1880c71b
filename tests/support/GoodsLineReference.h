#pragma once
// Plain, one-step-at-a-time readings of a goods-line text (rows joined by "&&", cells by "&0_0&",
// a cell's key before its first ":"), kept as references the export's one-pass reader
// (GoodsLineCells, export/GoodsLineTexts.h) is checked against by tests and fuzz targets.

#include "export/GoodsLineTexts.h"

#include <QList>
#include <QString>
#include <QStringView>

namespace goodsreference {

inline const QString kRowSeparator = QStringLiteral("&&");

// Number of rows of a goods-line text, at least 1: one more than the "&&" separators found
// searching on after each hit, so it equals the rows successive GetMingXiRow calls yield
// ("A&&&B" has two: "A" and "&B").
inline int GetMingXiCount(const QString& strMingXi)
{
    int count = 1;
    qsizetype from = 0;
    while (true) {
        const qsizetype hit = strMingXi.indexOf(kRowSeparator, from);
        if (hit < 0)
            return count;
        ++count;
        from = hit + kRowSeparator.size();
    }
}

// The first row of the text; *pRest (when given) receives what follows the first "&&" of the
// text with "&&" appended, empty when the text held no row separator.
inline QString GetMingXiRow(const QString& strMingXi, QString* pRest)
{
    const QString text = strMingXi + kRowSeparator;
    const qsizetype hit = text.indexOf(kRowSeparator);
    if (pRest)
        *pRest = text.mid(hit + kRowSeparator.size());
    return text.left(hit);
}

// All rows of the text in one pass: the rows successive GetMingXiRow calls take, as many as
// GetMingXiCount counts. The views point into strMingXi.
inline QList<QStringView> GoodsLineRows(QStringView strMingXi)
{
    QList<QStringView> rows;
    ForEachGoodsLine(strMingXi, [&rows](QStringView row) { rows.push_back(row); });
    return rows;
}

// The value of the first cell of the row whose key equals strFieldName (case counts): all that
// follows the cell's first ":". A cell without ":" has an empty key and is all value. Empty text
// when no cell has that key.
inline QString SplitGoodsFields(QStringView row, const QString& strFieldName)
{
    GoodsLineCells cells;
    cells.ReadRow(row);
    return GoodsFieldView(cells.Row(0), strFieldName).toString();
}

// SplitGoodsRows over a goods-line text as it stands (an invoice's "invoiceLists" export text).
inline void SplitGoodsRows(QStringView strMingXi, const QString& strFieldName, QString* pResult)
{
    ::SplitGoodsRows(GoodsLineCells(strMingXi), strFieldName, pResult);
}

// The same over the invoice's goods-line text.
inline void SplitGoodsRows(const InvoiceInfo& invoice, const QString& strFieldName, QString* pResult)
{
    QString strMingXi;
    FormatExportValue(invoice.val, QStringLiteral("invoiceLists"), &strMingXi);
    SplitGoodsRows(QStringView(strMingXi), strFieldName, pResult);
}

}  // namespace goodsreference
