// The compound-file reader over files whose tables lie: chains that loop or
// share sectors, FAT sectors named twice and sizes beyond what a chain
// holds. Whatever the tables say, no stream is longer than the file and a
// broken chain gives no stream rather than a repeated one.

#include "common/access/CompoundFile.h"

#include <QtEndian>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

using namespace msaccess;

namespace {

// Chain markers as the compound file format defines them: end of chain, free sector, and a sector
// that holds the FAT.
constexpr quint32 kEnd = 0xFFFFFFFEu;
constexpr quint32 kFree = 0xFFFFFFFFu;
constexpr quint32 kFatSector = 0xFFFFFFFDu;

// A version 3 file of 512-byte sectors: sector 0 the FAT, 1 the directory,
// 2 the mini FAT, 3-4 the mini stream, 5-12 the stream "CONTENTS" of 4096
// bytes; "SMALL" holds 100 bytes in mini sectors 0-1.
struct Cfb {
    // Sector size is 1 << shift: 9 gives 512 bytes, 12 gives 4096.
    int shift = 9;
    quint32 fatCount = 1;
    std::vector<quint32> fatList{0};
    quint32 difatStart = kEnd;
    quint32 directoryStart = 1;
    // Streams below this size live in the mini stream; CONTENTS is exactly 4096 bytes, so it uses
    // regular sectors.
    quint32 miniCutoff = 4096;
    std::vector<QByteArray> sectors;

