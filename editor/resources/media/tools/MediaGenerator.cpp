// Renders the program's pictures (splash per language, program icon, about
// logo) and writes the licence agreement as RTF from the project's LICENSE.
// Run it after changing the artwork:
//   QT_QPA_PLATFORM=offscreen media_generator <LICENSE> <output folder> <version>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

namespace {

// The palette shared by the splash, the program icon, the about logo and the mark: each gradient
// runs between Navy and Blue, and Amber marks the accent strips and the mark's header band.
const QColor Navy(0x16, 0x2F, 0x4F);
const QColor Blue(0x23, 0x5C, 0x9C);
const QColor Sky(0x4A, 0x90, 0xD9);
const QColor Amber(0xF2, 0xA9, 0x3B);

// Every text uses one family at a pixel size rather than a point size, so the drawn size does not
// depend on the screen's dots per inch; the int weight is cast straight to QFont::Weight.
QFont font(int pixelSize, int weight = QFont::Normal)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    return f;
}

// The product mark: a report sheet with a header band and table rows.
void drawMark(QPainter& p, const QRectF& r, const QColor& sheet, const QColor& band, const QColor& rows)
{
    // save and restore keep the antialiasing hint set here from leaking into the caller's painter
    // state.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Every inset, band and row is a fraction of the width alone, so the mark scales with r's
    // width; r's height only bounds the rounded page.
    const qreal w = r.width();
    QPainterPath page;
    page.addRoundedRect(r, w * 0.08, w * 0.08);
    p.fillPath(page, sheet);
    // Header band: inset 12% on the left, 76% wide (leaving 12% on the right), 14% from the top
    // and 18% tall.
    const QRectF head(r.left() + w * 0.12, r.top() + w * 0.14, w * 0.76, w * 0.18);
    p.fillRect(head, band);
    for (int i = 0; i < 4; ++i) {
        // Rows start at 0.42, 0.55, 0.68 and 0.81 of the width, and the last ends at 0.88, so r
        // must be at least 0.88 times as tall as it is wide; for the 120 px splash mark the rows
        // end at 52 + 105.6 = 157.6.
        const qreal y = r.top() + w * (0.42 + i * 0.13);
        p.fillRect(QRectF(r.left() + w * 0.12, y, w * 0.22, w * 0.07), rows);
        // Each row has a short label cell and a longer value cell drawn 15% lighter, like a
        // table's two columns.
        p.fillRect(QRectF(r.left() + w * 0.40, y, w * 0.48, w * 0.07), rows.lighter(115));
    }
    p.restore();
}

// The per-language strings of one splash; the product name and the version are not part of them.
struct SplashTexts {
    QString subtitle, description, starting, rights;
};

