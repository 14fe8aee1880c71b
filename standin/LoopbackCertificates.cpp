/*
 * Writes an extension file and then runs the openssl tool three times to make a CA, a server key
 * with its signing request, and the server certificate signed by that CA. The first failing step
 * ends the work, and the output paths are filled in only after the last step succeeds.
 */
#include "standin/LoopbackCertificates.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

namespace standin {

namespace {

bool RunOpenssl(const QStringList& arguments, const QString& folder, std::string* error)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), arguments);
    // Covers a tool that cannot be started, one that runs over 60 seconds, a crash and a non-zero
    // exit code. Merged channels put the tool's error output into the message.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (error) {
            *error = "openssl " + arguments.join(' ').toStdString() + " failed: " +
                     QString::fromLocal8Bit(process.readAll()).toStdString() + process.errorString().toStdString();
        }
        return false;
    }
    return true;
}

}  // namespace

bool LoopbackCertificates::Create(const std::string& folder, LoopbackCertificates* out, std::string* error)
{
    // The inner block closes the extension file, which flushes it to disk before openssl reads it.
    const QString dir = QString::fromStdString(folder);
    {
        QFile extensions(dir + QStringLiteral("/server.ext"));
        if (!extensions.open(QIODevice::WriteOnly)) {
            if (error) *error = "cannot write " + extensions.fileName().toStdString();
            return false;
        }
        // TLS clients match the address they connect to against subjectAltName, so both the IP and
        // the host name are listed.
        extensions.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n"
                         "basicConstraints=CA:FALSE\n"
                         "keyUsage=digitalSignature,keyEncipherment\n"
                         "extendedKeyUsage=serverAuth\n");
    }
    // The order matters: the last step reads the files of the first two. The names are relative
    // because openssl runs inside the folder.
    const QStringList steps[] = {
        {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "3650",
         "-subj", "/CN=Talvorium Stand-in Test CA"},
        {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"},
        {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out",
         "server.pem", "-days", "825", "-extfile", "server.ext"},
    };
    for (const QStringList& step : steps) {
        if (!RunOpenssl(step, dir, error)) return false;
    }
    out->caFile = folder + "/ca.pem";
    out->certFile = folder + "/server.pem";
    out->keyFile = folder + "/server.key";
    return true;
}

}  // namespace standin
