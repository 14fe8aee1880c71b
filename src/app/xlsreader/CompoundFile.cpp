#include "app/xlsreader/CompoundFile.h"

#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace xlsreader {
namespace {
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;
constexpr std::size_t kHeaderBytes = 512;
constexpr std::size_t kEntryBytes = 128;
constexpr std::size_t kMiniSectorBytes = 64;
constexpr std::uint64_t kMiniStreamCutoff = 4096;
constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

std::uint16_t U16(const unsigned char* p)
{
    return std::uint16_t(p[0] | p[1] << 8);
}
std::uint32_t U32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::uint64_t U64(const unsigned char* p)
{
    return U32(p) | std::uint64_t(U32(p + 4)) << 32;
}

enum EntryType : unsigned char { kStream = 2, kRoot = 5 };

// Whether the directory entry is a stream named name (ASCII, compared without case).
bool IsStreamNamed(const unsigned char* entry, const char* name)
{
    if (entry[66] != kStream)
        return false;
    const std::size_t nameBytes = U16(entry + 64);
    const std::size_t length = std::strlen(name);
    if (nameBytes != (length + 1) * 2)
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint16_t c = U16(entry + 2 * i);
        const std::uint16_t lower = c >= 'A' && c <= 'Z' ? std::uint16_t(c + 32) : c;
        const char wanted = name[i] >= 'A' && name[i] <= 'Z' ? char(name[i] + 32) : name[i];
        if (lower != std::uint16_t(wanted))
            return false;
    }
    return true;
}
}  // namespace

CompoundFile::~CompoundFile()
{
    if (m_mapping)
        ::munmap(m_mapping, std::size_t(m_fileSize));
}

bool CompoundFile::readAt(std::uint64_t offset, unsigned char* into, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(m_fd, into + done, size - done, off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        done += std::size_t(got);
    }
    std::memset(into + done, 0, size - done);
    return true;
}

bool CompoundFile::readSector(std::uint32_t sector, unsigned char* into)
{
    return readAt((std::uint64_t(sector) + 1) << m_sectorShift, into, m_sectorSize);
}

CompoundFile::Status CompoundFile::readWorkbookStream(int fd)
{
    m_fd = fd;
    struct stat status;
    if (!LookAt(fd, status) || !S_ISREG(status.st_mode))
        return fail(Status::Unreadable, "the file cannot be read");
    m_fileSize = std::uint64_t(status.st_size);
    unsigned char header[kHeaderBytes];
    if (!readAt(0, header, sizeof header))
        return fail(Status::Unreadable, "the file cannot be read");
    if (m_fileSize < sizeof kSignature || std::memcmp(header, kSignature, sizeof kSignature) != 0)
        return fail(Status::NotCompound, "not an Office file");
    if (m_fileSize < kHeaderBytes)
        return fail(Status::Damaged, "the file is cut short");
    m_sectorShift = U16(header + 0x1E);
    if (U16(header + 0x1C) != 0xFFFE || (m_sectorShift != 9 && m_sectorShift != 12) || U16(header + 0x20) != 6)
        return fail(Status::Damaged, "its file structure is damaged");
    m_sectorSize = std::size_t(1) << m_sectorShift;
    m_version3 = U16(header + 0x1A) == 3;
    // The header takes the first sector's place: sector n begins at (n + 1) sectors. Only whole
    // sectors count: a file cut inside its last one is cut short.
    const std::uint64_t sectors = m_fileSize >= m_sectorSize ? m_fileSize / m_sectorSize - 1 : 0;
    if (sectors >= kEndOfChain / 2)
        return fail(Status::Damaged, "its file structure is damaged");
    m_fileSectors = std::uint32_t(sectors);

    if (const Status fat = readFat(header, U32(header + 0x2C)); fat != Status::Ok)
        return fat;

    MallocArray<unsigned char> directory;
    if (const Status read = readChain(U32(header + 0x30), UINT64_MAX, directory); read != Status::Ok)
        return read;
    const std::size_t entries = directory.size() / kEntryBytes;
    if (entries == 0 || directory[66] != kRoot)
        return fail(Status::Damaged, "its file structure is damaged");

    // The root storage's children form a tree; it is walked with a stack of our own. An entry
    // met twice makes the tree loop: no writer makes one, the file is damaged.
    MallocArray<unsigned char> seen;
    MallocArray<std::uint32_t> pending;
    if (!seen.resize(entries) || !pending.reserve(64))
        return fail(Status::NoMemory, "out of memory");
    std::memset(seen.data(), 0, entries);
    // Excel 97 and later name the stream Workbook, Excel 5 and 95 Book; a few writers put BIFF8
    // records under the older name too, so its records' version decides.
    // The whole tree is walked: a file holding two streams of one name is damaged, and readers
    // differ on which they take.
    const unsigned char* workbook = nullptr;
    const unsigned char* book = nullptr;
    bool twice = false;
    pending.push(U32(directory.data() + 76));
    while (pending.size() > 0) {
        const std::uint32_t id = pending[pending.size() - 1];
        pending.resize(pending.size() - 1);
        // The root is no one's child: a writer that puts 0 for "none" means none.
        if (id == kNoEntry || id == 0 || id >= entries)
            continue;
        if (seen[id])
            return fail(Status::Damaged, "its directory tree loops");
        seen[id] = 1;
        const unsigned char* entry = directory.data() + std::size_t(id) * kEntryBytes;
        if (IsStreamNamed(entry, "Workbook")) {
            twice = twice || workbook;
            workbook = entry;
        }
        if (IsStreamNamed(entry, "Book")) {
            twice = twice || book;
            book = entry;
        }
        if (!pending.push(U32(entry + 68)) || !pending.push(U32(entry + 72)))
            return fail(Status::NoMemory, "out of memory");
    }
    if (twice)
        return fail(Status::Damaged, "it holds two workbook streams of one name");
    if (!workbook)
        workbook = book;
    if (!workbook) {
        // A link back to the root reads as "none" above, so a tree that loops through the root
        // ends there: a workbook stream the directory holds but the tree never reached is lost
        // to a damaged tree, not missing from the file.
        for (std::size_t id = 1; id < entries; ++id) {
            const unsigned char* entry = directory.data() + id * kEntryBytes;
            if (!seen[id] && (IsStreamNamed(entry, "Workbook") || IsStreamNamed(entry, "Book")))
                return fail(Status::Damaged, "its directory tree loops or leaves out its workbook stream");
        }
        return fail(Status::NoWorkbook, "the file holds no workbook of a kind read here (an encrypted or another Office file)");
    }

    const std::uint64_t size = m_version3 ? U32(workbook + 120) : U64(workbook + 120);
    if (size > m_fileSize)
        return fail(Status::Damaged, "its workbook stream is larger than the file");
    if (size < kMiniStreamCutoff) {
        const Status read = readMiniStream(header, directory.data(), U32(workbook + 116), size);
        m_data = m_stream.data();
        m_size = m_stream.size();
        return read;
    }
    return readWorkbookChain(U32(workbook + 116), size);
}

