#include "common/richtext/RtfMime.h"

#include "common/richtext/RtfCodePage.h"

#include <QMimeData>
#include <QStringList>

namespace richtext {

namespace {

const QStringList& mimeNames()
{
    static const QStringList names = {
        QStringLiteral("text/rtf"),
        QStringLiteral("application/rtf"),
        QStringLiteral("text/richtext"),
        QStringLiteral("application/x-qt-windows-mime;value=\"Rich Text Format\""),
    };
    return names;
}

} // namespace

bool hasRtf(const QMimeData& data)
{
    for (const QString& name : mimeNames())
        if (data.hasFormat(name))
            return true;
    return false;
}

QString rtfFromMimeData(const QMimeData& data)
{
    for (const QString& name : mimeNames()) {
        if (data.hasFormat(name)) {
            // RTF is 7-bit; stray 8-bit bytes are taken as Windows-1252, as
            // the programs that put them there meant them.
            QByteArray bytes = data.data(name);
            while (bytes.endsWith('\0'))
                bytes.chop(1);
            return ByteDecoder(1252).decode(bytes);
        }
    }
    return {};
}

void setRtf(QMimeData& data, const QString& rtf)
{
    // The writer's output is 7-bit; anything else is narrowed to Latin-1.
    const QByteArray bytes = rtf.toLatin1();
    data.setData(mimeNames()[0], bytes);
    data.setData(mimeNames()[1], bytes);
}

} // namespace richtext
