#include "editor/document/ControlConversion.h"

#include "common/richtext/RichTextBox.h"
#include "common/vb/Variant.h"

namespace document {

namespace {

constexpr int WindowLength = 5;
constexpr int WindowStep = 2;

} // namespace

QString TextLiteral(const QString& text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QStringLiteral("=\"") + doubled + QLatin1Char('"');
}

std::optional<QString> TextOfLiteral(const QString& valueSource)
{
    if (valueSource.size() < 3 || !valueSource.startsWith(QStringLiteral("=\"")) || !valueSource.endsWith(QLatin1Char('"')))
        return std::nullopt;
    const QStringView inner = QStringView(valueSource).mid(2, valueSource.size() - 3);
    QString text;
    text.reserve(inner.size());
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (inner[i] != QLatin1Char('"')) {
            text.append(inner[i]);
            continue;
        }
        // A quote inside a literal is always written twice; a single one
        // ends the literal, so the value source is an expression.
        if (i + 1 >= inner.size() || inner[i + 1] != QLatin1Char('"'))
            return std::nullopt;
        text.append(QLatin1Char('"'));
        ++i;
    }
    return text;
}

RichTextFormat DetectRichTextFormat(richtext::RichTextBox& box, const QString& rtf)
{
    box.SetTextRTF(rtf);
    box.SetSelStart(0);
    box.SetSelLength(WindowLength);
    while (vb::isNull(box.SelFontName()) || vb::isNull(box.SelFontSize())) {
        box.SetSelStart(box.SelStart() + WindowStep);
        box.SetSelLength(WindowLength);
        if (box.SelLength() != WindowLength) {
            // No window with one font: the first character decides.
            box.SetSelStart(0);
            box.SetSelLength(1);
            break;
        }
    }
    return {box.SelFontName(), box.SelFontSize(), box.SelBold(), box.SelItalic(), box.SelUnderline(), box.SelColor()};
}

QString RichTextOf(richtext::RichTextBox& box, const QString& text, const QString& fontName, const QVariant& fontSize,
                   bool bold, bool italic, bool underline, qint32 color)
{
    box.SetText(text);
    box.SetSelStart(0);
    box.SetSelLength(int(box.Text().size()));
    if (!fontName.trimmed().isEmpty())
        box.SetSelFontName(fontName);
    try {
        const double size = vb::CDbl(fontSize);
        if (size > 0)
            box.SetSelFontSize(size);
    } catch (const vb::Error&) {
    }
    box.SetSelBold(bold);
    box.SetSelItalic(italic);
    box.SetSelUnderline(underline);
    box.SetSelColor(color);
    return box.TextRTF();
}

} // namespace document
