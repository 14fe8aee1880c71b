/*
 * Builds a compound file in memory that holds a single stream. After the header the sectors follow
 * in a fixed order: FAT, DIFAT if needed, stream, directory. Build first settles how many sectors
 * each part takes, because every sector number derives from those counts, then fills the FAT, the
 * header and the parts in turn.
 */
#include "platform/CompoundFileWriter.h"

#include <QtEndian>
#include <vector>

namespace platform {
namespace {
constexpr quint32 kSectorSize = 512;
constexpr quint32 kEntriesPerFatSector = kSectorSize / 4;
constexpr quint32 kHeaderFatSlots = 109;
// The last of a DIFAT sector's 128 slots links to the next one, which leaves 127 for FAT sector
// numbers.
constexpr quint32 kFatNumbersPerDifatSector = kEntriesPerFatSector - 1;
constexpr quint32 kMiniStreamCutoff = 4096;
constexpr quint32 kFreeSector = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSectorMark = 0xFFFFFFFD;
constexpr quint32 kDifatSectorMark = 0xFFFFFFFC;
constexpr quint32 kNoEntry = 0xFFFFFFFF;

void Put16(QByteArray& bytes, qsizetype at, quint16 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

void Put32(QByteArray& bytes, qsizetype at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

quint32 SectorsFor(qsizetype bytes)
{
    // Rounds up: 5000 bytes take 10 sectors, and the last 120 bytes of those stay zero.
    return quint32((bytes + kSectorSize - 1) / kSectorSize);
}

// One 128-byte directory entry.
QByteArray DirectoryEntry(const QString& name, quint8 type, quint32 child, quint32 start, quint64 size)
{
    QByteArray entry(128, '\0');
    // The name field is 64 bytes, so 31 UTF-16 units and a terminating zero fit. The length stored
    // below counts bytes with the terminator: 8 characters give 18.
    const QString shortName = name.left(31);
    for (qsizetype i = 0; i < shortName.size(); ++i)
        Put16(entry, i * 2, shortName.at(i).unicode());
    Put16(entry, 0x40, quint16((shortName.size() + 1) * 2));
    entry[0x42] = char(type);
    entry[0x43] = 1;  // black
    Put32(entry, 0x44, kNoEntry);
    Put32(entry, 0x48, kNoEntry);
    Put32(entry, 0x4C, child);
    Put32(entry, 0x74, start);
    qToLittleEndian(size, entry.data() + 0x78);
    return entry;
}

QByteArray UnusedDirectoryEntry()
{
    QByteArray entry(128, '\0');
    Put32(entry, 0x44, kNoEntry);
    Put32(entry, 0x48, kNoEntry);
    Put32(entry, 0x4C, kNoEntry);
    return entry;
}
}  // namespace

QByteArray CompoundFileWriter::Build(const QString& streamName, QByteArray stream)
{
    // A stream shorter than the cutoff would be looked up in the mini stream, which this file does
    // not have, so it is padded with zeros to 4096 bytes. The directory then records the padded
    // size.
    if (stream.size() < qsizetype(kMiniStreamCutoff))
        stream.append(QByteArray(kMiniStreamCutoff - stream.size(), '\0'));
    const quint32 streamSectors = SectorsFor(stream.size());
    const quint32 directorySectors = 1;

    // The FAT maps every sector, its own sectors and the DIFAT's included.
    quint32 fatSectors = 1;
    quint32 difatSectors = 0;
    // The FAT must also cover itself, so its size is found by trying. With 127 stream sectors, one
    // FAT sector maps 128 but 129 are needed; two map 256 for 130. Each step adds 128 entries and
    // at most two sectors, so the loop ends.
    for (;;) {
        // Up to 109 FAT sectors are listed in the header alone; 110 to 236 need one DIFAT sector,
        // 237 need two.
        difatSectors = fatSectors > kHeaderFatSlots
                           ? (fatSectors - kHeaderFatSlots + kFatNumbersPerDifatSector - 1) / kFatNumbersPerDifatSector
                           : 0;
        if (fatSectors * kEntriesPerFatSector >= fatSectors + difatSectors + streamSectors + directorySectors)
            break;
        ++fatSectors;
    }
    const quint32 firstDifat = fatSectors;
    const quint32 firstStream = fatSectors + difatSectors;
    const quint32 directory = firstStream + streamSectors;
    const quint32 totalSectors = directory + directorySectors;

    std::vector<quint32> fat(size_t(fatSectors) * kEntriesPerFatSector, kFreeSector);
    for (quint32 i = 0; i < fatSectors; ++i)
        fat[i] = kFatSectorMark;
    for (quint32 i = 0; i < difatSectors; ++i)
        fat[firstDifat + i] = kDifatSectorMark;
    for (quint32 i = 0; i < streamSectors; ++i)
        fat[firstStream + i] = i + 1 < streamSectors ? firstStream + i + 1 : kEndOfChain;
    fat[directory] = kEndOfChain;

    // The extra sector is the header, which has no sector number; sector 0 therefore starts at
    // byte 512.
    QByteArray file(qsizetype(kSectorSize) * (1 + totalSectors), '\0');
    // Header.
    static const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::copy(std::begin(signature), std::end(signature), file.begin());
    Put16(file, 0x18, 0x003E);
    Put16(file, 0x1A, 0x0003);
    Put16(file, 0x1C, 0xFFFE);
    // The sector size as a power of two: 2 to the 9th is 512, which must agree with kSectorSize.
    Put16(file, 0x1E, 9);
    Put16(file, 0x20, 6);
    Put32(file, 0x2C, fatSectors);
    Put32(file, 0x30, directory);
    Put32(file, 0x38, kMiniStreamCutoff);
    Put32(file, 0x3C, kEndOfChain);
    Put32(file, 0x40, 0);
    Put32(file, 0x44, difatSectors ? firstDifat : kEndOfChain);
    Put32(file, 0x48, difatSectors);
    // FAT sectors come first, so the i-th one is sector i and the index serves as its number, here
    // and in the DIFAT.
    for (quint32 i = 0; i < kHeaderFatSlots; ++i)
        Put32(file, 0x4C + qsizetype(i) * 4, i < fatSectors ? i : kFreeSector);

    auto sectorOffset = [](quint32 sector) { return qsizetype(kSectorSize) * (sector + 1); };
    for (size_t i = 0; i < fat.size(); ++i)
        Put32(file, sectorOffset(0) + qsizetype(i) * 4, fat[i]);
    // DIFAT sectors: the FAT sector numbers beyond the header's 109, chained through their last slot.
    for (quint32 d = 0; d < difatSectors; ++d) {
        const qsizetype at = sectorOffset(firstDifat + d);
        for (quint32 slot = 0; slot < kFatNumbersPerDifatSector; ++slot) {
            // The first DIFAT sector lists FAT sectors 109 to 235, the second starts at 236.
            const quint32 fatIndex = kHeaderFatSlots + d * kFatNumbersPerDifatSector + slot;
            Put32(file, at + qsizetype(slot) * 4, fatIndex < fatSectors ? fatIndex : kFreeSector);
        }
        Put32(file, at + qsizetype(kFatNumbersPerDifatSector) * 4, d + 1 < difatSectors ? firstDifat + d + 1 : kEndOfChain);
    }
    std::copy(stream.cbegin(), stream.cend(), file.begin() + sectorOffset(firstStream));

    // Four entries of 128 bytes fill the one directory sector exactly. The root's child 1 is the
    // index of the stream's entry, and its own empty chain and size 0 say that there is no mini
    // stream.
    const QByteArray entries = DirectoryEntry(QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0)
                               + DirectoryEntry(streamName, 2, kNoEntry, firstStream, quint64(stream.size()))
                               + UnusedDirectoryEntry() + UnusedDirectoryEntry();
    std::copy(entries.cbegin(), entries.cend(), file.begin() + sectorOffset(directory));
    return file;
}

}  // namespace platform
