/*
 * Checks what the invoice page makes of a record: the goods rows it holds, the rectangle of the
 * goods list note, and whether a press there opens a dialog. Records go in through SetInvoiceInfo,
 * which replaces the rows and the rectangle of the record before. The rectangle also depends on
 * the page's size, so the press tests size and expose the window first.
 */
#include "FaceTestRecords.h"
#include "GoodsListPress.h"

#include "invoiceface/CDlgShowVirtualImageSalesList.h"
#include "invoiceface/CPageBillManageShowVirtualImage.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using facetest::PressAndCatchDialog;
using facetest::Record;

namespace {

// Rows are joined by && and the fields inside a row by &0_0&; arg fills both places, so row 3
// holds 货物3 and quantity 3.
QString GoodsText(int rows)
{
    QStringList list;
    for (int i = 0; i < rows; ++i)
        list << QStringLiteral("commodityName:货物%1&0_0&quantity:%1").arg(i);
    return list.join(QStringLiteral("&&"));
}

TEST(FacePage, KeepsTheRecordAndSplitsTheLastFieldOfGoodsKinds)
{
    CPageBillManageShowVirtualImage page;
    InvoiceInfo vat = Record(1, {{"invoiceCode", "011"}, {"remarks", "a:1&&b:2"}});
    page.SetInvoiceInfo(vat);
    // The key plays no part for this kind: the last field's value is split at &&, here into two
    // rows.
    EXPECT_EQ(page.Renderer().m_vecGoodsRows.size(), 2u);
    EXPECT_EQ(page.Renderer().m_invoiceInfo.val.size(), 2u);

    vat.invoiceTypeCode = invoicekind::kMotorVehicleSales;
    page.SetInvoiceInfo(vat);
    EXPECT_TRUE(page.Renderer().m_vecGoodsRows.empty());

    for (int code : {2, 4, 10, 11, 14}) {
        vat.invoiceTypeCode = code;
        page.SetInvoiceInfo(vat);
        EXPECT_EQ(page.Renderer().m_vecGoodsRows.size(), 2u) << code;
    }
    page.SetInvoiceInfo(InvoiceInfo());
    EXPECT_TRUE(page.Renderer().m_vecGoodsRows.empty());
}

TEST(FacePage, PressOpensTheGoodsListOnlyStrictlyInsideTheNote)
{
    CPageBillManageShowVirtualImage page;
    page.resize(1000, 700);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // Eight rows bring no note and nine do, so these two records enclose the limit.
    page.SetInvoiceInfo(Record(1, {{"invoiceLists", GoodsText(8)}}));
    EXPECT_TRUE(page.Renderer().m_rtGoodsList.isNull());

    page.SetInvoiceInfo(Record(1, {{"invoiceCode", "011"}, {"invoiceLists", GoodsText(9)}}));
    const FaceRect note = page.Renderer().m_rtGoodsList;
    ASSERT_FALSE(note.isEmpty());
    const int middleY = (note.top + note.bottom) / 2;
    // A result of -1 means no dialog opened; the left, top and right edges themselves do not count
    // as inside.
    EXPECT_EQ(PressAndCatchDialog(page, QPoint(note.left, middleY)), -1);
    EXPECT_EQ(PressAndCatchDialog(page, QPoint(note.left + 5, note.top)), -1);
    EXPECT_EQ(PressAndCatchDialog(page, QPoint(note.right, middleY)), -1);
    EXPECT_EQ(PressAndCatchDialog(page, QPoint(note.left + 1, note.top + 1)), 9);

    // The resize alone must move the rectangle, with no new record set.
    page.resize(800, 560);
    EXPECT_NE(page.Renderer().m_rtGoodsList, note);
    EXPECT_FALSE(page.Renderer().m_rtGoodsList.isEmpty());
}

TEST(FacePage, NoPressOpensAnythingBeforeANoteIsShown)
{
    CPageBillManageShowVirtualImage page;
    page.resize(1000, 700);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    page.SetInvoiceInfo(Record(20, {{"invoiceLists", GoodsText(9)}}));
    EXPECT_TRUE(page.Renderer().m_rtGoodsList.isNull());
    EXPECT_EQ(PressAndCatchDialog(page, QPoint(100, 240)), -1);
}

TEST(FacePage, PaintsTheFaceIntoItsWindow)
{
    CPageBillManageShowVirtualImage page;
    page.resize(600, 400);
    page.SetInvoiceInfo(Record(0, {{"invoiceCode", "011"}}));
    const QImage shot = page.grab().toImage();
    EXPECT_EQ(shot.pixelColor(3, 3), QColor(240, 240, 240));
}

}  // namespace
