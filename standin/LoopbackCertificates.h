#pragma once
// A private CA and a server certificate for 127.0.0.1/localhost, made with the openssl tool at
// run time, for the stand-in's TLS mode.

#include <string>

namespace standin {

struct LoopbackCertificates {
    std::string caFile;    // the CA certificate a client trusts
    std::string certFile;  // the server's certificate
    std::string keyFile;   // the server's private key

    // Creates the files in folder (which must exist). False with a message when openssl fails.
    static bool Create(const std::string& folder, LoopbackCertificates* out, std::string* error);
};

}  // namespace standin
