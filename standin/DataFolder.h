#pragma once
// Keeps the stand-in's state in a folder across restarts (--data DIR): the business data in
// "state.json", every stored file under "files/" by a name made from its server path, and the
// list of stored files in "files.json", each written atomically. A save writes the files first,
// then their list, then the state, so a state on disk never names a file that is not there.
// The server keeps each request's change before it answers (keep()): a change that cannot be
// saved is undone and answered as a failure, and a request that changed nothing writes nothing.
// A saver thread also writes whatever changed every period and once more when it stops.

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
    // Reads the saved state and files into the context; false with a message naming the file
    // when the state or the file list is missing, unreadable or not of our layout. Nothing of
    // the context changes then.
    bool load(std::string* error);
    // Writes what changed since the last save; returns at once when nothing did. A file that
    // cannot be written never stops the other files, but the state is written only when every
    // file and the file list were: false with a message when anything could not be written.
    bool save(std::string* error);
    // save(); when it fails, also puts the model and the files back to what the folder holds,
    // so the change that could not be saved is not kept.
    bool keep(std::string* error);

    void startAutosave(std::chrono::milliseconds period);
    // Ends the saver thread after a last save. Idempotent.
    void stop();

private:
    // Called with m_saveMutex held.
    bool SaveLocked(std::string* error);
    void RevertLocked();
    // "files.json" for the files the list names. Called with m_saveMutex held.
    QByteArray FileIndex() const;

    struct SavedFile {
        bool scrambled = false;
        unsigned long long version = 0;  // the file store's version of the bytes written
    };

    ServiceContext& m_context;
    const std::string m_folder;
    QByteArray m_lastState;                      // the state on disk
    std::map<std::string, SavedFile> m_savedFiles;   // server path -> file written to disk
    std::map<std::string, bool> m_indexedFiles;  // what "files.json" on disk lists: path -> scrambled
    bool m_indexOutdated = true;                 // "files.json" differs from m_savedFiles or is missing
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
