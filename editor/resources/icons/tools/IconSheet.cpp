// A contact sheet of the toolbar and menu pictures, for review: every
// picture at 16 and 32 px with its index and file name.
//   QT_QPA_PLATFORM=offscreen icon_sheet <output folder>
// writes icon-sheet.png there; exits with 1 when it could not.

#include "editor/resources/icons/ImageStrips.h"
#include "editor/resources/icons/tests/StripCases.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    if (!out.mkpath(QStringLiteral(".")))
        return 1;
    const QString target = out.filePath(QStringLiteral("icon-sheet.png"));

    // Each cell: the 16 px picture, the 32 px one, and the 16 px one blown up
    // three times without smoothing, so stray half pixels show.
    constexpr int cellW = 120, cellH = 84, headH = 24, columns = 8;
    int height = 0;
    for (const StripCase& c : stripCases())
        height += headH + (int(c.indices.size()) + columns - 1) / columns * cellH;
    QImage sheet(columns * cellW, height, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    QFont font = p.font();
    font.setPixelSize(10);
    p.setFont(font);
    int y = 0;
    for (const StripCase& c : stripCases()) {
        p.setPen(Qt::black);
        p.drawText(4, y + 16, QLatin1String(c.name));
        y += headH;
        for (int i = 0; i < c.indices.size(); ++i) {
            const int index = c.indices[i];
            const QIcon icon = ImageStrips::OwnIcon(c.strip, index);
            const int x = (i % columns) * cellW;
            const int top = y + (i / columns) * cellH;
            p.drawPixmap(x + 4, top + 20, icon.pixmap(16, 16));
            p.drawPixmap(x + 24, top + 12, icon.pixmap(32, 32));
            p.drawImage(x + 62, top + 4, icon.pixmap(16, 16).toImage().scaled(48, 48));
            p.setPen(QColor(230, 230, 230));
            p.drawRect(x + 61, top + 3, 49, 49);
            const QString file = QFileInfo(ImageStrips::detail::SvgPath(c.strip, index)).completeBaseName();
            p.setPen(Qt::black);
            p.drawText(QRect(x, top + 56, cellW, 12), Qt::AlignHCenter, QString::number(index));
            p.setPen(Qt::darkGray);
            p.drawText(QRect(x, top + 68, cellW, 12), Qt::AlignHCenter, file);
        }
        y += (int(c.indices.size()) + columns - 1) / columns * cellH;
    }
    p.end();
    return sheet.save(target) ? 0 : 1;
}