CompoundFile::Status CompoundFile::readFat(const unsigned char* header, std::uint32_t fatSectors)
{
    if (fatSectors > m_fileSectors)
        return fail(Status::Damaged, "its file structure is damaged");
    // The sectors of the allocation table: 109 in the header, the rest in a chain of DIFAT
    // sectors, each ending with the number of the next.
    MallocArray<std::uint32_t> where;
    if (!where.reserve(fatSectors))
        return fail(Status::NoMemory, "out of memory");
    for (std::size_t i = 0; i < 109 && where.size() < fatSectors; ++i)
        where.pushReserved(U32(header + 0x4C + 4 * i));
    MallocArray<unsigned char> sector;
    if (!sector.resize(m_sectorSize))
        return fail(Status::NoMemory, "out of memory");
    std::uint32_t next = U32(header + 0x44);
    for (std::uint32_t steps = 0; where.size() < fatSectors; ++steps) {
        if (next >= m_fileSectors || steps >= m_fileSectors)
            return fail(Status::Damaged, "its sector allocation table is damaged");
        if (!readSector(next, sector.data()))
            return fail(Status::Unreadable, "the file cannot be read");
        for (std::size_t i = 0; i + 1 < m_sectorSize / 4 && where.size() < fatSectors; ++i)
            where.pushReserved(U32(sector.data() + 4 * i));
        next = U32(sector.data() + m_sectorSize - 4);
    }
    const std::size_t perSector = m_sectorSize / 4;
    if (!m_fat.resize(std::size_t(fatSectors) * perSector))
        return fail(Status::NoMemory, "out of memory");
    for (std::size_t i = 0; i < where.size(); ++i) {
        if (where[i] >= m_fileSectors)
            return fail(Status::Damaged, "its sector allocation table is damaged");
        if (!readSector(where[i], sector.data()))
            return fail(Status::Unreadable, "the file cannot be read");
        for (std::size_t j = 0; j < perSector; ++j)
            m_fat[i * perSector + j] = U32(sector.data() + 4 * j);
    }
    return Status::Ok;
}

CompoundFile::Status CompoundFile::chainOf(std::uint32_t start, MallocArray<std::uint32_t>& chain)
{
    chain.clear();
    for (std::uint32_t at = start; at != kEndOfChain;) {
        if (at >= m_fileSectors || at >= m_fat.size() || chain.size() >= m_fileSectors)
            return fail(Status::Damaged, "a stream of the file runs past its end or loops");
        if (!chain.push(at))
            return fail(Status::NoMemory, "out of memory");
        at = m_fat[at];
    }
    return Status::Ok;
}

