/*
 * Turns a laid-out report document into a finished PDF 1.4 file. The write function at the end
 * drives a PdfBuilder: its prepare step loads a face and print-resolution metrics for each font,
 * then its write step emits the pages, and after them the fonts and shared resources. Drawing a
 * page records the glyphs, images and opacities it uses, so the font subsets and the resource
 * dictionary can only come once the pages are done. A Writer numbers the objects, buffers their
 * bytes and keeps the offsets for the closing cross-reference table. A font or character that
 * cannot be embedded surfaces as NotEmbeddable and becomes a false result.
 */
#include "platform/report/pdf_file.h"
#include "platform/report/error.h"
#include "platform/report/fonts.h"
#include <QDateTime>
#include <QFile>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QRawFont>
#include <algorithm>
#include <charconv>
#include <map>
#include <memory>
#include <vector>

namespace report::pdf {
namespace {

// ---- bytes

quint32 be16(const QByteArray& b, qsizetype at)
{
    // A read beyond the data yields 0 instead of failing, so code that reads an absent or short
    // table sees zeros. loadFace and writeFace count on this for optional tables.
    if (at < 0 || at + 2 > b.size()) return 0;
    return (quint32(uchar(b[at])) << 8) | uchar(b[at + 1]);
}

// The narrowing to 16 bits first is what brings the sign back: 0xFFF4 reads as -12, not 65524.
qint32 sbe16(const QByteArray& b, qsizetype at) { return qint16(quint16(be16(b, at))); }

quint32 be32(const QByteArray& b, qsizetype at) { return (be16(b, at) << 16) | be16(b, at + 2); }

void addBe16(QByteArray& b, quint32 v) { b.append(char(v >> 8)).append(char(v)); }
void addBe32(QByteArray& b, quint32 v)
{
    addBe16(b, v >> 16);
    addBe16(b, v & 0xFFFF);
}

void setBe32(QByteArray& b, qsizetype at, quint32 v)
{
    // Overwrites four bytes in place, highest first; the array must already reach at + 4.
    for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (24 - 8 * i));
}

// The TrueType table checksum: big-endian 32-bit words added with wrap-around, a short last word
// filled with zero bytes. The five bytes 00 00 00 01 02 give 1 + 0x02000000 = 0x02000001.
quint32 checksum(const QByteArray& b)
{
    quint32 sum = 0;
    for (qsizetype i = 0; i < b.size(); i += 4) {
        quint32 w = 0;
        for (int k = 0; k < 4; ++k) w = (w << 8) | (i + k < b.size() ? uchar(b[i + k]) : 0);
        sum += w;
    }
    return sum;
}

// Millimetres to a thousandth, the shortest form.
void num(QByteArray& out, double v)
{
    // Anything that would round to zero is written as a plain 0; otherwise -0.0004 would come out
    // as "-0".
    if (v > -0.0005 && v < 0.0005) {
        out += '0';
        return;
    }
    char buf[48];
    // std::to_chars ignores the locale, so the decimal separator is a point as PDF demands. Three
    // decimals are present at first, so stripping zeros stops at the point at the latest: 12.500
    // becomes 12.5 and 100.000 becomes 100.
    char* end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3).ptr;
    while (end[-1] == '0') --end;
    if (end[-1] == '.') --end;
    out.append(buf, end - buf);
}

void hex4(QByteArray& out, quint32 v)
{
    // Writes just the low 16 bits as four digits, so 65 gives 0041. Glyph codes and UTF-16 units
    // both rely on this fixed width.
    static const char digits[] = "0123456789ABCDEF";
    for (int s = 12; s >= 0; s -= 4) out += digits[(v >> s) & 0xF];
}

// A text string of the document information, as UTF-16BE.
QByteArray textString(const QString& s)
{
    // FEFF is the byte order mark that tells a reader the string is UTF-16BE. Being hexadecimal,
    // the string needs no escaping of parentheses or backslashes: "A(" becomes <FEFF00410028>.
    QByteArray out("<FEFF");
    for (QChar c : s) hex4(out, c.unicode());
    return out + '>';
}

// ---- fonts

// One embedded face (a TrueType font file, addressed by glyph id).
struct Face {
    QRawFont raw;
    // Raw font tables by their four-character tag, as Qt returned them; subsetFontFile works on
    // copies, so these stay unchanged for writeFace.
    QHash<QByteArray, QByteArray> tables;
    QByteArray psName;
    int unitsPerEm = 1000;
    int numGlyphs = 0;
    bool longLocal = false;
    // Glyph of each UTF-16 unit, filled on demand by PdfBuilder::text; 0xFFFF means not looked up
    // yet.
    std::vector<quint16> glyphOfChar = std::vector<quint16>(0x10000, 0xFFFF);
    std::map<quint32, QString> used; // glyph -> the text it stands for
    // Object numbers, 0 until writeFace reserves them; writeStyle refers to them afterwards.
    int descriptorId = 0, toUnicodeId = 0;
    int index = 0;

    // Font design units to the thousandths of the font size that PDF uses: with 2048 units per em,
    // 1024 becomes 500.
    double units(double v) const { return v * 1000.0 / unitsPerEm; }
};

