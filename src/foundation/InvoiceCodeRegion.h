#pragma once
// Where an invoice was issued, as its code says: the region digits of the tax bureau that issued
// the paper (the first four of a ten-digit code, the four after the first of a twelve-digit one).

#include <QString>

// The province the code was issued in, as invoice titles name it ("江苏", "内蒙古"), or the city
// for the five cities whose tax bureaus print their own ("深圳", "大连", "宁波", "厦门", "青岛");
// empty for a code that is no ten- or twelve-digit number or whose digits name no region.
QString RegionOfInvoiceCode(const QString& invoiceCode);

// The one character a region goes by in registration numbers ("鄂" for "湖北", "甬" for "宁波"),
// for a region named as RegionOfInvoiceCode names it; empty for any other text.
QString ShortNameOfRegion(const QString& region);
