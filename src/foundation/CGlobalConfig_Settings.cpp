// Scan settings and the remembered sign-in in "ParvaneSettingInfo.xml".

#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/XmlTree.h"
#include "platform/PasswordVault.h"

namespace {

const QString kConfigVersion = QStringLiteral("ConfigVersion");
const QString kVersion = QStringLiteral("Version");
const QString kSystemSetting = QStringLiteral("SystemSetting");
const QString kPageScanInfo = QStringLiteral("PageScanInfo");
const QString kScanPara = QStringLiteral("ScanPara");
const QString kLoginInfo = QStringLiteral("LoginInfo");
const QString kLoginKey = QStringLiteral("LoginKey");
const QString kUserName = QStringLiteral("UserName");
const QString kPassWord = QStringLiteral("PassWord");
const QString kSaveUserName = QStringLiteral("SaveUserName");
const QString kSavePassWord = QStringLiteral("SavePassWord");
const QString kLoginState = QStringLiteral("LoginState");
const QString kMobile = QStringLiteral("Mobile");
const QString kKey = QStringLiteral("Key");

// The integer fields of ScanPara in file order; "ImagePath" follows them.
struct ScanField {
    const char* name;
    int ScanPara::*member;
};
// ReadScanSetting and WriteScanSetting both walk this table, so a row added here is read and
// written without further code. The names are the attribute names in the file; changing one
// orphans the values already saved under it.
constexpr ScanField kScanFields[] = {
    {"ShowScanUI", &ScanPara::ShowScanUI},
    {"ImageFormat", &ScanPara::ImageFormat},
    {"ScannerFileType", &ScanPara::ScannerFileType},
    {"Bright", &ScanPara::Bright},
    {"Contrast", &ScanPara::Contrast},
    {"Resolution", &ScanPara::Resolution},
    {"FilterColor", &ScanPara::FilterColor},
    {"Rotate", &ScanPara::Rotate},
    {"ImageInvert", &ScanPara::ImageInvert},
    {"TwoSidedScan", &ScanPara::TwoSidedScan},
    {"ManuscriptSize", &ScanPara::ManuscriptSize},
    {"AutoRotate", &ScanPara::AutoRotate},
    {"AutoScanImageRec", &ScanPara::AutoScanImageRec},
    {"FilterBlankPage", &ScanPara::FilterBlankPage},
};
const QString kImagePath = QStringLiteral("ImagePath");

QString WorkCopyPath()
{
    return theCommonTool.EnsureWorkFile(CGlobalConfig::kSettingFile);
}

// Gives an empty string when the root or the version element is absent, so two documents without a
// version compare as equal.
QString VersionOf(const XmlDocument& document)
{
    const XmlElement* root = document.rootOrNull();
    const XmlElement* version = root ? root->child(kConfigVersion) : nullptr;
    return version ? version->attribute(kVersion) : QString();
}

// Visits the elements in document order and hands them over as non-const, because WriteScanSetting
// changes them in place.
template <typename Visit>
void ForEachScanPara(XmlElement& root, Visit visit)
{
    for (XmlElement* system : root.children(kSystemSetting))
        for (XmlElement* page : system->children(kPageScanInfo))
            for (XmlElement* para : page->children(kScanPara))
                visit(*para);
}

// Copies the remembered sign-in of one settings document into another; the password attribute
// is always left empty.
void CarrySignInOver(const XmlElement& from, XmlElement& toRoot)
{
    // Only the first LoginInfo element of the target is filled, and it is created when the target
    // has none.
    XmlElement* target = toRoot.child(kLoginInfo);
    if (!target)
        target = &toRoot.appendChild(kLoginInfo);
    for (const QString& name : {kUserName, kPassWord, kSaveUserName, kSavePassWord, kLoginState})
        target->setAttribute(name, from.attribute(name));
    // Has to follow the loop above, which copies the password attribute along with the others.
    target->setAttribute(kPassWord, QString());
    // Keys already in the target go first, so that it ends up with exactly the keys of the source.
    target->removeChildren(kLoginKey);
    for (const XmlElement* key : from.children(kLoginKey)) {
        XmlElement& copy = target->appendChild(kLoginKey);
        copy.setAttribute(kMobile, key->attribute(kMobile));
        copy.setAttribute(kKey, key->attribute(kKey));
    }
}

}  // namespace

