#pragma once
// The files the stand-in serves for downloads, by the server path the program asks for.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace standin {

struct StoredFile {
    std::string bytes;                  // the file itself
    bool scrambledOnWire = false;       // sent with the transfer scramble applied
};

class FileStore {
public:
    // Stores the file; gives the change count it is stored at (see versions()). Like remove(),
    // throws model::ChangeNeeded inside a model::ReadOnlyScope.
    unsigned long long put(const std::string& serverPath, std::string bytes, bool scrambledOnWire = false);
    void remove(const std::string& serverPath);
    std::optional<StoredFile> find(const std::string& serverPath) const;
    // The bytes as they travel: scrambled when the file is stored so.
    std::optional<std::string> wireBytes(const std::string& serverPath) const;
    // Every stored server path, in order.
    std::vector<std::string> paths() const;
    // Every stored server path with the change count its file was last put at, so a saver tells
    // a file put again under the same path from the one it saved.
    std::map<std::string, unsigned long long> versions() const;
    // How many puts and removes there were so far.
    unsigned long long changeCount() const;

    // From startUndo() on, remembers the file each put or remove replaces, so undo() puts every
    // path back as it was then; stopUndo() forgets them. For one change at a time, made while it
    // holds the change lock alone.
    void startUndo();
    void undo();
    void stopUndo();

private:
    mutable std::mutex m_mutex;
    struct Entry {
        StoredFile file;
        unsigned long long version = 0;
    };
    // Remembers what the path held before its first change since startUndo(); none when empty.
    void RememberLocked(const std::string& serverPath);

    std::map<std::string, Entry> m_files;
    unsigned long long m_changes = 0;
    // Path -> what it held when the undo record started (none: no file); set while recording.
    std::optional<std::map<std::string, std::optional<Entry>>> m_undo;
};

}  // namespace standin
