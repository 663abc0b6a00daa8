// Reads arbitrary bytes as rich text, as a report's text box, the clipboard
// and a stored value hand them over, then writes the document and reads the
// result again: what the writer makes of a document must read back to the
// same text (apart from control characters and object anchors, which the
// writer leaves out as they carry no text).

#include "common/richtext/PlainText.h"
#include "common/richtext/RtfReader.h"
#include "common/richtext/RtfWriter.h"
#include "common/testsupport/FuzzSupport.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

QString withoutControls(QString text)
{
    text.removeIf([](QChar c) { return (c.unicode() < 0x20 && c != u'\t' && c != u'\n') || c.unicode() == 0xFFFC; });
    return text;
}

} // namespace

TABULON_FUZZ_INITIALIZE(Widgets)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    // A file's bytes.
    QTextDocument doc;
    richtext::setDocumentRtf(doc, bytes);
    doc.setTextWidth(4000);
    (void)doc.size();

    const QString written = richtext::documentToRtf(doc);
    QTextDocument again;
    richtext::setDocumentRtf(again, QStringView(written));
    const QString before = withoutControls(doc.toPlainText());
    const QString after = again.toPlainText();
    if (after != before)
        fuzzsupport::fail(QStringLiteral("the text changed on writing and reading again:\n[%1]\n[%2]\nwritten: %3")
                              .arg(fuzzsupport::visible(before), fuzzsupport::visible(after), written));

    // Positions as the text box counts them, and a part of the document.
    const int length = richtext::textLength(doc);
    for (int position : {0, 1, length / 2, length - 1, length, length + 1}) {
        const int inDocument = richtext::toDocumentPosition(doc, position, richtext::Snap::Back);
        (void)richtext::toTextPosition(doc, inDocument);
    }
    const int end = doc.characterCount() - 1;
    (void)richtext::rangeToRtf(doc, std::min(1, end), end);
    (void)richtext::plainText(doc);

    // A text: the same input as characters, inserted into a document.
    const QString text = QString::fromUtf8(bytes);
    (void)richtext::isRtf(text);
    QTextDocument target;
    target.setPlainText(QStringLiteral("[]"));
    QTextCursor cursor(&target);
    cursor.setPosition(1);
    richtext::insertRtf(cursor, text, QTextCharFormat());
    if (!target.toPlainText().startsWith(u'['))
        fuzzsupport::fail(QStringLiteral("an inserted fragment replaced the text before it"));
    return 0;
}
