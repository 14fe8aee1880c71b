#pragma once
// Answer readers that the bill invoice and purchase invoice endpoints share: ignored warnings,
// automatic binding and attachment lists.

#include "foundation/InvoiceInfo.h"
#include "webservice/EndpointAnswer.h"

#include <json/value.h>

#include <QString>
#include <functional>
#include <vector>

namespace webservice {

// One attachment as the lists name it: the file on the service and the name for the user.
struct AttachmentFile {
    QString path;
    QString name;
};

// Message (always), then the check results of "data"."linkInfo" appended to `checks` whatever
// the code. -1 with nothing written when the answer is not JSON.
int ReadIgnoredWarnings(const EndpointAnswer& answer, std::vector<CheckInfo>& checks, QString& msg);
// "data" as text on code 0, the message on a negative code, nothing on a positive one.
int ReadBindingAnswer(const EndpointAnswer& answer, QString& text);
// Message (always); both lists emptied after any JSON answer, then one entry per element of the
// "data" array on code 0.
int ReadAttachmentFiles(const EndpointAnswer& answer, std::vector<QString>& paths, std::vector<QString>& names,
                        QString& msg, const std::function<AttachmentFile(const Json::Value&)>& readOne);

// Plain text of an element's member; empty when missing.
QString AttachmentText(const Json::Value& element, const char* key);
// A bill attachment's stored file and name. With `original` (and an "inputTime") the path names
// the uploaded original: "invoiceimg" becomes "originalImgs" and the file is
// "<stamp>_<origFileName>" in the same folder.
AttachmentFile BillAttachmentFile(const Json::Value& element, bool original);
// "2021-03-05 14:07:09.5" → "20210305140709500": digits only, fractions padded to three.
QString InputTimeStamp(QString inputTime);

}  // namespace webservice