CompoundFile::Status CompoundFile::readChain(std::uint32_t start, std::uint64_t bytes, MallocArray<unsigned char>& out)
{
    MallocArray<std::uint32_t> chain;
    if (const Status walked = chainOf(start, chain); walked != Status::Ok)
        return walked;
    const std::uint64_t held = std::uint64_t(chain.size()) << m_sectorShift;
    if (bytes == UINT64_MAX)
        bytes = held;
    if (bytes > held)
        return fail(Status::Damaged, "a stream of the file is cut short");
    if (!out.resize(std::size_t(bytes)))
        return fail(Status::NoMemory, "out of memory");
    // Runs of consecutive sectors are read at once.
    std::uint64_t done = 0;
    for (std::size_t i = 0; i < chain.size() && done < bytes;) {
        std::size_t run = 1;
        while (i + run < chain.size() && chain[i + run] == chain[i] + run)
            ++run;
        std::uint64_t part = std::uint64_t(run) << m_sectorShift;
        if (part > bytes - done)
            part = bytes - done;
        if (!readAt((std::uint64_t(chain[i]) + 1) << m_sectorShift, out.data() + done, std::size_t(part)))
            return fail(Status::Unreadable, "the file cannot be read");
        done += part;
        i += run;
    }
    return Status::Ok;
}

CompoundFile::Status CompoundFile::readWorkbookChain(std::uint32_t start, std::uint64_t bytes)
{
    MallocArray<std::uint32_t> chain;
    if (const Status walked = chainOf(start, chain); walked != Status::Ok)
        return walked;
    if (bytes > std::uint64_t(chain.size()) << m_sectorShift)
        return fail(Status::Damaged, "a stream of the file is cut short");
    bool consecutive = true;
    for (std::size_t i = 1; i < chain.size() && consecutive; ++i)
        consecutive = chain[i] == chain[0] + i;
    // Every sector of the chain is a whole sector of the file (chainOf checks), so the mapping
    // holds all of the stream.
    if (consecutive && bytes > 0 && m_fileSize <= SIZE_MAX) {
        void* mapping = ::mmap(nullptr, std::size_t(m_fileSize), PROT_READ, MAP_PRIVATE, m_fd, 0);
        if (mapping != MAP_FAILED) {
            m_mapping = mapping;
            m_data = static_cast<const unsigned char*>(mapping) + ((std::uint64_t(chain[0]) + 1) << m_sectorShift);
            m_size = std::size_t(bytes);
            return Status::Ok;
        }
    }
    const Status read = readChain(start, bytes, m_stream);
    m_data = m_stream.data();
    m_size = m_stream.size();
    return read;
}

CompoundFile::Status CompoundFile::readMiniStream(const unsigned char* header, const unsigned char* root, std::uint32_t start,
                                                  std::uint64_t bytes)
{
    // Small streams live in 64-byte sectors inside the root entry's own stream, chained by the
    // mini allocation table.
    MallocArray<unsigned char> container;
    const std::uint64_t containerSize = m_version3 ? U32(root + 120) : U64(root + 120);
    if (containerSize > m_fileSize)
        return fail(Status::Damaged, "its file structure is damaged");
    if (const Status read = readChain(U32(root + 116), containerSize, container); read != Status::Ok)
        return read;
    MallocArray<unsigned char> miniFatBytes;
    if (const Status read = readChain(U32(header + 0x3C), UINT64_MAX, miniFatBytes); read != Status::Ok)
        return read;
    const std::size_t miniSectors = miniFatBytes.size() / 4;
    if (!m_stream.resize(std::size_t(bytes)))
        return fail(Status::NoMemory, "out of memory");
    std::uint64_t done = 0;
    std::uint32_t at = start;
    for (std::size_t steps = 0; done < bytes; ++steps) {
        if (at >= miniSectors || steps >= miniSectors || std::uint64_t(at) * kMiniSectorBytes >= container.size())
            return fail(Status::Damaged, "a small stream of the file runs past its end or loops");
        const std::size_t offset = std::size_t(at) * kMiniSectorBytes;
        std::uint64_t part = kMiniSectorBytes;
        if (part > container.size() - offset)
            part = container.size() - offset;
        if (part > bytes - done)
            part = bytes - done;
        std::memcpy(m_stream.data() + done, container.data() + offset, std::size_t(part));
        done += part;
        at = U32(miniFatBytes.data() + std::size_t(at) * 4);
    }
    return Status::Ok;
}

}  // namespace xlsreader
