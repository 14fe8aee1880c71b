#pragma once
// The multipart uploader: posts files with text fields and one extra header line, and the
// byte-wise transfer scramble that uploaded (and some downloaded) files pass through.
// Every transfer has its own answer buffer, so uploads may run on several threads at once.

#include <QString>
#include <map>
#include <string>
#include <vector>

class CHttpsCommon {
public:
    // Text fields go out in the byte order of their names (a sorted map), after the file part.
    using TextFields = std::map<std::string, std::string>;

    CHttpsCommon() = default;
    virtual ~CHttpsCommon() = default;
    CHttpsCommon(const CHttpsCommon&) = delete;
    CHttpsCommon& operator=(const CHttpsCommon&) = delete;

    // Posts the file as the part "file" (its own base name as file name, sent in GBK) and the
    // text fields. The answer bytes land in answer. Returns their number, -1 when the transfer
    // fails (after writing libcurl's error line to stderr), 0 when no transfer could start.
    int PostFile(const std::string& url, const QString& filePath, TextFields fields, std::string headerLine,
                 std::string& answer);
    // As PostFile, with all files in one part "files" (a nested multipart/mixed, in list order).
    int PostFiles(const std::string& url, const std::vector<QString>& filePaths, TextFields fields,
                  std::string headerLine, std::string& answer);

    // Writes destination as the source with every byte XORed with the transfer key (the two may
    // be the same file). 0 on success; -1 when the source is missing, unreadable or empty, or the
    // destination cannot be written.
    static int ScrambleFileCopy(const QString& source, const QString& destination);
    // The same on bytes in memory.
    static void ScrambleBytes(char* data, size_t size);

private:
    int Post(const std::string& url, const std::vector<QString>& filePaths, bool oneFilePart,
             const TextFields& fields, const std::string& headerLine, std::string& answer);
};
