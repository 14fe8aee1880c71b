#pragma once
// Stops a page's read of a workbook from its busy box (its 取消, or its close) once an .xls reader
// process of this process is at work, and watches that reader go.

#include "support/BusyBoxCancel.h"
#include "support/BusyPageHelper.h"
#include "support/CostlyXlsWorkbook.h"

#include <memory>

namespace testsupport {

class XlsReadCancel {
public:
    explicit XlsReadCancel(BusyBoxCancel::By by = BusyBoxCancel::By::CancelButton)
        : m_cancel([this] { return (m_reader = XlsReaders().value(0)) != 0; },
                   [this] { m_watch = std::make_unique<HelperGoneWatch>(m_reader); }, by)
    {
    }

    // What the box showed when it was stopped (see BusyBoxCancel).
    const BusyBoxCancel& Box() const { return m_cancel; }
    // Whether the reader at work then was ended and reaped by the program, within kPatientMs.
    bool ReaderGoneByItself() { return m_watch && m_watch->GoneByItself(); }

private:
    int m_reader = 0;
    std::unique_ptr<HelperGoneWatch> m_watch;
    BusyBoxCancel m_cancel;  // last: its calls use the members above
};

}  // namespace testsupport