QByteArray postScriptName(const QByteArray& name)
{
    // An absent name table arrives here as an empty array, reads as zero records and leads to an
    // empty result, which loadFace replaces by a name made of family and style.
    const int count = int(be16(name, 2));
    const qsizetype strings = be16(name, 4);
    QString found;
    for (int i = 0; i < count && found.isEmpty(); ++i) {
        // Records of 12 bytes follow a 6-byte header, so record 2 starts at byte 30. String
        // offsets count from the start of the string storage, not from the table.
        const qsizetype rec = 6 + 12 * i;
        const quint32 platform = be16(name, rec), nameId = be16(name, rec + 6);
        const qsizetype len = be16(name, rec + 8), off = strings + be16(name, rec + 10);
        // Name id 6 is the PostScript name. A record whose string runs past the table is passed
        // over and the search goes on.
        if (nameId != 6 || off + len > name.size()) continue;
        // Unicode and Windows records hold UTF-16BE, two bytes a character; Macintosh ones hold
        // single bytes.
        if (platform == 3 || platform == 0) {
            for (qsizetype k = 0; k + 1 < len; k += 2) found += QChar(char16_t(be16(name, off + k)));
        } else if (platform == 1) {
            found = QString::fromLatin1(name.constData() + off, len);
        }
    }
    // The name is later written raw after a slash in baseFont, so only printable ASCII without PDF
    // delimiters may stay: "Arial Bold" becomes "ArialBold".
    QByteArray out;
    for (QChar c : found)
        if (c.unicode() > 32 && c.unicode() < 127 && !QByteArrayView("()<>[]{}/%#").contains(char(c.unicode())))
            out += char(c.unicode());
    return out;
}

// Returns null for a face that cannot be embedded as TrueType outlines, which prepare turns into
// NotEmbeddable.
std::unique_ptr<Face> loadFace(const QFont& font)
{
    auto f = std::make_unique<Face>();
    f->raw = QRawFont::fromFont(font);
    if (!f->raw.isValid()) return nullptr;
    // A face Qt would embolden or slant itself is left to Qt.
    if (font.bold() && f->raw.weight() < QFont::DemiBold) return nullptr;
    if (font.italic() && f->raw.style() == QFont::StyleNormal) return nullptr;
    // Only these tables go into the embedded file. Tags have four characters, hence the trailing
    // blank in "cvt ", and tables the font lacks are simply left out.
    for (const char* tag :
         {"head", "hhea", "maxp", "loca", "glyf", "hmtx", "cvt ", "fpgm", "prep", "OS/2", "name", "post"}) {
        const QByteArray t = f->raw.fontTable(tag);
        if (!t.isEmpty()) f->tables.insert(QByteArray(tag), t);
    }
    const QByteArray head = f->tables.value("head"), hhea = f->tables.value("hhea"), maxp = f->tables.value("maxp");
    const QByteArray hmtx = f->tables.value("hmtx"), local = f->tables.value("loca");
    // These sizes cover the highest fixed offsets read from head, hhea and maxp later on.
    // Requiring glyf rules out fonts that keep their outlines in another format.
    if (head.size() < 54 || hhea.size() < 36 || maxp.size() < 6 || hmtx.isEmpty() || !f->tables.contains("glyf"))
        return nullptr;
    f->unitsPerEm = int(be16(head, 18));
    f->longLocal = sbe16(head, 50) != 0;
    f->numGlyphs = int(be16(maxp, 4));
    const int metrics = int(be16(hhea, 34));
    // The loca table holds one entry more than there are glyphs, since a glyph's end is the next
    // one's start. hmtx needs 4 bytes for each full metric. Checking both here lets the subsetting
    // index loca for any glyph id below numGlyphs.
    if (f->unitsPerEm <= 0 || f->numGlyphs <= 0 || metrics <= 0 || hmtx.size() < 4 * metrics
        || local.size() < (f->numGlyphs + 1) * (f->longLocal ? 4 : 2))
        return nullptr;
    f->psName = postScriptName(f->tables.value("name"));
    if (f->psName.isEmpty())
        f->psName = QString(f->raw.familyName() + u'-' + f->raw.styleName()).remove(u' ').toLatin1();
    return f;
}

quint32 glyphOffset(const Face& f, const QByteArray& local, int g)
{
    // Short entries store half the byte offset, so a stored 100 means byte 200; long ones store it
    // as it is.
    return f.longLocal ? be32(local, 4 * g) : 2 * be16(local, 2 * g);
}

