#pragma once
// What the fuzz targets that lay out invoice faces share: an offscreen GUI application with the
// program's font substitutions, and invoice fields read from "key byte + value" lines. Each
// target is one source file, so the hooks below are defined here once per target.

#include "foundation/InvoiceInfo.h"
#include "uikit/FontSetup.h"

#include <QByteArray>
#include <QGuiApplication>
#include <cstdint>
#include <span>

// Fontconfig keeps the patterns of every font fallback it resolves for the life of the process;
// Qt's font database never hands them back, so they are not leaks of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Lives until the process ends, like the program's own application object: tearing Qt down
    // from exit handlers races the targets' static renderers.
    static QGuiApplication* app = new QGuiApplication(*argc, *argv);
    Q_UNUSED(app);
    uikit::InstallFontSubstitutions();
    return 0;
}

namespace facefuzz {

// One field per non-empty line: the first byte picks the key (modulo the list), the rest is the
// UTF-8 value.
inline void AppendKeyedFields(const QByteArray& lines, std::span<const char* const> keys, InvoiceInfo& invoice)
{
    for (const QByteArray& line : lines.split('\n')) {
        if (line.isEmpty())
            continue;
        InvFieldInfo field;
        field.CloudName = QString::fromLatin1(keys[static_cast<uint8_t>(line[0]) % keys.size()]);
        field.FieldName = field.CloudName;
        field.strValue = QString::fromUtf8(line.mid(1));
        invoice.val.push_back(field);
    }
}

}  // namespace facefuzz
