// The five multipart uploads of invoice images and attachments.
#include "webservice/CWebServiceClient.h"

#include "foundation/CCommonTool.h"
#include "foundation/CJsonParsing.h"
#include "webservice/AnswerDecoding.h"
#include "webservice/SessionEnding.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>

// The defaults stand for an answer that could not be read: parsed stays false and code stays -1
// unless Upload gets JSON out of the body.
struct CWebServiceClient::UploadAnswer {
    bool parsed = false;
    int code = -1;
    std::string msg;
};

namespace {

// The name the service expects for a scrambled copy: "scan1.jpg" → "scan1_Mi.jpg"; a name
// without "." gets "_Mi" in front of it.
QString ScrambledCopyName(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    // Only the last dot counts, so "a.b.pdf" becomes "a.b_Mi.pdf". A name that starts with its
    // only dot, such as ".png", has dot 0 and becomes "_Mi.png".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return QStringLiteral("_Mi") + name;
    return name.left(dot) + QStringLiteral("_Mi") + name.mid(dot);
}

std::string Field(const QString& coded)
{
    // Coded values are ASCII, so their GBK bytes are the same bytes.
    return coded.toStdString();
}

}  // namespace

// Shared path of the five uploads: it copies each file in scrambled form, posts the copies with
// the caller's coded text fields and reads code and msg from the JSON answer. It neither judges
// the code nor reacts to it; that is left to the callers and Finish.
CWebServiceClient::UploadAnswer CWebServiceClient::Upload(const char* path, const std::vector<QString>& filePaths,
                                                          bool oneFilePart, CHttpsCommon::TextFields fields)
{
    // Declared outside the inner block, so it outlives the temporary folder. The post has to stay
    // inside that block, because the copies are deleted when it ends.
    UploadAnswer result;
    const std::string url = ServiceUrl(path).toStdString();
    {
        // The copies live in a private folder of their own (never beside the user's files, never
        // shared with another upload) and go away with it.
        QTemporaryDir copies(theCommonTool.GetTempWorkPath() + QStringLiteral("upload-XXXXXX"));
        std::vector<QString> copyPaths;
        for (const QString& file : filePaths) {
            // If the folder could not be created, the path is empty and nothing is scrambled. The
            // empty path is still pushed, so copyPaths keeps one entry per input file, in the same
            // order.
            const QString copy = copies.isValid() ? copies.filePath(ScrambledCopyName(file)) : QString();
            if (!copy.isEmpty()) CHttpsCommon::ScrambleFileCopy(file, copy);
            copyPaths.push_back(copy);
        }
        std::string answer;
        const std::string header = AccessTokenHeaderLine(false);
        // With oneFilePart set, only the first path is posted and further ones would be ignored;
        // the callers that set it pass exactly one. The empty check keeps front() from being
        // called on an empty vector.
        if (oneFilePart)
            m_HttpsCommon.PostFile(url, copyPaths.empty() ? QString() : copyPaths.front(), fields, header, answer);
        else
            m_HttpsCommon.PostFiles(url, copyPaths, fields, header, answer);
        // The answer counts up to its first zero byte, like the text it is.
        answer.resize(std::min(answer.size(), answer.find('\0')));
        CJsonParsing json;
        // Parsing alone decides whether an answer counts as received. When it fails, result keeps
        // its defaults and the caller returns -1.
        if (json.Parse(webservice::DecodeAnswerBytes(answer))) {
            result.parsed = true;
            result.code = json.GetInt("code");
            result.msg = json.GetString("msg");
        }
    }
    return result;
}

namespace {

// Hands the message over and handles the session-ending codes when the method's condition holds.
int Finish(int code, const std::string& msg, bool conditionHolds, QString* msgOut)
{
    // The caller decides what counts as a failure. When the condition is false, msgOut is not
    // written, so the caller's string keeps its old content after a success.
    if (conditionHolds) {
        if (msgOut) *msgOut = CWebServiceClient::ToPlainText(msg);
        webservice::HandleSessionEndingCode(code, webservice::SessionEndPolicy::RepeatSignOutCodes);
    }
    return code;
}

}  // namespace