// The face with only the used glyphs (and the parts of composite ones) kept;
// glyph ids stay as they are, so the page texts need no renumbering.
QByteArray subsetFontFile(const Face& f)
{
    const QByteArray& glyf = f.tables["glyf"];
    const QByteArray& local = f.tables["loca"];
    std::vector<char> keep(size_t(f.numGlyphs), 0);
    // A stack of glyphs still to keep. It starts with glyph 0, the font's missing-glyph shape,
    // which stays even though no text uses it.
    std::vector<quint32> everything{0};
    for (const auto& u : f.used) everything.push_back(u.first);
    while (!everything.empty()) {
        const quint32 g = everything.back();
        everything.pop_back();
        // Skipping glyphs already kept also ends the walk when composites share parts or refer to
        // each other in a circle.
        if (g >= quint32(f.numGlyphs) || keep[g]) continue;
        keep[g] = 1;
        const quint32 start = glyphOffset(f, local, int(g)), end = glyphOffset(f, local, int(g) + 1);
        // Empty outlines and those outside glyf have no parts to follow. A contour count of zero
        // or more marks a simple glyph; a negative one marks a composite, whose part records begin
        // after the 10-byte header.
        if (end <= start + 10 || end > quint32(glyf.size()) || sbe16(glyf, start) >= 0) continue;
        for (quint32 p = start + 10; p + 4 <= end;) {
            const quint32 flags = be16(glyf, p);
            everything.push_back(be16(glyf, p + 2));
            // A part record has varying length: flags and glyph id, then arguments of two words or
            // two bytes, then an optional scale of 2, 4 or 8 bytes. Flags 0x0023 mean word
            // arguments, no scale and another part following, so the next record is 8 bytes on.
            p += 4 + ((flags & 0x0001) ? 4 : 2);
            if (flags & 0x0008)
                p += 2;
            else if (flags & 0x0040)
                p += 4;
            else if (flags & 0x0080)
                p += 8;
            // Bit 0x0020 announces another part; without it the bytes that follow are
            // instructions, not records.
            if (!(flags & 0x0020)) break;
        }
    }
    QByteArray newGlyf, newLocal;
    for (int g = 0; g < f.numGlyphs; ++g) {
        // The offset is added for each glyph, kept or not. A dropped glyph therefore gets the same
        // start as its successor, which reads as an empty outline, and the ids of the others do
        // not shift.
        addBe32(newLocal, quint32(newGlyf.size()));
        const quint32 start = glyphOffset(f, local, g), end = glyphOffset(f, local, g + 1);
        if (keep[size_t(g)] && end > start && end <= quint32(glyf.size())) {
            newGlyf.append(glyf.constData() + start, end - start);
            while (newGlyf.size() % 4) newGlyf += '\0';
        }
    }
    // The closing entry gives the last glyph its end.
    addBe32(newLocal, quint32(newGlyf.size()));

    std::map<QByteArray, QByteArray> tables;
    for (auto it = f.tables.cbegin(); it != f.tables.cend(); ++it)
        if (it.key() != "post") tables[it.key()] = it.value(); // glyph names are not needed
    // Both tables must be replaced together, as the new offsets fit only the new outlines. They
    // are written in the long form whatever the source used, so head has to say so too.
    tables["glyf"] = newGlyf;
    tables["loca"] = newLocal;
    QByteArray& head = tables["head"];
    head[50] = 0;
    head[51] = 1; // long offsets
    // The whole-file adjustment must be zero while checksums are taken; its real value is set once
    // the file is complete.
    setBe32(head, 8, 0);

    const int n = int(tables.size());
    // Finds the largest power of two not above the table count, for the directory's search fields.
    // With 11 tables log2 is 3, the search range 16 << 3 = 128 and the rest 176 - 128 = 48.
    int log2 = 0;
    while ((2 << log2) <= n) ++log2;
    QByteArray file;
    addBe32(file, 0x00010000);
    addBe16(file, quint32(n));
    addBe16(file, quint32(16 << log2));
    addBe16(file, quint32(log2));
    addBe16(file, quint32(n * 16 - (16 << log2)));
    // Table data begins after the 12-byte header and one 16-byte record per table, at byte 188 for
    // 11 tables.
    quint32 offset = quint32(12 + 16 * n);
    qsizetype headAt = 0;
    // The directory must be sorted by tag, which the std::map order provides. The second loop
    // walks the same map, so the data lands at the offsets promised here.
    for (const auto& [tag, data] : tables) {
        file.append(tag);
        addBe32(file, checksum(data));
        addBe32(file, offset);
        addBe32(file, quint32(data.size()));
        if (tag == "head") headAt = offset;
        // Each table takes up a multiple of four bytes in the file, while the directory records
        // its true length: 54 bytes move the offset by 56.
        offset += quint32((data.size() + 3) & ~3);
    }
    for (const auto& [tag, data] : tables) {
        file.append(data);
        while (file.size() % 4) file += '\0';
    }
    // Chosen so that the checksum of the finished file comes to 0xB1B0AFBA, as TrueType requires;
    // it must be the last change to the bytes.
    setBe32(file, headAt + 8, 0xB1B0AFBA - checksum(file));
    return file;
}

// How the texts of one document font are drawn: one PDF font each, whose
// widths are the advances Qt gives at print resolution (the ones the layout
// measured), so every glyph lands where Qt's painter puts it.
struct Style {
    Face* face = nullptr;
    QFontMetricsF metrics{QFont()};
    double sizeMm = 0;
    double ascent = 0, descent = 0; // mm, as Qt lays a line out
    bool underline = false;
    double underlinePos = 0, lineWidth = 0;
    // Indexed by glyph id. A value below zero also tells text to record and measure the glyph, and
    // writeStyle to leave it out of the widths.
    std::vector<double> advance; // mm per glyph; < 0 not used yet
    // Stays 0 when no text used the style, and the page resources then omit it.
    int fontId = 0;
};

