// The update service's texts: the version answer read every way its callers read it, the check
// that guards the setup file's name, and the splitting of the release notes into lines.
#include "shell/CCUpdateDlg.h"
#include "shell/UpdateVersionAnswer.h"
#include "webservice/CWebServiceClient.h"

#include <QByteArray>
#include <QRegularExpression>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const UpdateVersionAnswer answer(text);
    const QString current = CWebServiceClient::GetCurrVersion();
    int sink = answer.demandsUpdate(current) + answer.offersNewerVersion(current);
    sink += int(answer.sizeText().size() + answer.newestVersion().size() + answer.flag().size()
                + answer.newestVersionForAbout().size());
    // A demand always comes with a flag of "1" and a size part.
    if (answer.demandsUpdate(current) && (answer.flag() != QLatin1String("1") || !text.contains(QLatin1Char('#'))))
        __builtin_trap();

    // Whatever passes the name check stays inside the folder it is put in.
    const QString versionText = answer.updateVersionText();
    if (CCUpdateDlg::IsSafeVersionText(versionText)) {
        static const QRegularExpression harmless(QStringLiteral("\\A[A-Za-z0-9._]+\\z"));
        if (!harmless.match(versionText).hasMatch() || versionText.contains(QLatin1String("..")))
            __builtin_trap();
    }

    QString lines;
    CWebServiceClient::SplitNotesLines(text, lines);
    // Every mark is taken, however many ampersands stand together.
    if (lines.contains(QLatin1String("&&&")))
        __builtin_trap();
    sink += int(lines.size());
    volatile int keep = sink;
    (void)keep;
    return 0;
}