void CGlobalConfig::UpdateSettingFile()
{
    const QString workPath = WorkCopyPath();
    XmlDocument work;
    // The result is not tested here; the isEmpty checks below decide how a work copy without
    // content is treated.
    work.load(workPath);

    XmlDocument shipped;
    if (!shipped.load(theCommonTool.GetExePath() + kSettingFile))
        return;  // nothing to replace the work copy with
    // Versions are compared for equality only, so an older program copy replaces a newer work copy
    // as well. The isEmpty test matters when neither document has a version: an empty work copy is
    // still replaced.
    if (VersionOf(work) == VersionOf(shipped) && !work.isEmpty())
        return;

    // A new version brings new defaults, but the user's remembered sign-in must survive it.
    if (!work.isEmpty())
        if (const XmlElement* signIn = work.root().child(kLoginInfo))
            CarrySignInOver(*signIn, shipped.root());
    // Writes the program's document, by now holding the carried sign-in, over the work copy; scan
    // settings changed by the user are not carried.
    shipped.save(workPath);
}

void CGlobalConfig::ReadScanSetting()
{
    XmlDocument document;
    if (!document.load(WorkCopyPath()))
        return;
    // Each ScanPara element overwrites the same members, so with several elements the last one
    // counts; with none, m_ScanPara keeps its values.
    ForEachScanPara(document.root(), [this](XmlElement& para) {
        for (const ScanField& field : kScanFields)
            m_ScanPara.*field.member = para.intAttribute(QLatin1String(field.name));
        // The text field is handled apart from the table, whose member pointers fit int fields
        // only.
        m_ScanPara.ImagePath = para.attribute(kImagePath);
        // The blank-page filter is not taken from the file; the scan settings page sets it.
        m_ScanPara.FilterBlankPage = 0;
    });
}

bool CGlobalConfig::WriteScanSetting()
{
    // The existing file is loaded first and changed in place, so that its other elements, such as
    // the sign-in, are saved back with it.
    const QString path = WorkCopyPath();
    XmlDocument document;
    if (!document.load(path))
        return false;  // never replace an unreadable file by an empty one
    ForEachScanPara(document.root(), [this](XmlElement& para) {
        for (const ScanField& field : kScanFields)
            para.setAttribute(QLatin1String(field.name), m_ScanPara.*field.member);
        para.setAttribute(kImagePath, m_ScanPara.ImagePath);
    });
    return document.save(path);
}

void CGlobalConfig::ReadLoginInfo()
{
    XmlDocument document;
    if (!document.load(WorkCopyPath()))
        return;
    bool clearTextInFile = false;
    // The single fields end up with the values of the last LoginInfo element, while the login keys
    // of all elements are added to vecLoginKey.
    for (const XmlElement* info : document.root().children(kLoginInfo)) {
        m_LoginInfo.UserName = info->attribute(kUserName);
        m_LoginInfo.PassWord = info->attribute(kPassWord);
        m_LoginInfo.SaveUserName = info->intAttribute(kSaveUserName);
        m_LoginInfo.SavePassWord = info->intAttribute(kSavePassWord);
        m_LoginInfo.LoginState = info->intAttribute(kLoginState);
        // Accumulates over the elements, so a password found in an earlier one is still noticed
        // when a later one has none.
        clearTextInFile = clearTextInFile || !m_LoginInfo.PassWord.isEmpty();
        for (const XmlElement* key : info->children(kLoginKey))
            m_LoginInfo.vecLoginKey.push_back({key->attribute(kMobile), key->attribute(kKey), 1});
    }

    if (clearTextInFile) {
        // A file of an older version may hold the password itself: move it to the keyring and
        // take it out of the file.
        WriteLoginInfo();
        // The vault look-up below is skipped, as m_LoginInfo was already filled from the file.
        return;
    }
    if (!m_LoginInfo.SavePassWord)
        return;
    // The vault is keyed by user name; without one there is nothing to look up and a default
    // result takes the place of the read.
    const platform::VaultReadResult stored = m_LoginInfo.UserName.isEmpty()
        ? platform::VaultReadResult{}
        : platform::CurrentPasswordVault().read(m_LoginInfo.UserName);
    if (stored.status == platform::VaultStatus::Ok) {
        m_LoginInfo.PassWord = stored.password;
    } else {
        m_LoginInfo.PassWord.clear();
        m_LoginInfo.SavePassWord = 0;  // no keyring, no password: only the user name is remembered
    }
}

