#pragma once
// Keeps the stand-in's state in a folder across restarts (--data DIR): the business data in
// "state.json" and every stored file under "files/", each written atomically. A saver thread
// writes whatever changed every period and once more when it stops.

#include "standin/ServiceContext.h"

#include <QByteArray>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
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
    // Writes what changed since the last save; false with a message when a file cannot be written.
    bool save(std::string* error);

    void startAutosave(std::chrono::milliseconds period);
    // Ends the saver thread after a last save. Idempotent.
    void stop();

private:
    ServiceContext& m_context;
    const std::string m_folder;
    QByteArray m_lastState;
    std::set<std::string> m_savedFiles;
    std::mutex m_saveMutex;

    std::thread m_saver;
    std::mutex m_stopMutex;
    std::condition_variable m_stopSignal;
    bool m_stopping = false;
};

}  // namespace standin
