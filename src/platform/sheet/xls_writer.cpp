/*
 * Turns rows of text into the bytes of an .xls file, built whole in memory and then written to
 * disk in one go. workbook() checks the limits, numbers the distinct texts and emits the record
 * stream through record(), while xlsBytes() wraps that stream in the compound file's header,
 * directory and sector table. Several values point to places elsewhere in the output, such as the
 * sheet's offset, the XF number in a cell, the string indexes and the sector numbers. Changing the
 * order or count of what is written therefore means changing the values that refer to it.
 */
#include "platform/sheet/xls_writer.h"
#include <QHash>
#include <QSaveFile>
#include <QtEndian>
#include <algorithm>

namespace sheet {

namespace {

// The first three are marks in the sector table, where an ordinary entry holds the number of the
// next sector. kNoStream has the same bits as kFreeSect but stands in directory entries, for a
// missing sibling or child.
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFreeSect = 0xFFFFFFFF;
constexpr quint32 kFatSect = 0xFFFFFFFD;
constexpr quint32 kNoStream = 0xFFFFFFFF;
constexpr int kSector = 512;
constexpr int kMaxRecord = 8224;      // the data of one BIFF8 record
constexpr qsizetype kMaxCell = 32767; // characters of one cell
constexpr int kMinStream = 4096;      // smaller streams would go to the mini stream

// Grows a byte string in little-endian order whatever the host's own order, since each number is
// cut up by shifts.
class Bytes {
public:
    QByteArray b;
    void u8(quint8 v) { b.append(char(v)); }
    void u16(quint16 v)
    {
        u8(quint8(v));
        u8(quint8(v >> 8));
    }
    void u32(quint32 v)
    {
        u16(quint16(v));
        u16(quint16(v >> 16));
    }
    void raw(const QByteArray& x) { b.append(x); }
    void utf16(const QString& s)
    {
        // Writes UTF-16 units, so a character outside the basic plane takes two, the same count
        // that QString::size() gives for the length fields.
        for (QChar c : s) u16(c.unicode());
    }
    void zeros(int n) { b.append(QByteArray(n, '\0')); }
};

// The length field has 16 bits and a BIFF8 record holds at most kMaxRecord bytes of data. Nothing
// is split here: sst() does that for the strings, and the other records are short.
void record(Bytes& out, quint16 type, const QByteArray& data)
{
    out.u16(type);
    out.u16(quint16(data.size()));
    out.raw(data);
}

QByteArray bof(quint16 kind)
{
    Bytes d;
    d.u16(0x0600); // BIFF8
    d.u16(kind);
    d.u16(0x0DBB);
    d.u16(0x07CC);
    d.u32(0);
    d.u32(0x00000006);
    return d.b;
}

// A short string of a FONT or BOUNDSHEET: 8-bit length, then UTF-16 characters.
QByteArray shortString(const QString& s)
{
    Bytes d;
    d.u8(quint8(s.size()));
    // Flag for 16-bit characters, matching the utf16() that follows.
    d.u8(0x01);
    d.utf16(s);
    return d.b;
}

// The shared strings, split into SST + CONTINUE records: a string's header
// never leaves its first character behind, and a string continued in the
// next record restarts with its flags byte.
void sst(Bytes& out, const QStringList& strings, quint32 total)
{
    std::vector<QByteArray> records(1);
    Bytes head;
    head.u32(total);
    head.u32(quint32(strings.size()));
    records.back() = head.b;
    for (const QString& s : strings) {
        // Header (3 bytes) and the first character must fit, else a new record.
        if (records.back().size() + 3 + (s.isEmpty() ? 0 : 2) > kMaxRecord) records.emplace_back();
        Bytes h;
        h.u16(quint16(s.size()));
        h.u8(0x01);
        records.back().append(h.b);
        int i = 0;
        while (i < s.size()) {
            // Rounding down keeps a two-byte character from being cut between records. For a first
            // string of 5,000 characters, 8 + 3 bytes are taken, so (8224 - 11) / 2 = 4,106
            // characters fit. One byte is left, room becomes 0, and a new record with its flags
            // byte takes the other 894.
            const int room = (kMaxRecord - int(records.back().size())) / 2;
            if (room <= 0) {
                records.emplace_back();
                records.back().append(char(0x01));
                continue;
            }
            const int n = std::min(room, int(s.size()) - i);
            Bytes c;
            c.utf16(s.mid(i, n));
            records.back().append(c.b);
            i += n;
        }
    }
    for (size_t i = 0; i < records.size(); ++i) record(out, i == 0 ? 0x00FC : 0x003C, records[i]);
}

QByteArray workbook(const std::vector<QStringList>& rows, const QString& sheetName)
{
    // These limits also keep the 16-bit row and column numbers of the cell records from wrapping:
    // the last row is 65,535.
    if (rows.size() > 65536)
        throw Error(QStringLiteral("La hoja tiene más de 65,536 filas, las que admite una hoja de cálculo. "
                                   "No se escribió el archivo."));
    // Rows may differ in length; the widest one sets the sheet's width.
    int cols = 0;
    for (const QStringList& r : rows) cols = std::max(cols, int(r.size()));
    if (cols > 256)
        throw Error(QStringLiteral("La hoja tiene más de 256 columnas, las que admite una hoja de cálculo. "
                                   "No se escribió el archivo."));
    // A longer text would overflow the string's 16-bit length and corrupt the file.
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            if (rows[r][c].size() > kMaxCell)
                throw Error(
                    QStringLiteral("La celda de la fila %1, columna %2 tiene %3 caracteres; una celda de la hoja "
                                   "admite a lo más 32,767. No se escribió el archivo.")
                        .arg(r + 1)
                        .arg(c + 1)
                        .arg(rows[r][c].size()));

    QStringList strings;
    QHash<QString, quint32> index;
    // Counts every non-empty cell, while strings keeps each text once. Cells A, B, A give total 3,
    // two strings and the indexes 0, 1, 0.
    quint32 total = 0;
    for (const QStringList& r : rows)
        for (const QString& c : r) {
            if (c.isEmpty()) continue;
            ++total;
            if (!index.contains(c)) {
                index.insert(c, quint32(strings.size()));
                strings << c;
            }
        }

    Bytes g;
    record(g, 0x0809, bof(0x0005));
    {
        Bytes d;
        d.u16(1200); // UTF-16
        record(g, 0x0042, d.b);
    }
    {
        Bytes d;
        d.u16(0);
        d.u16(0);
        d.u16(0x4000);
        d.u16(0x2000);
        d.u16(0x0038);
        d.u16(0);
        d.u16(0);
        d.u16(1);
        d.u16(0x0258);
        record(g, 0x003D, d.b);
    }
    for (int i = 0; i < 4; ++i) { // font 4 does not exist in BIFF: four make the table complete
        Bytes d;
        d.u16(200);
        d.u16(0);
        d.u16(0x7FFF);
        d.u16(400);
        d.u16(0);
        d.u8(0);
        d.u8(0);
        d.u8(0);
        d.u8(0);
        d.raw(shortString(QStringLiteral("Arial")));
        record(g, 0x0031, d.b);
    }
    for (int i = 0; i < 16; ++i) { // 15 style XFs, then the cells' XF
        Bytes d;
        const bool style = i < 15;
        d.u16(0);
        d.u16(0);
        d.u16(style ? 0xFFF5 : 0x0001);
        d.u8(0x20);
        d.u8(0);
        d.u8(0);
        d.u8(style ? 0xF4 : 0x00);
        d.u32(0);
        d.u32(0);
        d.u16(0x20C0);
        record(g, 0x00E0, d.b);
    }
    {
        Bytes d;
        d.u16(0x8000);
        d.u8(0);
        d.u8(0xFF);
        record(g, 0x0293, d.b);
    }
    // Start of the BOUNDSHEET record, kept because the sheet's position is known only after the
    // globals are complete.
    const int boundsheetAt = int(g.b.size());
    {
        Bytes d;
        d.u32(0); // the sheet's offset, set below
        d.u8(0);
        d.u8(0);
        d.raw(shortString(sheetName));
        record(g, 0x0085, d.b);
    }
    sst(g, strings, total);
    record(g, 0x000A, {});

    const quint32 sheetAt = quint32(g.b.size());
    // The 4 skips the record's type and length, two bytes each, to reach the offset field. The
    // offset counts from the start of the workbook stream, not of the file.
    qToLittleEndian<quint32>(sheetAt, g.b.data() + boundsheetAt + 4);
    record(g, 0x0809, bof(0x0010));
    {
        Bytes d;
        d.u32(0);
        // One past the last row, as cols is one past the last column: three rows are written as 0
        // and 3.
        d.u32(quint32(rows.size()));
        d.u16(0);
        d.u16(quint16(cols));
        d.u16(0);
        record(g, 0x0200, d.b);
    }
    {
        Bytes d;
        d.u16(0x06B6);
        d.u16(0);
        d.u16(0);
        d.u16(0x40);
        d.u16(0);
        d.u16(0);
        d.u16(0);
        d.u32(0);
        record(g, 0x023E, d.b);
    }
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            // Must skip the same cells as the counting loop above: an empty text is not in index,
            // and value() would return 0 for it, the first string.
            if (rows[r][c].isEmpty()) continue;
            Bytes d;
            d.u16(quint16(r));
            d.u16(quint16(c));
            // The cells' XF, the last of the 16 written above, counted from 0.
            d.u16(15);
            d.u32(index.value(rows[r][c]));
            record(g, 0x00FD, d.b);
        }
    record(g, 0x000A, {});
    if (g.b.size() < kMinStream) g.zeros(kMinStream - int(g.b.size()));
    return g.b;
}

// Writes exactly 128 bytes. The name has a fixed field of 64, so it may have at most 31 characters
// and its terminator; the length counts that terminator in bytes, 18 for "Workbook". An empty name
// makes an unused entry.
void directoryEntry(Bytes& d, const QString& name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    Bytes n;
    n.utf16(name);
    if (!name.isEmpty()) n.u16(0);
    n.zeros(64 - int(n.b.size()));
    d.raw(n.b);
    d.u16(name.isEmpty() ? 0 : quint16((name.size() + 1) * 2));
    d.u8(type);
    d.u8(name.isEmpty() ? 0 : 1); // black
    d.u32(kNoStream);
    d.u32(kNoStream);
    d.u32(child);
    d.zeros(16); // CLSID
    d.u32(0);    // state
    d.zeros(16); // creation and modification times
    d.u32(start);
    d.u32(size);
    d.u32(0);
}

} // namespace