// Settles the vault first and the file second, because the saved SavePassWord depends on whether
// the vault took the password.
void CGlobalConfig::WriteLoginInfo()
{
    const QString path = WorkCopyPath();
    XmlDocument document;
    if (!document.load(path))
        return;  // never replace an unreadable file by an empty one
    XmlElement& root = document.root();
    XmlElement* info = root.child(kLoginInfo);
    // Taken before the attribute is overwritten below; it tells whose vault entry may have to be
    // removed.
    const QString previousUser = info ? info->attribute(kUserName) : QString();

    platform::PasswordVault& vault = platform::CurrentPasswordVault();
    // Becomes true only when the vault confirms the write. After a change from user A to B with a
    // kept password, B's entry is written and A's removed; if A stops saving the password, A's own
    // entry is removed.
    bool passwordKept = false;
    if (m_LoginInfo.SavePassWord && !m_LoginInfo.UserName.isEmpty() && !m_LoginInfo.PassWord.isEmpty())
        passwordKept = vault.write(m_LoginInfo.UserName, m_LoginInfo.PassWord) == platform::VaultStatus::Ok;
    // Forget a password that is no longer to be remembered.
    if (!previousUser.isEmpty() && (previousUser != m_LoginInfo.UserName || !passwordKept))
        vault.remove(previousUser);
    // Covers a new user whose password is not kept but who may have an entry from earlier. The
    // comparison with previousUser avoids a second removal of the same name.
    if (!passwordKept && !m_LoginInfo.UserName.isEmpty() && m_LoginInfo.UserName != previousUser)
        vault.remove(m_LoginInfo.UserName);

    // ReadLoginInfo collects the keys of all LoginInfo elements, so keys left in a later element
    // would come back as duplicates of those written to the first one.
    for (XmlElement* each : root.children(kLoginInfo))
        each->removeChildren(kLoginKey);
    if (info) {
        info->setAttribute(kUserName, m_LoginInfo.UserName);
        info->setAttribute(kPassWord, QString());
        info->setAttribute(kSaveUserName, m_LoginInfo.SaveUserName);
        // Stored as 0 when the vault did not take the password, so the next ReadLoginInfo does not
        // look for one. The member in memory stays as it was.
        info->setAttribute(kSavePassWord, passwordKept ? m_LoginInfo.SavePassWord : 0);
        info->setAttribute(kLoginState, m_LoginInfo.LoginState);
        for (const LoginKey& key : m_LoginInfo.vecLoginKey) {
            XmlElement& element = info->appendChild(kLoginKey);
            element.setAttribute(kMobile, key.Mobile);
            element.setAttribute(kKey, key.Key);
        }
    }
    // Every LoginInfo element loses its clear-text password, not only the first.
    for (XmlElement* each : root.children(kLoginInfo))
        if (each->hasAttribute(kPassWord))
            each->setAttribute(kPassWord, QString());
    document.save(path);
}