    Cfb()
    {
        // Thirteen data sectors follow the header; sector n starts at byte (n + 1) << shift in the
        // file.
        sectors.assign(13, QByteArray(512, '\0'));
        std::vector<quint32> fat(128, kFree);
        fat[0] = kFatSector;
        fat[1] = kEnd;
        fat[2] = kEnd;
        fat[3] = 4;
        fat[4] = kEnd;
        // CONTENTS runs from sector 5 to sector 12: eight sectors of 512 bytes make its 4096
        // bytes.
        for (quint32 s = 5; s < 12; ++s)
            fat[s] = s + 1;
        fat[12] = kEnd;
        setTable(0, fat);
        std::vector<quint32> miniFat(128, kFree);
        // SMALL's mini chain runs from 0 to 1. With mini sectors of 1 << 6 = 64 bytes, two of them
        // (128 bytes) hold its 100.
        miniFat[0] = 1;
        miniFat[1] = kEnd;
        setTable(2, miniFat);
        // The root entry's chain at sectors 3 and 4 is the mini stream, 1024 bytes long.
        entry(0, "Root Entry", 5, 3, 1024);
        entry(1, "CONTENTS", 2, 5, 4096);
        entry(2, "SMALL", 2, 0, 100);
        // Each data sector is filled with its own letter, so stream bytes are never zero and a
        // sector read twice would still add to the size.
        for (int s = 3; s < 13; ++s)
            sectors[s].fill(char('a' + s));
    }
    void setTable(int sector, const std::vector<quint32>& table)
    {
        for (std::size_t i = 0; i < table.size(); ++i)
            qToLittleEndian<quint32>(table[i], sectors[sector].data() + 4 * i);
    }
    void set(int sector, int index, quint32 value) { qToLittleEndian<quint32>(value, sectors[sector].data() + 4 * index); }
    void entry(int index, const char* name, int type, quint32 start, quint32 size)
    {
        // Directory entries are 128 bytes, four to a 512-byte sector: a UTF-16 name, its byte
        // length with terminator at 64, the type at 66, the start at 116 and the size at 120.
        char* at = sectors[1].data() + 128 * index;
        const QString text = QString::fromLatin1(name);
        for (int i = 0; i < text.size(); ++i)
            qToLittleEndian<quint16>(text.at(i).unicode(), at + 2 * i);
        qToLittleEndian<quint16>(quint16(2 * (text.size() + 1)), at + 64);
        at[66] = char(type);
        qToLittleEndian<quint32>(start, at + 116);
        qToLittleEndian<quint32>(size, at + 120);
    }
    QByteArray bytes() const
    {
        // The header fills a whole sector, 512 or 4096 bytes, even though only its first 512 bytes
        // are written.
        const int size = 1 << shift;
        QByteArray header(size, '\0');
        header.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
        qToLittleEndian<quint16>(shift == 9 ? 3 : 4, header.data() + 0x1A);
        qToLittleEndian<quint16>(0xFFFE, header.data() + 0x1C);
        qToLittleEndian<quint16>(quint16(shift), header.data() + 0x1E);
        qToLittleEndian<quint16>(6, header.data() + 0x20);
        qToLittleEndian<quint32>(fatCount, header.data() + 0x2C);
        qToLittleEndian<quint32>(directoryStart, header.data() + 0x30);
        qToLittleEndian<quint32>(miniCutoff, header.data() + 0x38);
        // The mini FAT starts at sector 2 and is one sector long.
        qToLittleEndian<quint32>(2, header.data() + 0x3C);
        qToLittleEndian<quint32>(1, header.data() + 0x40);
        qToLittleEndian<quint32>(difatStart, header.data() + 0x44);
        // The header has 109 slots for FAT sector numbers; slots past fatList read as free.
        for (int i = 0; i < 109; ++i)
            qToLittleEndian<quint32>(std::size_t(i) < fatList.size() ? fatList[i] : kFree, header.data() + 0x4C + 4 * i);
        QByteArray out = header;
        for (const QByteArray& s : sectors)
            out += s;
        return out;
    }
};

// 237 FAT sectors: sector 0 and 13-120 in the header's slots, 122-248 in
// the DIFAT sector 121, which names `next` as the following DIFAT sector;
// a DIFAT sector 249 names the last FAT sector, 250.
void withDifat(Cfb& f, quint32 next)
{
    // 237 FAT sectors are 1 + 108 + 127 + 1: sector 0, sectors 13 to 120, sectors 122 to 248, and
    // sector 250.
    f.sectors.resize(253, QByteArray(512, '\0'));
    f.fatCount = 237;
    f.fatList = {0};
    for (quint32 s = 13; s < 121; ++s)
        f.fatList.push_back(s);
    f.difatStart = 121;
    f.sectors[121].fill('\xFF');
    // A 512-byte DIFAT sector holds 128 numbers: 127 FAT sectors and, last, the next DIFAT sector.
    for (int i = 0; i < 127; ++i)
        f.set(121, i, 122 + i);
    f.set(121, 127, next);
    f.sectors[249].fill('\xFF');
    f.set(249, 0, 250);
    f.set(249, 127, kEnd);
}

// Stream name -> size, or {"(none)", 0} when the file is refused.
std::map<QString, qsizetype> read(const QByteArray& bytes, qsizetype* total = nullptr)
{
    // A file that parse refuses is told apart from one that has no streams, and sizes of streams
    // with the same name are added together.
    const auto file = CompoundFile::parse(bytes);
    if (!file)
        return {{QStringLiteral("(none)"), 0}};
    std::map<QString, qsizetype> streams;
    qsizetype sum = 0;
    for (const CompoundFile::Stream& s : file->streams()) {
        streams[s.name] += s.data.size();
        sum += s.data.size();
    }
    if (total)
        *total = sum;
    return streams;
}

using Streams = std::map<QString, qsizetype>;

} // namespace