QByteArray xlsBytes(const std::vector<QStringList>& rows, const QString& sheetName)
{
    QByteArray stream = workbook(rows, sheetName);
    const quint32 streamSectors = quint32((stream.size() + kSector - 1) / kSector);
    // Fills the last sector, so that the directory starts on a sector boundary.
    stream.append(QByteArray(int(streamSectors) * kSector - stream.size(), '\0'));
    // Sectors: the stream, one directory sector, then the FAT sectors.
    quint32 fatSectors = 1;
    while ((streamSectors + 1 + fatSectors + 127) / 128 > fatSectors) ++fatSectors;
    // A table sector holds 128 entries, and the count above includes the table's own sectors: 127
    // stream sectors and the directory already make 128, so the table needs two. The header lists
    // at most 109 of them and no further list is written, which limits the stream to 13,842
    // sectors, about 7 MB.
    if (fatSectors > 109)
        throw Error(QStringLiteral("La hoja es demasiado grande para una hoja de cálculo. No se escribió el archivo."));
    // Sector numbers start after the 512-byte header, so the stream takes 0 onward and the
    // directory the next number.
    const quint32 dirSector = streamSectors;

    Bytes h;
    h.raw(QByteArray::fromHex("D0CF11E0A1B11AE1"));
    h.zeros(16);
    h.u16(0x003E);
    h.u16(0x0003);
    h.u16(0xFFFE);
    // Sector sizes as powers of two: 9 gives the 512 of kSector, 6 gives 64 for mini sectors.
    h.u16(9);
    h.u16(6);
    h.zeros(6);
    h.u32(0); // directory sectors (0 in version 3)
    h.u32(fatSectors);
    h.u32(dirSector);
    h.u32(0);          // transaction signature
    h.u32(kMinStream); // mini stream cut-off
    h.u32(kEndOfChain);
    h.u32(0); // no mini FAT
    h.u32(kEndOfChain);
    h.u32(0); // no DIFAT sectors
    for (quint32 i = 0; i < 109; ++i) h.u32(i < fatSectors ? dirSector + 1 + i : kFreeSect);

    Bytes dir;
    // Child 1 is the index of the Workbook entry that follows.
    directoryEntry(dir, QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    directoryEntry(dir, QStringLiteral("Workbook"), 2, kNoStream, 0, quint32(stream.size()));
    // Two unused entries bring the directory to four, which fill its sector exactly.
    directoryEntry(dir, QString(), 0, kNoStream, 0, 0);
    directoryEntry(dir, QString(), 0, kNoStream, 0, 0);

    Bytes fat;
    // Each entry names the next sector of the chain. With eight stream sectors, entries 0 to 6
    // hold 1 to 7, entry 7 ends the chain, entry 8 is the directory and entry 9 the table itself.
    for (quint32 i = 0; i < streamSectors; ++i) fat.u32(i + 1 < streamSectors ? i + 1 : kEndOfChain);
    fat.u32(kEndOfChain); // the directory
    for (quint32 i = 0; i < fatSectors; ++i) fat.u32(kFatSect);
    while (fat.b.size() < qsizetype(fatSectors) * kSector) fat.u32(kFreeSect);

    // This order must match the sector numbers given above: stream, directory, table.
    QByteArray out = h.b;
    out.append(stream);
    out.append(dir.b);
    out.append(fat.b);
    return out;
}

void writeXls(const QString& path, const std::vector<QStringList>& rows, const QString& sheetName)
{
    // Built before the file is opened, so a sheet beyond the limits throws without touching the
    // path.
    const QByteArray bytes = xlsBytes(rows, sheetName);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        // Taken before cancelWriting(), which can set an error text of its own in place of the
        // real reason.
        const QString why = f.errorString();
        f.cancelWriting();
        throw Error(QStringLiteral("No se pudo escribir el archivo \"%1\".").arg(path), why);
    }
}

} // namespace sheet
