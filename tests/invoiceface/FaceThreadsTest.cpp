/*
 * Draws one sample record under each listed type code, first on the test's own thread and then on
 * eight threads at once, and expects equal pictures. Each thread has its own renderer, so a
 * difference would point to state shared between renderers.
 */
#include "FaceTestRecords.h"

#include "invoiceface/InvoiceFaceRenderer.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using facetest::Record;

namespace {

InvoiceInfo SampleOf(int code)
{
    return Record(code, {{"invoiceCode", "011002100111"},
                         {"invoiceNumber", "12345678"},
                         {"billingDate", "2024-03-01"},
                         {"purchaserName", "北京测试有限公司"},
                         {"salesName", "上海样例商贸有限公司"},
                         {"amountTax", "1130.00"},
                         {"totalAmount", "1000.00"},
                         {"invoiceLists", "commodityName:笔&0_0&quantity:2&&commodityName:纸"}});
}

std::vector<QImage> RenderEveryCode()
{
    std::vector<QImage> images;
    // One renderer serves all codes in turn, so a picture also depends on SetInvoiceInfo fully
    // replacing the record before.
    InvoiceFaceRenderer renderer;
    for (int code : facetest::kAllTypeCodes) {
        renderer.SetInvoiceInfo(SampleOf(code));
        images.push_back(renderer.RenderImage(QSize(480, 300)));
    }
    return images;
}

TEST(FaceThreads, EightThreadsDrawEqualPictures)
{
    const std::vector<QImage> reference = RenderEveryCode();
    std::vector<std::vector<QImage>> results(8);
    {
        // The jthreads join when this block closes, before the results are read. The vector of
        // results already has its eight elements, so the captured references stay valid.
        std::vector<std::jthread> threads;
        for (auto& result : results)
            threads.emplace_back([&result] { result = RenderEveryCode(); });
    }
    for (const auto& result : results) {
        ASSERT_EQ(result.size(), reference.size());
        for (size_t i = 0; i < reference.size(); ++i)
            EXPECT_TRUE(result[i] == reference[i]) << facetest::kAllTypeCodes[i];
    }
}

TEST(FaceThreads, EmptySizeGivesNoImage)
{
    InvoiceFaceRenderer renderer;
    EXPECT_TRUE(renderer.RenderImage(QSize(0, 10)).isNull());
}

}  // namespace
