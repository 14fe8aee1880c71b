#pragma once
// The remembered sign-in data of this computer.

#include <QString>
#include <vector>

// One remembered sign-in key: the key the service returned at the last sign-in of a mobile number.
struct LoginKey
{
    QString Mobile;
    QString Key;
    int fromFile = 0;  // 1 for keys read from the settings file, 0 for keys added by a sign-in
};

struct LoginInfo
{
    QString UserName;      // mobile number, when it is remembered
    QString PassWord;      // in memory only; remembered in the desktop keyring, never in the file
    int SaveUserName = 0;
    int SavePassWord = 0;
    int LoginState = 0;    // kept as the file has it
    std::vector<LoginKey> vecLoginKey;
};
