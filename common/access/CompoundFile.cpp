#include "common/access/CompoundFile.h"

#include <QtEndian>

#include <algorithm>
#include <optional>
#include <vector>

namespace msaccess {
namespace {

const QByteArray kMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
constexpr quint32 kEndOfChain = 0xFFFFFFFEu;
constexpr quint32 kFreeSector = 0xFFFFFFFFu;
constexpr int kMiniSectorSize = 64;
constexpr int kHeaderFatSlots = 109;

quint32 u32(const QByteArray& b, qsizetype at)
{
    return at + 4 <= b.size() ? qFromLittleEndian<quint32>(b.constData() + at) : kEndOfChain;
}
quint16 u16(const QByteArray& b, qsizetype at)
{
    return at + 2 <= b.size() ? qFromLittleEndian<quint16>(b.constData() + at) : 0;
}

// The sectors of one kind (the file's or the mini stream's) with their
// table of next sectors. Each sector belongs to one chain at most: a chain
// that comes to a sector already read (its own or another's) is broken, so
// no chain is longer than the sectors there are, and no bytes are read twice.
class Sectors {
public:
    Sectors(const QByteArray& bytes, qsizetype first, int size, std::vector<quint32> table)
        : m_bytes(bytes), m_first(first), m_size(size), m_table(std::move(table))
    {
        m_count = quint32(std::max<qsizetype>(0, (bytes.size() - first) / size));
        m_used.assign(m_count, false);
    }

    quint32 count() const { return m_count; }
    void claim(quint32 sector) { m_used[sector] = true; }

    // The bytes of the chain from start; size < 0 reads to the chain's end.
    // Nothing when the chain is broken or holds fewer than size bytes.
    std::optional<QByteArray> chain(quint32 start, qint64 size)
    {
        QByteArray out;
        quint32 sector = start;
        while (sector != kEndOfChain && (size < 0 || out.size() < size)) {
            if (sector >= m_count || sector >= m_table.size() || m_used[sector])
                return std::nullopt;
            m_used[sector] = true;
            out.append(m_bytes.constData() + m_first + qsizetype(sector) * m_size, m_size);
            sector = m_table[sector];
        }
        if (size >= 0 && out.size() < size)
            return std::nullopt;
        return size >= 0 ? out.left(size) : out;
    }

private:
    const QByteArray& m_bytes;
    qsizetype m_first;
    int m_size;
    std::vector<quint32> m_table;
    quint32 m_count = 0;
    std::vector<bool> m_used;
};

std::vector<quint32> tableOf(const QByteArray& bytes)
{
    std::vector<quint32> table;
    table.reserve(std::size_t(bytes.size() / 4));
    for (qsizetype i = 0; i + 4 <= bytes.size(); i += 4)
        table.push_back(u32(bytes, i));
    return table;
}

class Reader {
public:
    explicit Reader(const QByteArray& bytes) : m_bytes(bytes) {}

    bool read(QList<CompoundFile::Stream>& streams)
    {
        const int sectorShift = u16(m_bytes, 0x1E);
        if ((sectorShift != 9 && sectorShift != 12) || u16(m_bytes, 0x20) != 6)
            return false;
        m_sectorSize = 1 << sectorShift;
        // The header fills the first sector.
        m_sectorCount = quint32(std::max<qsizetype>(0, (m_bytes.size() - m_sectorSize) / m_sectorSize));

        std::vector<quint32> fatSectors;
        if (!readFatSectors(fatSectors))
            return false;
        QByteArray fat;
        for (quint32 s : fatSectors)
            fat.append(m_bytes.constData() + offset(s), m_sectorSize);
        Sectors big(m_bytes, m_sectorSize, m_sectorSize, tableOf(fat));
        // FAT and DIFAT sectors hold no stream.
        for (quint32 s : m_tableSectors)
            big.claim(s);

        const std::optional<QByteArray> directory = big.chain(u32(m_bytes, 0x30), -1);
        if (!directory || directory->size() < 128)
            return false;
        // Without a readable mini FAT and mini stream only the mini streams are lost.
        const quint32 miniFatStart = u32(m_bytes, 0x3C);
        const std::optional<QByteArray> miniFat =
            miniFatStart == kEndOfChain ? QByteArray() : big.chain(miniFatStart, -1);
        std::optional<QByteArray> miniStream;
        if (uchar(directory->at(66)) == 5)
            miniStream = big.chain(u32(*directory, 116), qint64(u32(*directory, 120)));
        const QByteArray noBytes;
        Sectors mini(miniFat && miniStream ? *miniStream : noBytes, 0, kMiniSectorSize,
                     miniFat ? tableOf(*miniFat) : std::vector<quint32>());
        const quint32 miniCutoff = u32(m_bytes, 0x38);

        for (qsizetype at = 0; at + 128 <= directory->size(); at += 128) {
            if (uchar(directory->at(at + 66)) != 2)
                continue;
            const int nameBytes = std::min<int>(u16(*directory, at + 64), 64);
            QString name;
            for (int i = 0; i + 1 < nameBytes - 1; i += 2)
                name += QChar(u16(*directory, at + i));
            const quint32 start = u32(*directory, at + 116);
            const quint32 size = u32(*directory, at + 120);
            // A stream whose chain is broken or shorter than its size is left out.
            const std::optional<QByteArray> data = (size < miniCutoff ? mini : big).chain(start, qint64(size));
            if (data)
                streams.append({name, *data});
        }
        return true;
    }

private:
    qsizetype offset(quint32 sector) const { return qsizetype(sector + 1) * m_sectorSize; }

    // The FAT's sectors, from the header's slots and the DIFAT chain. Each
    // lies in the file and is named once; no more are named than the file
    // has sectors.
    bool readFatSectors(std::vector<quint32>& fatSectors)
    {
        const quint32 fatCount = u32(m_bytes, 0x2C);
        if (fatCount == 0 || fatCount > m_sectorCount)
            return false;
        std::vector<bool> named(m_sectorCount, false);
        const auto name = [&](quint32 sector) {
            if (sector >= m_sectorCount || named[sector])
                return false;
            named[sector] = true;
            m_tableSectors.push_back(sector);
            return true;
        };
        for (int i = 0; i < kHeaderFatSlots && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(u32(m_bytes, 0x4C + 4 * i));
        const int perDifat = m_sectorSize / 4 - 1;
        for (quint32 difat = u32(m_bytes, 0x44); fatSectors.size() < fatCount;) {
            if (!name(difat))
                return false;
            const qsizetype base = offset(difat);
            for (int i = 0; i < perDifat && fatSectors.size() < fatCount; ++i)
                fatSectors.push_back(u32(m_bytes, base + 4 * i));
            difat = u32(m_bytes, base + 4 * perDifat);
        }
        for (quint32 s : fatSectors)
            if (!name(s))
                return false;
        return true;
    }

    const QByteArray& m_bytes;
    int m_sectorSize = 512;
    quint32 m_sectorCount = 0;
    std::vector<quint32> m_tableSectors; // the FAT's and DIFAT's own sectors
};

} // namespace

bool CompoundFile::isCompoundFile(const QByteArray& bytes)
{
    return bytes.startsWith(kMagic) && bytes.size() >= 1024;
}

std::optional<CompoundFile> CompoundFile::parse(const QByteArray& bytes)
{
    if (!isCompoundFile(bytes))
        return std::nullopt;
    CompoundFile file;
    if (!Reader(bytes).read(file.m_streams))
        return std::nullopt;
    return file;
}

} // namespace msaccess
