#pragma once
// The last look at a downloaded setup program before it is started: only the very file its
// download wrote, still a regular file directly inside the private temporary folder, may run.
// Nothing put there, linked or swapped in after the download is ever started.

#include "webservice/CWebServiceClient.h"

#include <QString>

class SetupFileCheck
{
public:
    // True when path is a regular file (not a link) directly inside privateFolder, that folder
    // belongs to this user and is closed to everyone else, and the file is the same file system
    // entry of the same size as written.
    static bool MayStart(const QString& path, const QString& privateFolder,
                         const CWebServiceClient::WrittenFile& written);
};
