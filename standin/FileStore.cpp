/*
 * Keeps files in memory, in a map from server path to bytes and version, behind one mutex; callers
 * get copies. A put or remove first refuses a read-only scope, then notes the old entry if an undo
 * record is open, then raises the change count and touches the map. The note has to come before
 * the map changes, or undo() would bring back the new state.
 */
#include "standin/FileStore.h"

#include "standin/model/ChangeScope.h"
#include "webservice/TransferScramble.h"

namespace standin {

unsigned long long FileStore::put(const std::string& serverPath, std::string bytes, bool scrambledOnWire)
{
    model::ReadOnlyScope::RefuseChange();
    std::lock_guard lock(m_mutex);
    RememberLocked(serverPath);
    ++m_changes;
    m_files[serverPath] = Entry{StoredFile{std::move(bytes), scrambledOnWire}, m_changes};
    return m_changes;
}

void FileStore::remove(const std::string& serverPath)
{
    model::ReadOnlyScope::RefuseChange();
    std::lock_guard lock(m_mutex);
    RememberLocked(serverPath);
    ++m_changes;
    m_files.erase(serverPath);
}

void FileStore::RememberLocked(const std::string& serverPath)
{
    // The caller holds m_mutex. Of several changes to one path only the first is noted; a later
    // note would replace the oldest state with a halfway one.
    if (!m_undo || m_undo->count(serverPath)) return;
    const auto it = m_files.find(serverPath);
    m_undo->emplace(serverPath, it == m_files.end() ? std::nullopt : std::optional<Entry>(it->second));
}

void FileStore::startUndo()
{
    std::lock_guard lock(m_mutex);
    m_undo.emplace();
}

void FileStore::undo()
{
    std::lock_guard lock(m_mutex);
    if (!m_undo) return;
    for (auto& [serverPath, before] : *m_undo) {
        // The entry comes back with its own version, so a saver sees the bytes it saved.
        if (before)
            m_files[serverPath] = std::move(*before);
        else
            m_files.erase(serverPath);
    }
    // The count moves on rather than back, so versions stay unique: a file of version 3 put again
    // at 5 returns as 3, the count becomes 6 and the next put gets 7. The emptied record stays
    // open for further changes.
    if (!m_undo->empty()) ++m_changes;
    m_undo->clear();
}

void FileStore::stopUndo()
{
    std::lock_guard lock(m_mutex);
    m_undo.reset();
}

std::optional<StoredFile> FileStore::find(const std::string& serverPath) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_files.find(serverPath);
    if (it == m_files.end()) return std::nullopt;
    return it->second.file;
}

std::optional<std::string> FileStore::wireBytes(const std::string& serverPath) const
{
    auto file = find(serverPath);
    if (!file) return std::nullopt;
    if (file->scrambledOnWire) {
        for (char& c : file->bytes) c = static_cast<char>(static_cast<unsigned char>(c) ^ webservice::kTransferScrambleKey);
    }
    return std::move(file->bytes);
}

std::vector<std::string> FileStore::paths() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> list;
    list.reserve(m_files.size());
    for (const auto& [path, file] : m_files) list.push_back(path);
    return list;
}

std::map<std::string, unsigned long long> FileStore::versions() const
{
    std::lock_guard lock(m_mutex);
    std::map<std::string, unsigned long long> list;
    for (const auto& [path, entry] : m_files) list.emplace_hint(list.end(), path, entry.version);
    return list;
}

unsigned long long FileStore::changeCount() const
{
    std::lock_guard lock(m_mutex);
    return m_changes;
}

}  // namespace standin