// Draws one 600 by 360 splash: a gradient band with grid, mark, name, subtitle and description on
// top, then version, start-up state and rights below a divider.
QImage splash(const SplashTexts& t, const QString& version)
{
    const int W = 600, H = 360;
    // RGB32 without alpha, since the splash is saved as JPG, which keeps no transparency.
    QImage img(W, H, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Upper band with the mark and the name.
    QLinearGradient band(0, 0, W, 230);
    // The band's gradient runs diagonally from the top left corner to the band's bottom right at
    // (600, 230).
    band.setColorAt(0, Navy);
    band.setColorAt(1, Blue);
    p.fillRect(QRect(0, 0, W, 230), band);
    // A quiet grid in the band, as on the design surface.
    p.setPen(QColor(255, 255, 255, 22));
    // Grid lines every 20 px in white at alpha 22 of 255, faint against the band.
    for (int x = 0; x < W; x += 20)
        p.drawLine(x, 0, x, 230);
    for (int y = 0; y < 230; y += 20)
        p.drawLine(0, y, W, y);
    // A 5 px amber rule directly under the band, from y 230 to 235.
    p.fillRect(QRect(0, 230, W, 5), Amber);

    // A 120 px mark at (44, 52), whose bottom row ends near y 158, above the band's lower edge.
    drawMark(p, QRectF(44, 52, 120, 120), Qt::white, Amber, QColor(0xB8, 0xCC, 0xE4));

    p.setPen(Qt::white);
    p.setFont(font(64, QFont::Bold));
    // The name starts at x 192, to the right of the mark, which ends at x 164.
    p.drawText(QRect(192, 46, 400, 80), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tabulon"));
    p.setFont(font(22));
    p.setPen(QColor(0xDC, 0xE8, 0xF6));
    p.drawText(QRect(196, 124, 400, 34), Qt::AlignLeft | Qt::AlignVCenter, t.subtitle);
    p.setFont(font(14));
    p.setPen(QColor(0xB8, 0xCC, 0xE4));
    // The description wraps within 390 by 50 px under the subtitle.
    p.drawText(QRect(196, 160, 390, 50), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, t.description);

    // Lower part: version, state, rights.
    p.setPen(Navy);
    p.setFont(font(15, QFont::DemiBold));
    // The version comes unchanged from the third command-line argument.
    p.drawText(QRect(44, 256, 300, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Version ") + version);
    p.setFont(font(13));
    p.setPen(QColor(0x55, 0x60, 0x70));
    // Right-aligned so the state text ends at x 556, the same 44 px margin as on the left.
    p.drawText(QRect(300, 256, 256, 24), Qt::AlignRight | Qt::AlignVCenter, t.starting);
    p.setPen(QColor(0xDD, 0xE3, 0xEA));
    // Divider across the lower part, from the left margin to the right margin.
    p.drawLine(44, 296, W - 44, 296);
    p.setFont(font(11));
    p.setPen(QColor(0x70, 0x7A, 0x88));
    // The rights line wraps within the 512 px between the margins.
    p.drawText(QRect(44, 304, W - 88, 40), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, t.rights);
    return img;
}

// The program icon at one pixel size: a rounded gradient tile with the mark on it, on a
// transparent background that the PNG keeps.
QImage icon(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, size, size);
    g.setColorAt(0, Blue);
    g.setColorAt(1, Navy);
    QPainterPath tile;
    // A 4% margin on every side; at 16 px that is 0.64 px, giving a 14.72 px tile with 2.88 px
    // corner radius.
    const qreal m = size * 0.04;
    tile.addRoundedRect(QRectF(m, m, size - 2 * m, size - 2 * m), size * 0.18, size * 0.18);
    p.fillPath(tile, g);
    // The mark spans 20%–80% across and 18%–82% down, so it sits centred; its rows need 0.88 × 0.6
    // = 0.528 of the size, which fits within the 0.64 given.
    drawMark(p, QRectF(size * 0.2, size * 0.18, size * 0.6, size * 0.64), Qt::white, Amber, QColor(0xB8, 0xCC, 0xE4));
    return img;
}

QImage logo()
{
    // 45 x 330 pixels on the about box, drawn at twice the size.
    const int W = 90, H = 660;
    // No fill is needed first, since the gradient below covers the whole image.
    QImage img(W, H, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient g(0, 0, 0, H);
    g.setColorAt(0, Blue);
    g.setColorAt(1, Navy);
    p.fillRect(img.rect(), g);
    // A 6 px amber strip down the right edge.
    p.fillRect(QRect(W - 6, 0, 6, H), Amber);
    drawMark(p, QRectF(17, 20, 50, 50), Qt::white, Amber, QColor(0xB8, 0xCC, 0xE4));
    // After moving to (57, 620) and turning −90°, local x runs upwards and local y rightwards, so
    // the text rectangle covers device x 13–73 and y 100–620, starting at the bottom and ending
    // below the mark, which ends at y 70.
    p.translate(W / 2 + 12, H - 40);
    p.rotate(-90);
    p.setPen(Qt::white);
    p.setFont(font(46, QFont::Bold));
    p.drawText(QRect(0, -44, 520, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tabulon"));
    return img;
}

QString rtfEscape(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
            out += QLatin1Char('\\') + c;
        else if (c.unicode() > 127)
            out += QStringLiteral("\\u%1?").arg(int(c.unicode()));
        else
            out += c;
    }
    return out;
}

// Builds the licence agreement: title, optional italic note, then the licence's paragraphs, the
// first of which is set in bold as its heading.
QString licenceRtf(const QString& licence, const QString& title, const QString& note)
{
    // Paragraphs are separated by blank lines; the lines of one are joined.
    QStringList paragraphs;
    QString current;
    // Splitting on '\n' alone is enough for CRLF files too, because trimming removes the trailing
    // '\r' and a line of only '\r' counts as blank.
    for (const QString& line : licence.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty()) {
            // Several blank lines in a row yield no empty paragraphs.
            if (!current.isEmpty())
                paragraphs << current;
            current.clear();
        } else {
            // The trimmed lines of one paragraph are joined with single spaces, so the RTF reader
            // rewraps them.
            current += (current.isEmpty() ? QString() : QStringLiteral(" ")) + line.trimmed();
        }
    }
    // The last paragraph has no blank line after it and is added here.
    if (!current.isEmpty())
        paragraphs << current;

    QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Tahoma;}}\n"
                                 "{\\colortbl;\\red22\\green47\\blue79;}\n\\viewkind4\\uc1\\pard\\sa120\\f0\\fs20\n");
    // The title is in colour 1, bold, at 14 pt; then colour, weight and size are reset for the
    // body.
    rtf += QStringLiteral("\\cf1\\b\\fs28 ") + rtfEscape(title) + QStringLiteral("\\b0\\fs20\\cf0\\par\n");
    if (!note.isEmpty())
        rtf += QStringLiteral("\\i ") + rtfEscape(note) + QStringLiteral("\\i0\\par\n");
    for (int i = 0; i < paragraphs.size(); ++i) {
        // Only the licence's first paragraph is the heading, e.g. a first line standing alone
        // before a blank line.
        const bool heading = i == 0;
        rtf += heading ? QStringLiteral("\\b ") + rtfEscape(paragraphs.at(i)) + QStringLiteral("\\b0\\par\n")
                       : rtfEscape(paragraphs.at(i)) + QStringLiteral("\\par\n");
    }
    rtf += QStringLiteral("}\n");
    return rtf;
}

// True only when the file opened and every byte was written; the file is closed when it goes out
// of scope.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Exits with 2 on too few arguments, 1 when the licence cannot be read or any output fails, else
// 0; every output is attempted even after a failure.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 4) {
        QTextStream(stderr) << "usage: media_generator <LICENSE> <output folder> <version>\n";
        return 2;
    }
    QFile licenceFile(QString::fromLocal8Bit(argv[1]));
    if (!licenceFile.open(QIODevice::ReadOnly))
        return 1;
    const QString licence = QString::fromUtf8(licenceFile.readAll());
    const QDir out(QString::fromLocal8Bit(argv[2]));
    const QString version = QString::fromLocal8Bit(argv[3]);
    // mkpath's results are not checked; a folder that could not be made shows up as a failed save
    // below.
    for (const char* sub : {"JPG", "RTF", "PNG", "ICON/A00"})
        out.mkpath(QLatin1String(sub));

    const QString rights = QStringLiteral("© 2026 The Tabulon authors");
    const SplashTexts german{QStringLiteral("Berichtsdesigner"),
                             QStringLiteral("Datenbankgestützte Berichte und Listen entwerfen, prüfen und drucken"),
                             QStringLiteral("Wird gestartet …"),
                             rights + QStringLiteral(" · Veröffentlicht unter der MIT-Lizenz")};
    const SplashTexts english{QStringLiteral("Report Designer"),
                              QStringLiteral("Design, preview and print data-bound reports and lists"),
                              QStringLiteral("Starting …"), rights + QStringLiteral(" · Released under the MIT License")};
    bool ok = true;
    // Quality 92; files 1 and 8 get the German splash and 2 the English one, so 1 and 8 are
    // identical.
    ok &= splash(german, version).save(out.filePath(QStringLiteral("JPG/1.jpg")), "JPG", 92);
    ok &= splash(english, version).save(out.filePath(QStringLiteral("JPG/2.jpg")), "JPG", 92);
    ok &= splash(german, version).save(out.filePath(QStringLiteral("JPG/8.jpg")), "JPG", 92);
    // The size is padded to three digits, so 16 becomes "016.png" and 256 stays "256.png".
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        ok &= icon(size).save(out.filePath(QStringLiteral("ICON/A00/%1.png").arg(size, 3, 10, QLatin1Char('0'))), "PNG");
    ok &= logo().save(out.filePath(QStringLiteral("PNG/LOGO.png")), "PNG");

    // The German note states that the English original text is the authoritative one.
    const QString germanRtf = licenceRtf(licence, QStringLiteral("Lizenzvertrag"),
                                         QStringLiteral("Tabulon wird unter der folgenden Lizenz (MIT) weitergegeben. "
                                                        "Maßgeblich ist der englische Originaltext."));
    const QString englishRtf = licenceRtf(licence, QStringLiteral("License Agreement"),
                                          QStringLiteral("Tabulon is distributed under the following license (MIT)."));
    // toLatin1 loses nothing, as rtfEscape has turned every non-ASCII character into an escape and
    // the rest of the RTF is ASCII.
    ok &= writeBytes(out.filePath(QStringLiteral("RTF/1.rtf")), germanRtf.toLatin1());
    ok &= writeBytes(out.filePath(QStringLiteral("RTF/2.rtf")), englishRtf.toLatin1());
    ok &= writeBytes(out.filePath(QStringLiteral("RTF/8.rtf")), germanRtf.toLatin1());
    return ok ? 0 : 1;
}
