// The column dictionary file and the template texts of the service: "TitleField.xml" read, merged,
// listed per view and written back; the same bytes as an export template's column text.
#include "foundation/CGlobalConfig.h"
#include "foundation/TitleFieldFile.h"
#include "webservice/CWebServiceClient.h"

#include <QByteArray>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    QString version;
    std::vector<TitleFieldInfo> fields;
    TitleFieldFile::Parse(bytes, version, fields);
    theConfig.MergeTitleFields(fields, fields);
    int sink = 0;
    for (int view = 0; view <= 6; ++view) {
        int maxOrder = 0;
        sink += static_cast<int>(theConfig.GetVisibleTitleFields(view, maxOrder).size()) + maxOrder;
    }
    if (!TitleFieldFile::HasDamagedEntry(fields)) {
        // What is written reads back as the same columns.
        std::vector<TitleFieldInfo> again;
        QString againVersion;
        TitleFieldFile::Parse(TitleFieldFile::Serialize(version, fields), againVersion, again);
        if (again.size() != fields.size()) __builtin_trap();
    }

    const auto columns = CWebServiceClient::ParseTemplateColumns(QString::fromUtf8(bytes));
    QString joined;
    QString error;
    sink += CWebServiceClient::TemplateText(columns, &joined, &error) ? 1 : 0;
    sink += static_cast<int>(columns.size());
    volatile int keep = sink;
    (void)keep;
    return 0;
}