// Sends one scanned image for a batch. There is no message parameter, so Finish gets nullptr and a
// failure shows only in the returned code.
int CWebServiceClient::InputInvoiceScan(QString filePath, int uid, int bid, QString batchNo, QString /*unused*/)
{
    const UploadAnswer answer = Upload("/agent/invoiceScan/inputInvoiceScan", {filePath}, true,
                                       {{"uid", Field(CodedValue(uid))},
                                        {"bid", Field(CodedValue(bid))},
                                        {"batchNo", Field(CodedValue(batchNo))}});
    // Returning before Finish means that no session-ending code is handled for an unreadable
    // answer.
    if (!answer.parsed) return -1;
    // Success is judged here from code and message together, while the annex uploads look at the
    // code alone.
    return Finish(answer.code, answer.msg, !IsSuccessAnswer(answer.code, answer.msg), nullptr);
}

// Sends several files in one request. The posted paths are those of the renamed copies, so the
// original names travel separately, as one text for all files in origFileName.
int CWebServiceClient::UploadAnnexReimb(int uid, int bid, std::vector<QString> filePaths, QString origFileNames,
                                        QString* msg)
{
    const UploadAnswer answer = Upload("/agent/bill/invoice/uploadAnnex", filePaths, false,
                                       {{"uid", Field(CodedValue(uid))},
                                        {"bid", Field(CodedValue(bid))},
                                        {"origFileName", Field(CodedValue(origFileNames))}});
    // On this -1 msg is left untouched, so a caller should not expect a text with it.
    if (!answer.parsed) return -1;
    return Finish(answer.code, answer.msg, answer.code != 0, msg);
}

// Works like UploadAnnexReimb, but the files are attached by invId instead of bid.
int CWebServiceClient::UploadAnnexPur(int uid, int invId, std::vector<QString> filePaths, QString origFileNames,
                                      QString* msg)
{
    const UploadAnswer answer = Upload("/invoicepur/uploadAnnex", filePaths, false,
                                       {{"uid", Field(CodedValue(uid))},
                                        {"invId", Field(CodedValue(invId))},
                                        {"origFileName", Field(CodedValue(origFileNames))}});
    if (!answer.parsed) return -1;
    return Finish(answer.code, answer.msg, answer.code != 0, msg);
}

int CWebServiceClient::InputInvoiceReimb(QString filePath, QString origFileName, int uid, int collectionType, int bid,
                                         QString inputTime, QString* msg)
{
    // Checked before any copy is made. Being offline is reported with a text in msg, unlike the -1
    // for an unreadable answer further down.
    if (!theCommonTool.IsNetworkConnected()) {
        if (msg) *msg = ToPlainText(OfflineAnswer());
        return -1;
    }
    const UploadAnswer answer = Upload("/agent/bill/invoice/inputInvoiceReimb", {filePath}, true,
                                       {{"uid", Field(CodedValue(uid))},
                                        {"collectionType", Field(CodedValue(collectionType))},
                                        {"bid", Field(CodedValue(bid))},
                                        {"origFileName", Field(CodedValue(origFileName))},
                                        {"inputTime", Field(CodedValue(inputTime))}});
    if (!answer.parsed) return -1;
    return Finish(answer.code, answer.msg, !IsSuccessAnswer(answer.code, answer.msg), msg);
}

// Differs from InputInvoiceReimb in three ways: it sends no bid, does not test the network first,
// and treats every nonzero code as a failure whatever the message says.
int CWebServiceClient::InputInvoicePur(QString filePath, QString origFileName, int uid, int collectionType,
                                       QString inputTime, QString* msg)
{
    const UploadAnswer answer = Upload("/invoicepur/inputInvoicePur", {filePath}, true,
                                       {{"uid", Field(CodedValue(uid))},
                                        {"collectionType", Field(CodedValue(collectionType))},
                                        {"origFileName", Field(CodedValue(origFileName))},
                                        {"inputTime", Field(CodedValue(inputTime))}});
    if (!answer.parsed) return -1;
    return Finish(answer.code, answer.msg, answer.code != 0, msg);
}
