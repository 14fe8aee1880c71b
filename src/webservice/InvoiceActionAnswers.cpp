/*
 * Turns endpoint answers into results for the caller. Each of the three readers gives -1 for an
 * answer that did not parse, otherwise passes on the message or data its code calls for and ends
 * with the answer's own result(). Attachment lists are read through a callback that makes one file
 * from one element. BillAttachmentFile makes such a file, working out the user's name and the
 * service path separately and using InputTimeStamp when the original upload is wanted.
 */
#include "webservice/InvoiceActionAnswers.h"

#include "foundation/CJsonParsing.h"
#include "webservice/AnswerMembers.h"
#include "webservice/CWebServiceClient.h"
#include "webservice/InvoiceAnswerReader.h"

namespace webservice {

int ReadIgnoredWarnings(const EndpointAnswer& answer, std::vector<CheckInfo>& checks, QString& msg)
{
    if (!answer.parsed()) return -1;
    answer.messageAlways(&msg);
    // The check results come back whatever the code says, appended to the caller's list.
    InvoiceAnswerReader::ReadLinkInfo(answer.data(), InvoiceAnswerReader::CheckSet::All, checks);
    return answer.result();
}

int ReadBindingAnswer(const EndpointAnswer& answer, QString& text)
{
    if (!answer.parsed()) return -1;
    if (answer.code() == 0)
        text = CWebServiceClient::ToUrlSafeText(CJsonParsing::ToString(answer.data()));
    else if (answer.code() < 0)
        text = CWebServiceClient::ToUrlSafeText(answer.message());
    return answer.result();
}

int ReadAttachmentFiles(const EndpointAnswer& answer, std::vector<QString>& paths, std::vector<QString>& names,
                        QString& msg, const std::function<AttachmentFile(const Json::Value&)>& readOne)
{
    if (!answer.parsed()) return -1;
    answer.messageAlways(&msg);
    // Emptied before the code is looked at, so a refused request leaves no files of an earlier
    // call in the lists.
    paths.clear();
    names.clear();
    if (answer.code() != 0) return answer.result();
    const Json::Value& data = answer.data();
    if (!data.isArray()) return answer.result();
    for (const Json::Value& element : data) {
        // Each element adds one entry to both lists, so the same index names the same file in
        // each.
        AttachmentFile file = readOne(element);
        paths.push_back(std::move(file.path));
        names.push_back(std::move(file.name));
    }
    return answer.result();
}

QString AttachmentText(const Json::Value& element, const char* key)
{
    return PlainTextOf(element, key);
}

QString InputTimeStamp(QString inputTime)
{
    inputTime.remove(QLatin1Char('-'));
    inputTime.remove(QLatin1Char(' '));
    inputTime.remove(QLatin1Char(':'));
    // Fractions of a second are written with three digits.
    qsizetype decimals = inputTime.size() - 1 - inputTime.indexOf(QLatin1Char('.'));
    // With "20210305140709.5" the dot is at 14 of 16 characters, so decimals is 1 and two zeros
    // follow. Without a dot indexOf gives -1 and decimals is the whole length, so a full time
    // stamp gets no zeros. The dot has to stay until this count is done.
    for (; decimals < 3; ++decimals) inputTime += QLatin1Char('0');
    inputTime.remove(QLatin1Char('.'));
    return inputTime;
}

AttachmentFile BillAttachmentFile(const Json::Value& element, bool original)
{
    const QString storedPath = AttachmentText(element, "imgPath");
    const QString inputTime = AttachmentText(element, "inputTime");
    const bool hasName = HasMember(element, "origFileName");
    const QString uploadName = AttachmentText(element, "origFileName");

    AttachmentFile file;
    if (!hasName) {
        file.name.clear();
    } else if (inputTime.isEmpty()) {
        // Older attachments: the upload's name with the extension of the stored file.
        const qsizetype dot = uploadName.lastIndexOf(QLatin1Char('.'));
        const QString stem = dot < 0 ? QString() : uploadName.left(dot);
        const qsizetype storedDot = storedPath.lastIndexOf(QLatin1Char('.'));
        // "scan.png" stored as "x/ab.jpg" gets the name "scan.jpg".
        file.name = stem + (storedDot < 0 ? storedPath : storedPath.mid(storedDot));
    } else {
        file.name = uploadName;
    }

    if (!original || inputTime.isEmpty()) {
        file.path = storedPath;
        return file;
    }
    QString path = storedPath;
    // An OFD document is stored together with its picture: "a.ofd,a.jpg".
    if (path.contains(QLatin1String(".ofd,"))) path = path.left(path.indexOf(QLatin1String(".ofd")) + 4);
    // The original's file name is built from the upload name; without one the stored path is the
    // answer, already cut to its OFD part.
    if (uploadName.isEmpty()) {
        file.path = path;
        return file;
    }
    path.replace(QLatin1String("invoiceimg"), QLatin1String("originalImgs"));
    // Keeps the folder with its slash: "invoiceimg/7/a.jpg" has become "originalImgs/7/" here, and
    // the stamp, an underscore and the upload name follow.
    path = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
    file.path = path + InputTimeStamp(inputTime) + QLatin1Char('_') + uploadName;
    return file;
}

}  // namespace webservice
