#pragma once
// Keeps the stand-in's state in a folder across restarts (--data DIR): the business data in
// "state.json", every stored file under "files/" by a name made from its server path, and the
// list of stored files in "files.json", each written atomically. The server saves before it
// answers a request (so an acknowledged change is in the files, and survives a kill of the
// process, once its answer leaves); a saver thread also writes whatever changed every period
// and once more when it stops.

#include "standin/ServiceContext.h"

#include <QByteArray>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <map>
#include <optional>
#include <string>
#include <thread>

namespace standin {

class DataFolder {
public:
    DataFolder(ServiceContext& context, std::string folder);
    ~DataFolder();
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    // Whether the folder holds a saved state.
    bool hasState() const;
    // Reads the saved state and files into the context; false with a message when they are unreadable.
    bool load(std::string* error);
    // Writes what changed since the last save; returns at once when nothing did. A file that
    // cannot be written never stops the others; false with a message when any could not be.
    bool save(std::string* error);

    void startAutosave(std::chrono::milliseconds period);
    // Ends the saver thread after a last save. Idempotent.
    void stop();

private:
    // "files.json" for the files saved so far. Called with m_saveMutex held.
    QByteArray FileIndex() const;

    ServiceContext& m_context;
    const std::string m_folder;
    QByteArray m_lastState;
    std::map<std::string, bool> m_savedFiles;   // server path -> travels scrambled
    bool m_indexOutdated = false;               // "files.json" lacks some of m_savedFiles
    // The model's write count and the file store's change count that the last wholly
    // successful save wrote; none before the first (or after a failed) save.
    struct SavedCounts {
        unsigned long long modelWrites = 0;
        unsigned long long fileChanges = 0;
    };
    std::optional<SavedCounts> m_savedCounts;
    std::mutex m_saveMutex;

    std::thread m_saver;
    std::mutex m_stopMutex;
    std::condition_variable m_stopSignal;
    bool m_stopping = false;
};

}  // namespace standin