TEST(CompoundFile, ChainsAreReadOnceAndSizesNeverExceedThem)
{
    const Streams both{{"CONTENTS", 4096}, {"SMALL", 100}};
    const Streams refused{{"(none)", 0}};
    const struct Case {
        const char* name;
        std::function<void(Cfb&)> change;
        Streams streams;
    } cases[] = {
        {"a sound file", [](Cfb&) {}, both},
        {"version 4 sectors", [](Cfb& f) { f.shift = 12; for (QByteArray& s : f.sectors) s.append(QByteArray(4096 - 512, '\0')); }, both},
        // Loops.
        {"the directory chain names itself", [](Cfb& f) { f.set(0, 1, 1); }, refused},
        {"a stream chain loops back to its start", [](Cfb& f) { f.set(0, 12, 5); f.entry(1, "CONTENTS", 2, 5, 0x7FFFFFFF); }, {{"SMALL", 100}}},
        {"a stream chain names itself", [](Cfb& f) { f.set(0, 5, 5); f.entry(1, "CONTENTS", 2, 5, 0x7FFFFFFF); }, {{"SMALL", 100}}},
        {"a mini chain loops", [](Cfb& f) { f.set(2, 1, 0); f.entry(2, "SMALL", 2, 0, 4000); }, {{"CONTENTS", 4096}}},
        {"the mini stream chain loops", [](Cfb& f) { f.set(0, 4, 3); f.entry(0, "Root Entry", 5, 3, 0x7FFFFFFF); }, {{"CONTENTS", 4096}}},
        {"two streams share a chain", [](Cfb& f) { f.entry(2, "AGAIN", 2, 5, 4096); }, {{"CONTENTS", 4096}}},
        {"a stream runs into the directory", [](Cfb& f) { f.set(0, 12, 1); f.entry(1, "CONTENTS", 2, 5, 4608); }, {{"SMALL", 100}}},
        {"a stream runs into the FAT", [](Cfb& f) { f.set(0, 12, 0); f.entry(1, "CONTENTS", 2, 5, 4608); }, {{"SMALL", 100}}},
        {"a chain leaves the file", [](Cfb& f) { f.set(0, 12, 13); f.entry(1, "CONTENTS", 2, 5, 4608); }, {{"SMALL", 100}}},
        // FAT sectors.
        {"a FAT sector named twice", [](Cfb& f) { f.fatCount = 2; f.fatList = {0, 0}; }, refused},
        {"every header slot names the FAT", [](Cfb& f) { f.fatCount = 109; f.fatList.assign(109, 0); }, refused},
        {"more FAT sectors than the file has", [](Cfb& f) { f.fatCount = 0xFFFFFFFF; }, refused},
        {"a FAT sector beyond the file", [](Cfb& f) { f.fatList = {13}; }, refused},
        {"FAT sectors beyond the header's slots", [](Cfb& f) { withDifat(f, 249); }, both},
        {"a DIFAT sector names itself", [](Cfb& f) { withDifat(f, 121); }, refused},
        {"a DIFAT chain ends early", [](Cfb& f) { withDifat(f, kEnd); }, refused},
        // Sizes that lie.
        {"a stream longer than its chain", [](Cfb& f) { f.entry(1, "CONTENTS", 2, 5, 0x7FFFFFFF); }, {{"SMALL", 100}}},
        {"a mini stream longer than its chain", [](Cfb& f) { f.entry(2, "SMALL", 2, 0, 200); }, {{"CONTENTS", 4096}}},
        {"a root entry longer than its chain", [](Cfb& f) { f.entry(0, "Root Entry", 5, 3, 0x10000000); }, {{"CONTENTS", 4096}}},
        {"a stream shorter than its chain, no mini streams",
         [](Cfb& f) {
             // With a cutoff of 0 every stream is read from regular sectors. CONTENTS gives its
             // first 10 bytes, while SMALL would start in FAT sector 0 and is dropped.
             f.miniCutoff = 0;
             f.entry(1, "CONTENTS", 2, 5, 10);
         },
         {{"CONTENTS", 10}}},
        {"a mini cutoff beyond every stream", [](Cfb& f) { f.miniCutoff = 0xFFFFFFFF; }, {{"SMALL", 100}}},
    };
    // Each case changes a fresh, sound file, so no change carries over to the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cfb file;
        c.change(file);
        const QByteArray bytes = file.bytes();
        qsizetype total = 0;
        EXPECT_EQ(read(bytes, &total), c.streams);
        // However large the sizes the tables claim, the bytes of all streams added together never
        // exceed the file.
        EXPECT_LE(total, bytes.size());
    }
}

// The object of the report: a header and one sector of zeros, whose FAT
// names itself as every sector's next, once for each slot of the header.
TEST(CompoundFile, AZeroSectorNamedAsEveryFatSectorIsRefused)
{
    // Repeated for both sector sizes, since the header and sector lengths change with the shift.
    for (const int shift : {9, 12}) {
        SCOPED_TRACE(shift);
        Cfb file;
        file.shift = shift;
        // The only sector is all zeros, so its FAT entry for sector 0 names sector 0 as its own
        // next.
        file.sectors.assign(1, QByteArray(1 << shift, '\0'));
        file.fatCount = 109;
        file.fatList.assign(109, 0);
        // The DIFAT start and the directory start also point at that same zero sector.
        file.difatStart = 0;
        file.directoryStart = 0;
        EXPECT_FALSE(CompoundFile::parse(file.bytes()));
        // The same zero sector, named only once as the FAT, is still refused.
        file.fatCount = 1;
        file.fatList = {0};
        EXPECT_FALSE(CompoundFile::parse(file.bytes()));
    }
}
