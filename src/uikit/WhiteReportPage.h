#pragma once
// The look of the report pages: white ground and boxes, black text, 宋体 9 pt.

class QWidget;

namespace uikit {

void ApplyWhiteReportPage(QWidget& page);

}  // namespace uikit
