#pragma once
// A bare libcurl client for the stand-in's own tests, independent of the program's transport.

#include <curl/curl.h>
#include <string>
#include <vector>

namespace standintest {

struct CurlAnswer {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;
};

struct MimeFile {
    std::string name;
    std::string fileName;  // bytes as sent
    std::string content;
};

struct MimeText {
    std::string name;
    std::string value;
};

// POSTs body with the given header lines (libcurl list syntax: "name;" sends an empty value).
CurlAnswer PostForm(const std::string& url, const std::string& body, const std::vector<std::string>& headers = {});
CurlAnswer Get(const std::string& url);
// Files first (several under one name become a nested multipart/mixed part), then the text parts.
CurlAnswer PostMultipart(const std::string& url, const std::vector<MimeFile>& files, const std::vector<MimeText>& texts,
                         bool nestFiles, const std::vector<std::string>& headers = {});

}  // namespace standintest
