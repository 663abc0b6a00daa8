#include "common/access/CompoundFile.h"

#include <QtEndian>

#include <vector>

namespace msaccess {
namespace {

const QByteArray kMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
constexpr quint32 kEndOfChain = 0xFFFFFFFEu;
constexpr quint32 kFreeSector = 0xFFFFFFFFu;

quint32 u32(const QByteArray& b, qsizetype at)
{
    return at + 4 <= b.size() ? qFromLittleEndian<quint32>(b.constData() + at) : kEndOfChain;
}
quint16 u16(const QByteArray& b, qsizetype at)
{
    return at + 2 <= b.size() ? qFromLittleEndian<quint16>(b.constData() + at) : 0;
}

class Reader {
public:
    explicit Reader(const QByteArray& bytes) : m_bytes(bytes) {}

    bool read(QList<CompoundFile::Stream>& streams)
    {
        const int sectorShift = u16(m_bytes, 0x1E);
        const int miniShift = u16(m_bytes, 0x20);
        if (sectorShift != 9 && sectorShift != 12)
            return false;
        if (miniShift != 6)
            return false;
        m_sectorSize = 1 << sectorShift;
        m_sectorCount = quint32((m_bytes.size() - m_sectorSize) / m_sectorSize);
        m_miniCutoff = u32(m_bytes, 0x38);

        // FAT sectors from the header's list and the DIFAT chain.
        std::vector<quint32> fatSectors;
        const quint32 fatCount = u32(m_bytes, 0x2C);
        for (int i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(u32(m_bytes, 0x4C + 4 * i));
        quint32 difat = u32(m_bytes, 0x44);
        const int perDifat = m_sectorSize / 4 - 1;
        for (quint32 guard = 0; difat < m_sectorCount && fatSectors.size() < fatCount && guard < m_sectorCount;
             ++guard) {
            const qsizetype base = offset(difat);
            for (int i = 0; i < perDifat && fatSectors.size() < fatCount; ++i)
                fatSectors.push_back(u32(m_bytes, base + 4 * i));
            difat = u32(m_bytes, base + 4 * perDifat);
        }
        for (quint32 s : fatSectors) {
            if (s >= m_sectorCount)
                return false;
            const qsizetype base = offset(s);
            for (int i = 0; i < m_sectorSize / 4; ++i)
                m_fat.push_back(u32(m_bytes, base + 4 * i));
        }
        const QByteArray directory = chain(u32(m_bytes, 0x30), m_fat, false, -1);
        if (directory.size() < 128)
            return false;
        const QByteArray miniFat = chain(u32(m_bytes, 0x3C), m_fat, false, -1);
        for (qsizetype i = 0; i + 4 <= miniFat.size(); i += 4)
            m_miniFat.push_back(u32(miniFat, i));
        // The root entry's chain is the mini stream.
        m_miniStream = chain(u32(directory, 116), m_fat, false, qint64(u32(directory, 120)));

        for (qsizetype at = 0; at + 128 <= directory.size(); at += 128) {
            const int type = uchar(directory[at + 66]);
            if (type != 2)
                continue;
            const int nameBytes = std::min<int>(u16(directory, at + 64), 64);
            QString name;
            for (int i = 0; i + 1 < nameBytes - 1; i += 2)
                name += QChar(u16(directory, at + i));
            const quint32 start = u32(directory, at + 116);
            const qint64 size = qint64(u32(directory, at + 120));
            const bool mini = quint32(size) < m_miniCutoff;
            streams.append({name, chain(start, mini ? m_miniFat : m_fat, mini, size)});
        }
        return true;
    }

private:
    qsizetype offset(quint32 sector) const { return qsizetype(sector + 1) * m_sectorSize; }

    // The bytes of a chain; size < 0 reads the whole chain.
    QByteArray chain(quint32 start, const std::vector<quint32>& table, bool mini, qint64 size) const
    {
        QByteArray out;
        const int unit = mini ? 64 : m_sectorSize;
        const QByteArray& from = mini ? m_miniStream : m_bytes;
        quint32 sector = start;
        for (std::size_t steps = 0; sector != kEndOfChain && sector != kFreeSector && steps <= table.size(); ++steps) {
            if (sector >= table.size())
                break;
            const qsizetype at = mini ? qsizetype(sector) * unit : offset(sector);
            if (at + unit > from.size())
                break;
            out += from.mid(at, unit);
            if (size >= 0 && out.size() >= size)
                break;
            sector = table[sector];
        }
        return size >= 0 ? out.left(size) : out;
    }

    const QByteArray& m_bytes;
    int m_sectorSize = 512;
    quint32 m_sectorCount = 0;
    quint32 m_miniCutoff = 4096;
    std::vector<quint32> m_fat;
    std::vector<quint32> m_miniFat;
    QByteArray m_miniStream;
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
