#include "standin/DataFolder.h"

#include "standin/model/ModelSnapshot.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <iostream>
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

bool WriteAtomically(const QString& path, const QByteArray& bytes, std::string* error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error) *error = "cannot write " + path.toStdString() + ": " + file.errorString().toStdString();
        return false;
    }
    return true;
}

}  // namespace

DataFolder::DataFolder(ServiceContext& context, std::string folder) : m_context(context), m_folder(std::move(folder)) {}

DataFolder::~DataFolder()
{
    stop();
}

bool DataFolder::hasState() const
{
    return QFile::exists(QString::fromStdString(m_folder) + "/" + kStateFile);
}

namespace {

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
    std::map<std::string, bool> index;
    if (!ReadFileIndex(indexPath, &index)) {
        if (error) *error = "not a readable stand-in file list: " + indexPath.toStdString();
        return false;
    }
    m_context.model.write([&](model::ModelData& data) { return model::Restore(document.object(), data); });
    std::lock_guard lock(m_saveMutex);
    for (const auto& [serverPath, scrambled] : index) {
        QFile file(root + "/" + kFilesFolder + "/" + DiskName(serverPath));
        if (!file.open(QIODevice::ReadOnly)) {
            std::cerr << "talvorium-standin: stored file missing: " << file.fileName().toStdString() << "\n";
            continue;
        }
        const unsigned long long version = m_context.files.put(serverPath, file.readAll().toStdString(), scrambled);
        m_savedFiles[serverPath] = SavedFile{scrambled, version};
        m_indexedFiles.emplace(serverPath, scrambled);
    }
    m_indexOutdated = m_indexedFiles.size() != index.size();
    m_lastState = state;
    return true;
}

bool DataFolder::save(std::string* error)
{
    std::lock_guard lock(m_saveMutex);
    return SaveLocked(error);
}

bool DataFolder::keep(std::string* error)
{
    std::lock_guard lock(m_saveMutex);
    if (SaveLocked(error)) return true;
    RevertLocked();
    return false;
}

bool DataFolder::SaveLocked(std::string* error)
{
    // Read before the files are listed: a file stored meanwhile counts as not yet saved.
    const unsigned long long fileChanges = m_context.files.changeCount();
    unsigned long long modelWrites = 0;
    const QJsonObject snapshot = m_context.model.readCounted([&](const model::ModelData& data, unsigned long long writes) {
        modelWrites = writes;
        return m_savedCounts && m_savedCounts->modelWrites == writes ? QJsonObject() : model::Snapshot(data);
    });
    if (m_savedCounts && m_savedCounts->modelWrites == modelWrites && m_savedCounts->fileChanges == fileChanges)
        return true;  // nothing changed since everything was saved
    const QString root = QString::fromStdString(m_folder);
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
        const QString path = root + "/" + kFilesFolder + "/" + DiskName(serverPath);
        if (!WriteAtomically(path, QByteArray::fromStdString(file->bytes), &failure)) {
            failures.push_back(failure);
            continue;
        }
        m_savedFiles[serverPath] = SavedFile{file->scrambledOnWire, version};
        m_indexOutdated = true;
    }
    std::erase_if(m_savedFiles, [&](const auto& saved) {
        const bool gone = !versions.count(saved.first);
        m_indexOutdated = m_indexOutdated || gone;
        return gone;
    });
    // Then their list, which names only files written.
    if (m_indexOutdated) {
        if (WriteAtomically(root + "/" + kFileIndex, FileIndex(), &failure)) {
            m_indexOutdated = false;
            m_indexedFiles.clear();
            for (const auto& [serverPath, saved] : m_savedFiles) m_indexedFiles.emplace(serverPath, saved.scrambled);
        } else {
            failures.push_back(failure);
        }
    }
    // The state last, and only when everything it may name is on disk.
    const QByteArray state =
        snapshot.isEmpty() ? m_lastState : QJsonDocument(snapshot).toJson(QJsonDocument::Indented);
    if (failures.empty() && state != m_lastState) {
        if (WriteAtomically(root + "/" + kStateFile, state, &failure))
            m_lastState = state;
        else
            failures.push_back(failure);
    }
    if (!failures.empty() && error) {
        *error = failures.front();
        if (failures.size() > 1) *error += " (and " + std::to_string(failures.size() - 1) + " more)";
    }
    if (failures.empty())
        m_savedCounts = SavedCounts{modelWrites, fileChanges};
    else
        m_savedCounts.reset();
    return failures.empty();
}

void DataFolder::RevertLocked()
{
    // Without a state saved there is nothing to go back to: the change stays unsaved.
    if (m_lastState.isEmpty()) return;
    const QJsonObject saved = QJsonDocument::fromJson(m_lastState).object();
    m_context.model.write([&](model::ModelData& data) { return model::Restore(saved, data); });
    const QString root = QString::fromStdString(m_folder);
    for (const auto& [serverPath, version] : m_context.files.versions()) {
        const auto indexed = m_indexedFiles.find(serverPath);
        if (indexed == m_indexedFiles.end()) {
            m_context.files.remove(serverPath);
            m_savedFiles.erase(serverPath);
            continue;
        }
        const auto written = m_savedFiles.find(serverPath);
        if (written != m_savedFiles.end() && written->second.version == version) continue;
        // Put again under a path the list names: the bytes on disk are the kept ones.
        QFile file(root + "/" + kFilesFolder + "/" + DiskName(serverPath));
        if (!file.open(QIODevice::ReadOnly)) continue;
        m_savedFiles[serverPath] = SavedFile{indexed->second, m_context.files.put(serverPath, file.readAll().toStdString(), indexed->second)};
    }
    m_indexOutdated = m_savedFiles.size() != m_indexedFiles.size();
    // The model and the files are now what the folder holds.
    const unsigned long long writes = m_context.model.readCounted([](const model::ModelData&, unsigned long long count) { return count; });
    m_savedCounts = SavedCounts{writes, m_context.files.changeCount()};
}

QByteArray DataFolder::FileIndex() const
{
    QJsonArray files;
    for (const auto& [serverPath, saved] : m_savedFiles)
        files.append(QJsonObject{{"path", QString::fromStdString(serverPath)}, {"scrambled", saved.scrambled}});
    return QJsonDocument(QJsonObject{{"files", files}}).toJson(QJsonDocument::Indented);
}

void DataFolder::startAutosave(std::chrono::milliseconds period)
{
    if (m_saver.joinable()) return;
    m_saver = std::thread([this, period] {
        std::unique_lock lock(m_stopMutex);
        for (;;) {
            const bool stopping = m_stopSignal.wait_for(lock, period, [this] { return m_stopping; });
            lock.unlock();
            std::string error;
            if (!save(&error)) std::cerr << "talvorium-standin: " << error << "\n";
            lock.lock();
            if (stopping) return;
        }
    });
}

void DataFolder::stop()
{
    {
        std::lock_guard lock(m_stopMutex);
        m_stopping = true;
    }
    m_stopSignal.notify_all();
    if (m_saver.joinable()) m_saver.join();
}

}  // namespace standin