QByteArray toUnicodeCMap(const Face& f)
{
    QByteArray out("/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                   "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                   "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                   "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n");
    auto it = f.used.cbegin();
    while (it != f.used.cend()) {
        QByteArray chunk;
        int n = 0;
        // A bfchar block may hold at most 100 entries, so 250 glyphs give blocks of 100, 100 and
        // 50. A character outside the basic plane is written as its two surrogates.
        for (; it != f.used.cend() && n < 100; ++it, ++n) {
            chunk += '<';
            hex4(chunk, it->first);
            chunk += "> <";
            for (QChar c : it->second) hex4(chunk, c.unicode());
            chunk += ">\n";
        }
        out += QByteArray::number(n) + " beginbfchar\n" + chunk + "endbfchar\n";
    }
    return out + "endcmap\nCMapName currentdict /CMapResource defineresource pop\nend\nend\n";
}

// ---- the file

class Writer {
public:
    explicit Writer(const QString& path) : file_(path) { }

    void open()
    {
        if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) fail();
        // The four bytes above 127 in the second line mark the file as binary for tools that would
        // otherwise treat it as text.
        buf_ += "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    }

    int reserve()
    {
        // Hands out a number before the object exists, so that others can refer to it. Each
        // reserved number must be written through begin before finish, or its table entry would
        // hold the -1 set here.
        offsets_.push_back(-1);
        return int(offsets_.size()) - 1;
    }

    QByteArray& begin(int id)
    {
        // The position in the file is what has been flushed plus what is still buffered. Objects
        // must not be nested: one has to be ended before the next begins.
        offsets_[size_t(id)] = written_ + buf_.size();
        buf_ += QByteArray::number(id) + " 0 obj\n";
        return buf_;
    }

    void end()
    {
        buf_ += "\nendobj\n";
        // Flushing past 1 MiB keeps memory bounded by the largest objects rather than by the
        // document.
        if (buf_.size() > (1 << 20)) flush();
    }

    void object(int id, const QByteArray& dict)
    {
        begin(id) += dict;
        end();
    }

    // A stream, deflated; extra holds more dictionary entries.
    void stream(int id, const QByteArray& data, const QByteArray& extra = {})
    {
        const QByteArray z = qCompress(data, 6);
        const qsizetype len = z.size() - 4; // qCompress puts the length first
        QByteArray& b = begin(id);
        b += "<< /Length " + QByteArray::number(len) + " /Filter /FlateDecode" + extra + " >>\nstream\n";
        // What follows the four length bytes is a plain zlib stream, the form FlateDecode reads.
        b.append(z.constData() + 4, len);
        b += "\nendstream";
        end();
    }

    void finish(int root, int info)
    {
        // Taken before the table itself is appended, as startxref must point at its first byte.
        const qint64 xref = written_ + buf_.size();
        buf_ += "xref\n0 " + QByteArray::number(qsizetype(offsets_.size())) + "\n0000000000 65535 f \n";
        char line[24];
        for (size_t i = 1; i < offsets_.size(); ++i) {
            // Each entry has to be exactly 20 bytes, line end included, because readers find an
            // object's entry by multiplication; hence the blank before the newline.
            std::snprintf(line, sizeof line, "%010lld 00000 n \n", static_cast<long long>(offsets_[i]));
            buf_ += line;
        }
        buf_ += "trailer\n<< /Size " + QByteArray::number(qsizetype(offsets_.size())) + " /Root "
                + QByteArray::number(root) + " 0 R /Info " + QByteArray::number(info) + " 0 R >>\nstartxref\n"
                + QByteArray::number(xref) + "\n%%EOF\n";
        flush();
        // QFile buffers too, so a full disk may show up only at this point.
        if (!file_.flush()) fail();
        file_.close();
    }

private:
    void flush()
    {
        if (file_.write(buf_) != buf_.size()) fail();
        written_ += buf_.size();
        buf_.clear();
    }

    [[noreturn]] void fail() const
    {
        throw Error(
            Error::Kind::File,
            QStringLiteral("The PDF file %1 could not be written: %2").arg(file_.fileName(), file_.errorString()),
            file_.fileName());
    }

    QFile file_;
    QByteArray buf_;
    qint64 written_ = 0;
    // Indexed by object number. Slot 0 is the head of the free list, which PDF reserves, so real
    // numbers start at 1.
    std::vector<qint64> offsets_{0};
};

// Thrown inside this code to give up on the document; write catches it and returns false.
struct NotEmbeddable { };

class PdfBuilder {
public:
    // The document is held by reference and must outlive the builder.
    PdfBuilder(const Document& doc, const QString& path) : doc_(doc), out_(path) { }

    void prepare()
    {
        // The image is never drawn on; it only lends its resolution to the font metrics. 1200 dots
        // per inch are 47244 per metre, and one dot is about 0.02117 mm.
        QImage device(8, 8, QImage::Format_Mono); // the resolution the layout measured at
        const int dpm = int(1200.0 / 0.0254 + 0.5);
        device.setDotsPerMeterX(dpm);
        device.setDotsPerMeterY(dpm);
        const double mmPerPx = 25.4 / 1200.0;
        std::vector<Font> fonts = doc_.fonts;
        // This extra style is the last one, where text sends font indices outside the document's
        // list.
        fonts.push_back(Font()); // for a text with no valid font
        for (const Font& f : fonts) {
            const QFont q = toQFont(f);
            // Size and underline are left out of the key, so styles differing only in those share
            // one face and one embedded subset.
            const QString key = QStringLiteral("%1|%2|%3").arg(q.family()).arg(int(q.bold())).arg(int(q.italic()));
            auto it = faceOf_.find(key);
            if (it == faceOf_.end()) {
                std::unique_ptr<Face> face = loadFace(q);
                if (!face) throw NotEmbeddable();
                face->index = int(faces_.size()) + 1;
                // The map and the styles hold bare pointers; faces_ owns the objects, and growing
                // that vector moves the owners but not the faces.
                it = faceOf_.insert(key, face.get());
                faces_.push_back(std::move(face));
            }
            const QFontMetricsF m(q, &device);
            Style s;
            s.face = *it;
            s.metrics = m;
            s.advance.assign(size_t(s.face->numGlyphs), -1.0);
            // Font size in millimetres, the unit of the page coordinates: 10 points are 3.528 mm.
            s.sizeMm = f.pointSize * 25.4 / 72.0;
            s.ascent = m.ascent() * mmPerPx;
            s.descent = m.descent() * mmPerPx;
            s.underline = f.underline;
            s.underlinePos = m.underlinePos() * mmPerPx;
            s.lineWidth = std::max(m.lineWidth(), 1.0) * mmPerPx;
            styles_.push_back(s);
        }
    }

    void write()
    {
        out_.open();
        // Numbers reserved up front let every page name its parent and resources although both are
        // written after the pages.
        const int catalog = out_.reserve(), pages = out_.reserve(), resources = out_.reserve(), info = out_.reserve();
        std::vector<int> kids;
        for (const Page& page : doc_.pages) {
            const QRectF box = QPageLayout(page.pageSize, page.orientation, QMarginsF()).fullRectPoints();
            const int pageId = out_.reserve(), contents = out_.reserve();
            QByteArray dict("<< /Type /Page /Parent ");
            dict += QByteArray::number(pages) + " 0 R /MediaBox [0 0 ";
            num(dict, box.width());
            dict += ' ';
            num(dict, box.height());
            dict += "] /Resources " + QByteArray::number(resources) + " 0 R /Contents " + QByteArray::number(contents)
                    + " 0 R >>";
            out_.object(pageId, dict);
            // The contents are built completely before the stream object begins, so image objects
            // written on the way come ahead of it and not inside it.
            out_.stream(contents, pageContents(page, box.height()));
            kids.push_back(pageId);
        }
        // Faces go before styles, because a style's font object refers to the descriptor and
        // Unicode map numbers reserved in writeFace.
        for (const auto& f : faces_) writeFace(*f);
        for (Style& st : styles_) writeStyle(st);

        QByteArray res("<< /ProcSet [/PDF /Text /ImageB /ImageC] /Font <<");
        for (size_t i = 0; i < styles_.size(); ++i)
            if (styles_[i].fontId)
                res += " /F" + QByteArray::number(qsizetype(i)) + ' ' + QByteArray::number(styles_[i].fontId) + " 0 R";
        res += " >> /XObject <<";
        for (const auto& [name, id] : imageIds_) res += " /" + name + ' ' + QByteArray::number(id) + " 0 R";
        res += " >> /ExtGState <<";
        for (const QByteArray& name : alphas_) {
            // The name carries its own meaning: Gf128 is a fill opacity of 128 / 255, written as
            // /ca 0.502, and Gs128 the same for strokes.
            res += " /" + name + (name[1] == 'f' ? " << /ca " : " << /CA ");
            num(res, name.mid(2).toInt() / 255.0);
            res += " >>";
        }
        out_.object(resources, res + " >> >>");

        QByteArray k("<< /Type /Pages /Kids [");
        for (int id : kids) k += QByteArray::number(id) + " 0 R ";
        out_.object(pages, k + "] /Count " + QByteArray::number(qsizetype(kids.size())) + " >>");
        out_.object(catalog, "<< /Type /Catalog /Pages " + QByteArray::number(pages) + " 0 R >>");
        out_.object(info, "<< /Title " + textString(doc_.title)
                              + " /Creator (Nubra) /Producer (Nubra) /CreationDate (D:"
                              + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1()
                              + "Z) >>");
        out_.finish(catalog, info);
    }

private:
    // What the page's content stream has set so far, so that repeated settings are not written
    // again. Each page starts a fresh one, as PDF resets its graphics state per page; the initial
    // values are either PDF's defaults, such as full opacity, or values no element has.
    struct State {
        bool inText = false;
        int font = -1;
        QRgb fill = 0, stroke = 0;
        bool fillSet = false, strokeSet = false;
        int fillAlpha = 255, strokeAlpha = 255;
        double width = -1;
        int kCap = -1, join = -1;
    };

    static void color(QByteArray& c, const QColor& col, const char* op)
    {
        num(c, col.redF());
        c += ' ';
        num(c, col.greenF());
        c += ' ';
        num(c, col.blueF());
        c += op;
    }

    void setFill(QByteArray& c, State& s, const QColor& col)
    {
        // The flag is needed because a fill of 0 is also a real colour, transparent black.
        if (s.fillSet && s.fill == col.rgba()) return;
        color(c, col, " rg\n");
        alpha(c, s.fillAlpha, col.alpha(), 'f');
        s.fill = col.rgba();
        s.fillSet = true;
    }

    // A translucent colour, through a graphics state of that opacity.
    void alpha(QByteArray& c, int& current, int wanted, char kind)
    {
        if (current == wanted) return;
        const QByteArray name = "G" + QByteArray(1, kind) + QByteArray::number(wanted);
        // One list serves the whole document, since all pages share one resource dictionary.
        if (std::find(alphas_.begin(), alphas_.end(), name) == alphas_.end()) alphas_.push_back(name);
        c += '/' + name + " gs\n";
        current = wanted;
    }

    void setStroke(QByteArray& c, State& s, const QColor& col, double width, int kCap, int join)
    {
        if (!s.strokeSet || s.stroke != col.rgba()) {
            color(c, col, " RG\n");
            alpha(c, s.strokeAlpha, col.alpha(), 's');
            s.stroke = col.rgba();
            s.strokeSet = true;
        }
        if (width != s.width) {
            num(c, width);
            c += " w\n";
            s.width = width;
        }
        if (kCap != s.kCap) {
            c += QByteArray::number(kCap) + " J\n";
            s.kCap = kCap;
        }
        // A negative join means the caller draws no corners, so the current setting is left as it
        // is.
        if (join >= 0 && join != s.join) {
            c += QByteArray::number(join) + " j\n";
            s.join = join;
        }
    }

    static void endText(QByteArray& c, State& s)
    {
        // Paths and images may not appear between BT and ET, so anything but text calls this
        // first. Texts in a row share one text object.
        if (s.inText) c += "ET\n";
        s.inText = false;
    }

    // Qt's painter draws lines at least one device dot wide.
    static double penMm(double mm) { return std::max(mm, 25.4 / 1200.0); }

    QByteArray pageContents(const Page& page, double heightPt)
    {
        QByteArray c;
        c.reserve(qsizetype(page.elements.size()) * 40 + 64);
        // Millimetres from the top-left corner.
        c += "2.83464567 0 0 -2.83464567 0 ";
        // The matrix scales by 72 / 25.4 and mirrors y; the page height as shift puts y = 0 at the
        // top. On a page 842 points high, 100 mm lands at 842 - 283.46 = 558.54 points.
        num(c, heightPt);
        c += " cm\n";
        State s;
        for (const Element& e : page.elements) {
            if (const auto* t = std::get_if<TextElement>(&e)) {
                text(c, s, *t);
            } else if (const auto* l = std::get_if<LineElement>(&e)) {
                endText(c, s);
                setStroke(c, s, l->color, penMm(l->width), 0, -1);
                num(c, l->from.x());
                c += ' ';
                num(c, l->from.y());
                c += " m ";
                num(c, l->to.x());
                c += ' ';
                num(c, l->to.y());
                c += " l S\n";
            } else if (const auto* b = std::get_if<BoxElement>(&e)) {
                // A box with pen width 0 has no outline, whereas a line of width 0 is still drawn
                // one dot wide through penMm.
                const bool stroke = b->penWidth > 0, fill = b->fill.alpha() != 0;
                // Leaving before endText keeps an invisible box from splitting the text object.
                if (!stroke && !fill) continue;
                endText(c, s);
                if (stroke) setStroke(c, s, b->pen, penMm(b->penWidth), 2, 0);
                if (fill) setFill(c, s, b->fill);
                num(c, b->rect.x());
                c += ' ';
                num(c, b->rect.y());
                c += ' ';
                num(c, b->rect.width());
                c += ' ';
                num(c, b->rect.height());
                c += stroke && fill ? " re B\n" : stroke ? " re S\n" : " re f\n";
            } else if (const auto* im = std::get_if<ImageElement>(&e)) {
                if (im->image.isNull()) continue;
                endText(c, s);
                const QByteArray name = imageName(im->image);
                if (s.fillAlpha != 255) { // an image takes the fill opacity
                    alpha(c, s.fillAlpha, 255, 'f');
                    // Forces the next setFill to write its colour and opacity again. With a colour
                    // of alpha 128 before and after the image, setFill would otherwise see no
                    // change and leave the second one opaque.
                    s.fillSet = false;
                }
                // An image fills the unit square with its top at y = 1. The negative height undoes
                // the mirrored page: with bottom 60 and height 40 the top lands at 60 - 40 = 20.
                // The q and Q pair keeps this matrix from later elements.
                c += "q ";
                num(c, im->rect.width());
                c += " 0 0 ";
                num(c, -im->rect.height());
                c += ' ';
                num(c, im->rect.x());
                c += ' ';
                num(c, im->rect.bottom());
                c += " cm /" + name + " Do Q\n";
            }
        }
        endText(c, s);
        return c;
    }

    // As Qt's single-line drawText places a text in its rectangle: its whole
    // advance (trailing blanks too) aligned, the line's ascent plus descent
    // centred or put at the bottom.
    void text(QByteArray& c, State& s, const TextElement& t)
    {
        if (t.text.isEmpty()) return;
        // The last style is held back as the fallback: with three document fonts there are four
        // styles, indices 0 to 2 pass and any other becomes 3.
        const int si = t.font >= 0 && size_t(t.font) + 1 < styles_.size() ? t.font : int(styles_.size()) - 1;
        Style& st = styles_[size_t(si)];
        Face& face = *st.face;
        glyphs_.clear();
        const QChar* chars = t.text.constData();
        const qsizetype n = t.text.size();
        double advance = 0;
        for (qsizetype i = 0; i < n;) {
            QChar ch = chars[i];
            if (ch == u'\n' || ch == u'\r' || ch == u'\t') ch = u' '; // one line, as drawn
            // A surrogate pair is one character with one glyph, so both units are looked up and
            // skipped together.
            const int len = ch.isHighSurrogate() && i + 1 < n && chars[i + 1].isLowSurrogate() ? 2 : 1;
            quint32 g;
            if (len == 1) {
                quint16& cached = face.glyphOfChar[ch.unicode()];
                if (cached == 0xFFFF) cached = quint16(lookUp(face, &ch, 1));
                g = cached;
            } else {
                g = lookUp(face, chars + i, 2);
            }
            // Glyph 0 means the face lacks the character. The check also guards the advance table,
            // which has numGlyphs entries.
            if (g == 0 || g >= quint32(face.numGlyphs)) throw NotEmbeddable();
            double& adv = st.advance[g];
            if (adv < 0) {
                const QString glyphText(len == 1 ? &ch : chars + i, len);
                // If several characters share a glyph, the first one met stays as its text in the
                // Unicode map.
                face.used.emplace(g, glyphText);
                // Measured once per glyph and style, in dots of 1/1200 inch: 50 dots are 1.058 mm.
                // The same value becomes the PDF width in writeStyle, so the alignment below
                // agrees with what a reader draws.
                adv = st.metrics.horizontalAdvance(glyphText) * 25.4 / 1200.0;
            }
            glyphs_.push_back(g);
            advance += adv;
            i += len;
        }
        double x = t.rect.x(), y = t.rect.y();
        if (t.align & Qt::AlignRight)
            x += t.rect.width() - advance;
        else if (t.align & Qt::AlignHCenter)
            x += (t.rect.width() - advance) / 2;
        // PDF places text by its baseline, so the line box is aligned first and the ascent added
        // last. In a rectangle from y = 10 with height 8, ascent 3 and descent 1 give a baseline
        // at 13 for top, 15 for centre and 17 for bottom.
        const double height = st.ascent + st.descent;
        if (t.align & Qt::AlignBottom)
            y += t.rect.height() - height;
        else if (t.align & Qt::AlignVCenter)
            y += (t.rect.height() - height) / 2;
        y += st.ascent;

        if (!s.inText) {
            c += "BT\n";
            s.inText = true;
        }
        setFill(c, s, t.color);
        // The font outlives the end of a text object, so it is not repeated after a line or box
        // has closed one.
        if (s.font != si) {
            c += "/F" + QByteArray::number(si) + ' ';
            num(c, st.sizeMm);
            c += " Tf\n";
            s.font = si;
        }
        // The negative scale turns the glyphs upright again on the mirrored page. The matrix is
        // absolute, so no text depends on where the one before it ended.
        c += "1 0 0 -1 ";
        num(c, x);
        c += ' ';
        num(c, y);
        c += " Tm <";
        for (quint32 g : glyphs_) hex4(c, g);
        c += "> Tj\n";
        if (st.underline) {
            // The underline is a stroked path and cannot stay inside the text object; y grows
            // downwards here, so adding its distance puts it below the baseline.
            endText(c, s);
            setStroke(c, s, t.color, st.lineWidth, 0, -1);
            const double uy = y + st.underlinePos;
            num(c, x);
            c += ' ';
            num(c, uy);
            c += " m ";
            num(c, x + advance);
            c += ' ';
            num(c, uy);
            c += " l S\n";
        }
    }

    static quint32 lookUp(const Face& face, const QChar* c, int n)
    {
        // The count goes in as the room in the array and comes back as the glyphs found. Any
        // failure gives 0, which text treats as a missing character.
        quint32 g[2] = {0, 0};
        int count = 2;
        if (!face.raw.glyphIndexesForChars(c, n, g, &count) || count < 1) return 0;
        return g[0];
    }

    QByteArray imageName(const QImage& image)
    {
        // Copies of a QImage that share their pixels have the same key, so a logo repeated on
        // every page is written once.
        const qint64 key = image.cacheKey();
        auto it = imageOf_.find(key);
        if (it != imageOf_.end()) return *it;
        const QByteArray name = "Im" + QByteArray::number(qsizetype(imageOf_.size()) + 1);
        const int id = out_.reserve();
        // This format keeps the bytes in the order red, green, blue, alpha on any machine, with
        // colours not multiplied by alpha, so the first three can be copied as they are.
        const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
        const int w = rgba.width(), h = rgba.height();
        QByteArray rgb, alpha;
        rgb.reserve(qsizetype(w) * h * 3);
        bool translucent = false;
        for (int yy = 0; yy < h; ++yy) {
            const uchar* p = rgba.constScanLine(yy);
            for (int xx = 0; xx < w; ++xx, p += 4) {
                rgb.append(reinterpret_cast<const char*>(p), 3);
                alpha += char(p[3]);
                translucent |= p[3] != 0xFF;
            }
        }
        const QByteArray dims = " /Width " + QByteArray::number(w) + " /Height " + QByteArray::number(h);
        QByteArray extra =
            " /Type /XObject /Subtype /Image" + dims + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Interpolate true";
        // PDF keeps opacity in a separate grey image. It is written only when some pixel needs it,
        // and before the image's own object begins.
        if (translucent) {
            const int mask = out_.reserve();
            out_.stream(mask, alpha,
                        " /Type /XObject /Subtype /Image" + dims + " /ColorSpace /DeviceGray /BitsPerComponent 8");
            extra += " /SMask " + QByteArray::number(mask) + " 0 R";
        }
        out_.stream(id, rgb, extra);
        imageOf_.insert(key, name);
        imageIds_.emplace_back(name, id);
        return name;
    }

    static QByteArray baseFont(const Face& f)
    {
        // The subset's tag: six letters from the glyphs it holds.
        QByteArray tag;
        // Writing the file and writing the styles both call this and must get the same name, so
        // the used glyphs may no longer change by then. Letters are base-26 digits, lowest first:
        // a hash of 27 gives BBAAAA.
        size_t h = qHash(f.index);
        for (const auto& u : f.used) h = h * 31 + u.first;
        for (int i = 0; i < 6; ++i, h /= 26) tag += char('A' + h % 26);
        return "/" + tag + '+' + f.psName;
    }

    void writeFace(Face& f)
    {
        if (f.used.empty()) return;
        f.descriptorId = out_.reserve();
        f.toUnicodeId = out_.reserve();
        const int file = out_.reserve();
        const QByteArray base = baseFont(f);
        const QByteArray fontFile = subsetFontFile(f);
        // Length1 is the size of the font before compression.
        out_.stream(file, fontFile, " /Length1 " + QByteArray::number(fontFile.size()));

        const QByteArray& head = f.tables["head"];
        const QByteArray& hhea = f.tables["hhea"];
        const QByteArray os2 = f.tables.value("OS/2"), post = f.tables.value("post");
        const bool serif = os2.size() > 31 && uchar(os2[30]) >= 1 && uchar(os2[30]) <= 7;
        const bool fixed = be32(post, 12) != 0;
        // The angle is a 16.16 fixed-point number with a signed upper half: -12.5 is stored as -13
        // and 0x8000, and -13 + 0.5 restores it. Without a post table it reads as 0, and the face
        // counts as not fixed-pitch.
        const double italicAngle = sbe16(post, 4) + be16(post, 6) / 65536.0;
        const int flags = (fixed ? 1 : 0) | (serif ? 2 : 0) | 4 | (italicAngle != 0 ? 64 : 0);
        // The OS/2 table holds a capital height only from version 2 on; for older or shorter ones
        // the ascender stands in.
        const double capHeight = os2.size() >= 90 && be16(os2, 0) >= 2 ? sbe16(os2, 88) : sbe16(hhea, 4);
        QByteArray d("<< /Type /FontDescriptor /FontName " + base + " /Flags " + QByteArray::number(flags)
                     + " /FontBBox [");
        for (int at = 36; at <= 42; at += 2) {
            num(d, f.units(sbe16(head, at)));
            d += ' ';
        }
        d += "] /ItalicAngle ";
        num(d, italicAngle);
        d += " /Ascent ";
        num(d, f.units(sbe16(hhea, 4)));
        d += " /Descent ";
        num(d, f.units(sbe16(hhea, 6)));
        d += " /CapHeight ";
        num(d, f.units(capHeight));
        d += " /StemV 80 /FontFile2 " + QByteArray::number(file) + " 0 R >>";
        out_.object(f.descriptorId, d);
        out_.stream(f.toUnicodeId, toUnicodeCMap(f));
    }

    void writeStyle(Style& st)
    {
        const Face& f = *st.face;
        QByteArray w;
        for (size_t g = 0; g < st.advance.size(); ++g) {
            if (st.advance[g] < 0) continue;
            w += QByteArray::number(qsizetype(g)) + " [";
            // Widths are in thousandths of the font size: 1.764 mm at 3.528 mm gives 500. They
            // belong to the style rather than the face, since advances measured at one size need
            // not scale exactly to another.
            num(w, st.advance[g] / st.sizeMm * 1000.0);
            w += "] ";
        }
        // Nothing was drawn in this style. When something was, text recorded the glyph in the face
        // as well, so writeFace has set the numbers used below.
        if (w.isEmpty()) return;
        st.fontId = out_.reserve();
        const int cid = out_.reserve();
        const QByteArray base = baseFont(f);
        out_.object(cid,
                    "<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + base
                        + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor "
                        + QByteArray::number(f.descriptorId) + " 0 R /CIDToGIDMap /Identity /DW 0 /W [" + w + "] >>");
        out_.object(st.fontId, "<< /Type /Font /Subtype /Type0 /BaseFont " + base
                                   + " /Encoding /Identity-H /DescendantFonts [" + QByteArray::number(cid)
                                   + " 0 R] /ToUnicode " + QByteArray::number(f.toUnicodeId) + " 0 R >>");
    }

    const Document& doc_;
    Writer out_;
    std::vector<std::unique_ptr<Face>> faces_;
    QHash<QString, Face*> faceOf_;
    std::vector<Style> styles_;
    // Glyphs of the text being placed, a member only so that its memory is reused from one text to
    // the next.
    std::vector<quint32> glyphs_;
    QHash<qint64, QByteArray> imageOf_;
    std::vector<std::pair<QByteArray, int>> imageIds_;
    std::vector<QByteArray> alphas_;
};

} // namespace

bool write(const Document& doc, const QString& path)
{
    PdfBuilder b(doc, path);
    try {
        // A refused face ends things here, before the file is opened; a missing character shows up
        // only while pages are written, when the file has already been truncated. A report::Error
        // passes through to the caller.
        b.prepare();
        b.write();
    } catch (const NotEmbeddable&) {
        return false;
    }
    return true;
}

} // namespace report::pdf
