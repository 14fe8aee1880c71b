#pragma once
// Keeps the stand-in's state in a folder across restarts (--data DIR): the business data in
// "state.json", every stored file under "files/" by a name made from its server path, and the
// list of stored files in "files.json", each written whole or not at all. A save writes the
// files first, then their list, then the state, so a state on disk never names a file that is
// not there.
// The server keeps each change before it answers (keep()): a change that cannot be saved is
// undone, files written for it included, and answered as a failure. A request that changes
// nothing saves nothing. Changes and saves hold the context's change lock alone, so a save
// never sees a change half made.

#include "standin/ServiceContext.h"

#include <QByteArray>

#include <map>
#include <optional>
#include <string>

namespace standin {

class DataFolder {
public:
    DataFolder(ServiceContext& context, std::string folder);
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    // Whether the folder holds a saved state.
    bool hasState() const;
    // Reads the saved state and files into the context; false with a message naming the file
    // when the state, the file list or a file the list names is missing, unreadable or not of
    // our layout. Nothing of the context changes then.
    bool load(std::string* error);
    // Writes what changed since the last save; returns at once when nothing did. A file that
    // cannot be written never stops the other files, but the state is written only when every
    // file and the file list were: false with a message when anything could not be written.
    // Takes the context's change lock alone.
    bool save(std::string* error);
    // save() for a change its caller made while holding the context's change lock alone, as it
    // still does; when it fails, also puts the model, the files and the folder back to what the
    // saved state had, so the change that could not be saved is not kept.
    bool keep(std::string* error);

private:
    // Server path -> whether the file travels scrambled: what a "files.json" lists.
    using FileList = std::map<std::string, bool>;

    // Called with the change lock held alone.
    bool SaveLocked(std::string* error);
    void RevertLocked();
    bool WriteFileList(const FileList& list, std::string* error) const;
    QString DiskPath(const std::string& serverPath) const;
    // The bytes of a listed file into the store again, as written on disk.
    void Reload(const std::string& serverPath, bool scrambled);

    struct SavedFile {
        bool scrambled = false;
        unsigned long long version = 0;  // the file store's version of the bytes written
    };

    ServiceContext& m_context;
    const std::string m_folder;
    QByteArray m_lastState;                         // the state on disk
    std::map<std::string, SavedFile> m_savedFiles;  // server path -> file written to disk
    FileList m_listedFiles;                         // what "files.json" on disk lists
    bool m_listOnDisk = false;                      // whether there is a "files.json" of ours yet
    FileList m_stateFiles;                          // the list on disk when the state on disk was written
    // The model's change count and the file store's change count that the last wholly
    // successful save wrote; none before the first (or after a failed) save.
    struct SavedCounts {
        unsigned long long modelChanges = 0;
        unsigned long long fileChanges = 0;
    };
    std::optional<SavedCounts> m_savedCounts;
};

}  // namespace standin
