#include "standin/DataFolder.h"

#include "foundation/OutputFile.h"
#include "standin/model/ModelSnapshot.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <mutex>
#include <utility>
#include <vector>

namespace standin {

namespace {

const char* const kStateFile = "state.json";
const char* const kFilesFolder = "files";
// Lists the stored files already written: the server path each is served under and whether it
// travels scrambled. The name on disk is made from the server path.
const char* const kFileIndex = "files.json";

// The name a stored file has on disk. Server paths carry names users chose (any length, any
// character), so they never become file names.
QString DiskName(const std::string& serverPath)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::fromStdString(serverPath), QCryptographicHash::Sha256).toHex());
}

bool WriteWhole(const QString& path, const QByteArray& bytes, std::string* error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    OutputFile file(path);
    if (!file.open() || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error) *error = "cannot write " + path.toStdString() + ": " + file.errorString().toStdString();
        file.cancelWriting();
        return false;
    }
    return true;
}

// The list of stored files in "files.json": {"files": [{"path": text, "scrambled": bool}, ...]}.
// False when the file is missing, unreadable or of another layout.
bool ReadFileIndex(const QString& path, std::map<std::string, bool>* index)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QJsonParseError parsed;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parsed);
    if (parsed.error != QJsonParseError::NoError || !document.isObject()) return false;
    const QJsonValue files = document.object().value("files");
    if (!files.isArray()) return false;
    for (const QJsonValue& value : files.toArray()) {
        const QJsonObject entry = value.toObject();
        const QJsonValue serverPath = entry.value("path");
        const QJsonValue scrambled = entry.value("scrambled");
        if (!value.isObject() || !serverPath.isString() || serverPath.toString().isEmpty() || !scrambled.isBool())
            return false;
        index->emplace(serverPath.toString().toStdString(), scrambled.toBool());
    }
    return true;
}

}  // namespace

DataFolder::DataFolder(ServiceContext& context, std::string folder) : m_context(context), m_folder(std::move(folder)) {}

bool DataFolder::hasState() const
{
    return QFile::exists(QString::fromStdString(m_folder) + "/" + kStateFile);
}

QString DataFolder::DiskPath(const std::string& serverPath) const
{
    return QString::fromStdString(m_folder) + "/" + kFilesFolder + "/" + DiskName(serverPath);
}

bool DataFolder::load(std::string* error)
{
    const QString root = QString::fromStdString(m_folder);
    QFile stateFile(root + "/" + kStateFile);
    if (!stateFile.open(QIODevice::ReadOnly)) {
        if (error) *error = "cannot read " + stateFile.fileName().toStdString();
        return false;
    }
    const QByteArray state = stateFile.readAll();
    const QJsonDocument document = QJsonDocument::fromJson(state);
    model::ModelData probe;
    if (!document.isObject() || !model::Restore(document.object(), probe)) {
        if (error) *error = "not a saved stand-in state: " + stateFile.fileName().toStdString();
        return false;
    }
    // A state without its file list would come back with pictures drawn anew for every invoice,
    // which the next save would write over the stored ones.
    const QString indexPath = root + "/" + kFileIndex;
    FileList index;
    if (!ReadFileIndex(indexPath, &index)) {
        if (error) *error = "not a readable stand-in file list: " + indexPath.toStdString();
        return false;
    }
    // Every listed file is one a request stored and acknowledged: one that is gone is damage, as
    // a torn list is, and nothing may stand in for it.
    std::vector<std::pair<std::string, std::string>> stored;
    stored.reserve(index.size());
    for (const auto& [serverPath, scrambled] : index) {
        QFile file(DiskPath(serverPath));
        if (!file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = "stored file missing or unreadable: " + file.fileName().toStdString() + " (" + serverPath +
                         ", listed in " + indexPath.toStdString() + ")";
            return false;
        }
        stored.emplace_back(serverPath, file.readAll().toStdString());
    }
    std::unique_lock changing(m_context.changeLock);
    m_context.model.write([&](model::ModelData& data) { return model::Restore(document.object(), data); });
    for (auto& [serverPath, bytes] : stored) {
        const bool scrambled = index.at(serverPath);
        m_savedFiles[serverPath] = SavedFile{scrambled, m_context.files.put(serverPath, std::move(bytes), scrambled)};
    }
    m_listedFiles = index;
    m_listOnDisk = true;
    m_stateFiles = std::move(index);
    m_lastState = state;
    return true;
}

bool DataFolder::save(std::string* error)
{
    std::unique_lock changing(m_context.changeLock);
    return SaveLocked(error);
}

bool DataFolder::keep(std::string* error)
{
    if (SaveLocked(error)) return true;
    RevertLocked();
    return false;
}

bool DataFolder::WriteFileList(const FileList& list, std::string* error) const
{
    QJsonArray files;
    for (const auto& [serverPath, scrambled] : list)
        files.append(QJsonObject{{"path", QString::fromStdString(serverPath)}, {"scrambled", scrambled}});
    return WriteWhole(QString::fromStdString(m_folder) + "/" + kFileIndex,
                      QJsonDocument(QJsonObject{{"files", files}}).toJson(QJsonDocument::Indented), error);
}

