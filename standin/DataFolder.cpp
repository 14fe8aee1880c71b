#include "standin/DataFolder.h"

#include "standin/model/ModelSnapshot.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

#include <cstring>

#include <iostream>

namespace standin {

namespace {

const char* const kStateFile = "state.json";
const char* const kFilesFolder = "files";
// Stored files keep their scramble flag in the name, so a restart serves them as before.
const char* const kScrambledSuffix = ".scrambled";

// A server path becomes a path below files/ only when none of its pieces can climb out.
bool IsSafeServerPath(const std::string& path)
{
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) return false;
    for (const QString& piece : QString::fromStdString(path).split('/')) {
        if (piece.isEmpty() || piece == "." || piece == "..") return false;
    }
    return true;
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
    const QString filesRoot = root + "/" + kFilesFolder;
    QDirIterator files(filesRoot, QDir::Files, QDirIterator::Subdirectories);
    std::lock_guard lock(m_saveMutex);
    while (files.hasNext()) {
        const QString path = files.next();
        QString serverPath = QDir(filesRoot).relativeFilePath(path);
        const bool scrambled = serverPath.endsWith(kScrambledSuffix);
        if (scrambled) serverPath.chop(int(std::strlen(kScrambledSuffix)));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        m_context.files.put(serverPath.toStdString(), file.readAll().toStdString(), scrambled);
        m_savedFiles.insert(serverPath.toStdString());
    }
    m_lastState = state;
    return true;
}

bool DataFolder::save(std::string* error)
{
    std::lock_guard lock(m_saveMutex);
    const QJsonObject snapshot = m_context.model.read([](const model::ModelData& data) { return model::Snapshot(data); });
    const QByteArray state = QJsonDocument(snapshot).toJson(QJsonDocument::Indented);
    const QString root = QString::fromStdString(m_folder);
    if (state != m_lastState) {
        if (!WriteAtomically(root + "/" + kStateFile, state, error)) return false;
        m_lastState = state;
    }
    // Stored files never change once written; only new ones are saved.
    for (const std::string& serverPath : m_context.files.paths()) {
        if (m_savedFiles.count(serverPath) || !IsSafeServerPath(serverPath)) continue;
        const auto file = m_context.files.find(serverPath);
        if (!file) continue;
        const QString path = root + "/" + kFilesFolder + "/" + QString::fromStdString(serverPath) +
                             (file->scrambledOnWire ? kScrambledSuffix : "");
        if (!WriteAtomically(path, QByteArray::fromStdString(file->bytes), error)) return false;
        m_savedFiles.insert(serverPath);
    }
    return true;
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
