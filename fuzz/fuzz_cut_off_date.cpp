// Arbitrary stored cut-off texts of the cross-year check, shown on the invoice check page, then a
// few months chosen and a save. Whatever the text, a save sends either the stored text unchanged
// or a whole date the lists show, and the day list always fits a month.
#include "admin/CPageSysManageBillCheckSet.h"
#include "foundation/CGlobalConfig.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/NetworkProbe.h"

#include <QApplication>
#include <QComboBox>
#include <QRegularExpression>

#include <cstdint>
#include <cstdlib>

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(*argc, *argv);
    Q_UNUSED(app);
    // Saves stay on this machine: off line the web object answers without sending.
    platform::SetNetworkProbe([] { return false; });
    platform::SetMessagePresenter([](const platform::MessageRequest&) { return int(platform::AnswerOk); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    // Byte 0: the year of the clock; bytes 1 and 2: months chosen afterwards; the rest: the text.
    static platform::TestClock clock(QDateTime(QDate(2000, 1, 1), QTime(12, 0)));
    clock.set(QDateTime(QDate(1996 + data[0] % 8, 6, 1), QTime(12, 0)));
    theConfig.m_InvoiceSetups.checkCrossYear = 1;
    theConfig.m_InvoiceSetups.checkCrossYearText =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 3), static_cast<qsizetype>(size - 3));
    const QString stored = theConfig.m_InvoiceSetups.checkCrossYearText;

    static CPageSysManageBillCheckSet* page = new CPageSysManageBillCheckSet;
    page->ShowCheckSettings();
    for (int i = 1; i <= 2; ++i) {
        if (data[i] & 0x80)
            continue;
        page->monthList()->setCurrentIndex(data[i] % 12);
        page->OnMonthChange();
    }

    QComboBox* days = page->dayList();
    if (days->count() < 28 || days->count() > 31 || days->currentIndex() >= days->count())
        std::abort();
    const QString sent = page->CutOffText();
    static const QRegularExpression wholeDate(QStringLiteral("^(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])$"));
    if (sent != stored && !wholeDate.match(sent).hasMatch())
        std::abort();
    page->OnSave();
    if (theConfig.m_InvoiceSetups.checkCrossYearText != stored)
        std::abort();  // an off-line save stores nothing
    return 0;
}
