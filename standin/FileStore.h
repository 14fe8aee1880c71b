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
    void put(const std::string& serverPath, std::string bytes, bool scrambledOnWire = false);
    void remove(const std::string& serverPath);
    std::optional<StoredFile> find(const std::string& serverPath) const;
    // The bytes as they travel: scrambled when the file is stored so.
    std::optional<std::string> wireBytes(const std::string& serverPath) const;
    // Every stored server path, in order.
    std::vector<std::string> paths() const;
    // How many puts and removes there were so far.
    unsigned long long changeCount() const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, StoredFile> m_files;
    unsigned long long m_changes = 0;
};

}  // namespace standin
