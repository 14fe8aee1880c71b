#pragma once
// Pressing on a face page and catching the goods-list dialog the press opens.

#include "invoiceface/CDlgShowVirtualImageSalesList.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

namespace facetest {

// Presses at p and returns the goods-row count of the goods-list dialog that opened, or -1.
inline int PressAndCatchDialog(QWidget& page, QPoint p)
{
    int seenRows = -1;
    QTimer::singleShot(0, [&seenRows] {
        if (auto* dialog = qobject_cast<CDlgShowVirtualImageSalesList*>(QApplication::activeModalWidget())) {
            seenRows = static_cast<int>(dialog->m_vecGoodsRows.size());
            dialog->reject();
        }
    });
    QTest::mouseClick(&page, Qt::LeftButton, Qt::NoModifier, p);
    QCoreApplication::processEvents();
    return seenRows;
}

}  // namespace facetest
