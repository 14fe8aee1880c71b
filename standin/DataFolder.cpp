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
    const bool restored = document.isObject() && m_context.model.write([&](model::ModelData& data) {
        return model::Restore(document.object(), data);
    });
    if (!restored) {
        if (error) *error = "not a saved stand-in state: " + stateFile.fileName().toStdString();
        return false;
    }
    std::lock_guard lock(m_saveMutex);
    QFile indexFile(root + "/" + kFileIndex);
    const QJsonArray index =
        indexFile.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(indexFile.readAll()).object().value("files").toArray() : QJsonArray();
    for (const QJsonValue& value : index) {
        const QJsonObject entry = value.toObject();
        const std::string serverPath = entry.value("path").toString().toStdString();
        if (serverPath.empty()) continue;
        QFile file(root + "/" + kFilesFolder + "/" + DiskName(serverPath));
        if (!file.open(QIODevice::ReadOnly)) {
            std::cerr << "talvorium-standin: stored file missing: " << file.fileName().toStdString() << "\n";
            continue;
        }
        const bool scrambled = entry.value("scrambled").toBool();
        m_context.files.put(serverPath, file.readAll().toStdString(), scrambled);
        m_savedFiles.emplace(serverPath, scrambled);
    }
    m_lastState = state;
    return true;
}

bool DataFolder::save(std::string* error)
{
    std::lock_guard lock(m_saveMutex);
    // Read before the files are listed: a file stored meanwhile counts as not yet saved.
    const unsigned long long fileChanges = m_context.files.changeCount();
    unsigned long long modelWrites = 0;
    const QJsonObject snapshot = m_context.model.readCounted([&](const model::ModelData& data, unsigned long long writes) {
        modelWrites = writes;
        return m_savedCounts && m_savedCounts->modelWrites == writes ? QJsonObject() : model::Snapshot(data);
    });
    if (m_savedCounts && m_savedCounts->modelWrites == modelWrites && m_savedCounts->fileChanges == fileChanges)
        return true;  // nothing changed since everything was saved
    const QByteArray state =
        snapshot.isEmpty() ? m_lastState : QJsonDocument(snapshot).toJson(QJsonDocument::Indented);
    const QString root = QString::fromStdString(m_folder);
    std::vector<std::string> failures;
    std::string failure;
    if (state != m_lastState) {
        if (WriteAtomically(root + "/" + kStateFile, state, &failure))
            m_lastState = state;
        else
            failures.push_back(failure);
    }
    // Stored files never change once written; only new ones are saved. A file that cannot be
    // written stays unsaved (and is tried again next time) without holding up the others.
    for (const std::string& serverPath : m_context.files.paths()) {
        if (m_savedFiles.count(serverPath)) continue;
        const auto file = m_context.files.find(serverPath);
        if (!file) continue;
        const QString path = root + "/" + kFilesFolder + "/" + DiskName(serverPath);
        if (!WriteAtomically(path, QByteArray::fromStdString(file->bytes), &failure)) {
            failures.push_back(failure);
            continue;
        }
        m_savedFiles.emplace(serverPath, file->scrambledOnWire);
        m_indexOutdated = true;
    }
    if (m_indexOutdated) {
        if (WriteAtomically(root + "/" + kFileIndex, FileIndex(), &failure))
            m_indexOutdated = false;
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

QByteArray DataFolder::FileIndex() const
{
    QJsonArray files;
    for (const auto& [serverPath, scrambled] : m_savedFiles)
        files.append(QJsonObject{{"path", QString::fromStdString(serverPath)}, {"scrambled", scrambled}});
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
