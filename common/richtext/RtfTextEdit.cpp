#include "common/richtext/RtfTextEdit.h"

#include "common/richtext/RtfMime.h"
#include "common/richtext/RtfReader.h"
#include "common/richtext/RtfWriter.h"

#include <QMimeData>
#include <QTextCursor>

#include <memory>

namespace richtext {

QMimeData* RtfTextEdit::createMimeDataFromSelection() const
{
    // Qt's own data lists a fixed set of formats, so its content moves into
    // plain data that can carry rich text as well.
    const std::unique_ptr<QMimeData> own(QTextEdit::createMimeDataFromSelection());
    auto* data = new QMimeData;
    if (own) {
        for (const QString& format : own->formats())
            data->setData(format, own->data(format));
    }
    const QTextCursor c = textCursor();
    if (c.hasSelection())
        setRtf(*data, rangeToRtf(*document(), c.selectionStart(), c.selectionEnd()));
    return data;
}

bool RtfTextEdit::canInsertFromMimeData(const QMimeData* source) const
{
    return (source && hasRtf(*source)) || QTextEdit::canInsertFromMimeData(source);
}

void RtfTextEdit::insertFromMimeData(const QMimeData* source)
{
    if (!source || !hasRtf(*source)) {
        QTextEdit::insertFromMimeData(source);
        return;
    }
    QTextCursor c = textCursor();
    insertRtf(c, rtfFromMimeData(*source), c.charFormat());
    setTextCursor(c);
    ensureCursorVisible();
}

} // namespace richtext