bool DataFolder::SaveLocked(std::string* error)
{
    const unsigned long long fileChanges = m_context.files.changeCount();
    unsigned long long modelChanges = 0;
    const QByteArray snapshot = m_context.model.readCounted([&](const model::ModelData& data, unsigned long long changes) {
        modelChanges = changes;
        return m_savedCounts && m_savedCounts->modelChanges == changes ? QByteArray() : model::SnapshotText(data, m_lastState.size());
    });
    if (m_savedCounts && m_savedCounts->modelChanges == modelChanges && m_savedCounts->fileChanges == fileChanges)
        return true;  // nothing changed since everything was saved
    std::vector<std::string> failures;
    std::string failure;
    // The files first: a file that cannot be written stays unsaved (and is tried again next
    // time) without holding up the others.
    const std::map<std::string, unsigned long long> versions = m_context.files.versions();
    for (const auto& [serverPath, version] : versions) {
        const auto saved = m_savedFiles.find(serverPath);
        if (saved != m_savedFiles.end() && saved->second.version == version) continue;
        const auto file = m_context.files.find(serverPath);
        if (!file) continue;
        if (!WriteWhole(DiskPath(serverPath), QByteArray::fromStdString(file->bytes), &failure)) {
            failures.push_back(failure);
            continue;
        }
        m_savedFiles[serverPath] = SavedFile{file->scrambledOnWire, version};
    }
    // A file no longer stored leaves the list; it leaves the disk once a state without it is.
    std::erase_if(m_savedFiles, [&](const auto& saved) { return !versions.count(saved.first); });
    // Then their list, which names only files written.
    FileList written;
    for (const auto& [serverPath, saved] : m_savedFiles) written.emplace_hint(written.end(), serverPath, saved.scrambled);
    // A state is never on disk without its list, even an empty one.
    if (!m_listOnDisk || written != m_listedFiles) {
        if (WriteFileList(written, &failure)) {
            m_listedFiles = std::move(written);
            m_listOnDisk = true;
        } else {
            failures.push_back(failure);
        }
    }
    // The state last, and only when everything it may name is on disk.
    const QByteArray& state = snapshot.isEmpty() ? m_lastState : snapshot;
    if (failures.empty() && state != m_lastState) {
        if (WriteWhole(QString::fromStdString(m_folder) + "/" + kStateFile, state, &failure))
            m_lastState = state;
        else
            failures.push_back(failure);
    }
    if (!failures.empty()) {
        if (error) {
            *error = failures.front();
            if (failures.size() > 1) *error += " (and " + std::to_string(failures.size() - 1) + " more)";
        }
        m_savedCounts.reset();
        return false;
    }
    // The state on disk now goes with the list on disk: a file it no longer names is dropped.
    for (const auto& [serverPath, scrambled] : m_stateFiles) {
        if (!m_listedFiles.count(serverPath)) QFile::remove(DiskPath(serverPath));
    }
    m_stateFiles = m_listedFiles;
    m_savedCounts = SavedCounts{modelChanges, fileChanges};
    return true;
}

void DataFolder::Reload(const std::string& serverPath, bool scrambled)
{
    QFile file(DiskPath(serverPath));
    if (!file.open(QIODevice::ReadOnly)) return;
    m_savedFiles[serverPath] = SavedFile{scrambled, m_context.files.put(serverPath, file.readAll().toStdString(), scrambled)};
}

void DataFolder::RevertLocked()
{
    // Without a state saved there is nothing to go back to: the change stays unsaved.
    if (m_lastState.isEmpty()) return;
    const QJsonObject saved = QJsonDocument::fromJson(m_lastState).object();
    m_context.model.write([&](model::ModelData& data) { return model::Restore(saved, data); });
    // The list on disk goes back to the one the saved state goes with, when that can be written;
    // then no list names a file written for the change undone, and that file goes too.
    if (m_listedFiles != m_stateFiles && WriteFileList(m_stateFiles, nullptr)) m_listedFiles = m_stateFiles;
    for (auto written = m_savedFiles.begin(); written != m_savedFiles.end();) {
        if (m_listedFiles.count(written->first)) {
            ++written;
            continue;
        }
        QFile::remove(DiskPath(written->first));
        written = m_savedFiles.erase(written);
    }
    // The stored files back to those listed, with the bytes on disk.
    const std::map<std::string, unsigned long long> versions = m_context.files.versions();
    for (const auto& [serverPath, version] : versions) {
        const auto listed = m_listedFiles.find(serverPath);
        if (listed == m_listedFiles.end()) {
            m_context.files.remove(serverPath);
            continue;
        }
        const auto written = m_savedFiles.find(serverPath);
        if (written == m_savedFiles.end() || written->second.version != version) Reload(serverPath, listed->second);
    }
    for (const auto& [serverPath, scrambled] : m_listedFiles) {
        if (!versions.count(serverPath)) Reload(serverPath, scrambled);
    }
    // The model and the files are now what the folder holds.
    const unsigned long long changes = m_context.model.readCounted([](const model::ModelData&, unsigned long long count) { return count; });
    m_savedCounts = SavedCounts{changes, m_context.files.changeCount()};
}

}  // namespace standin
