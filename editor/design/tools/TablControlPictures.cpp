// Pictures of every control type and effect, for review: one picture each,
// four times enlarged, and a sheet of them all.
//   QT_QPA_PLATFORM=offscreen tablcontrol_pictures <output folder>
// Exits with 1 when a picture could not be written.

#include "editor/design/tests/TablControlTestSupport.h"

#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPalette>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>

using namespace TablControlTest;

namespace {

// One picture: its file name, the control type code, the properties applied to the engine control,
// and whether the design control shows as selected.
struct Shot {
    const char* name;
    int type;
    std::function<void(engine::ReportControl*)> setup;
    bool selected = false;
};

// Property names are Latin-1 literals, converted before being handed to the engine control.
void set(engine::ReportControl* c, const char* name, const QVariant& value) { c->SetProperty(QString::fromLatin1(name), value); }

// A border with the given effect and width, on an opaque white background. Shots then override
// single properties after calling it.
void framed(engine::ReportControl* c, int effect, int borderWidth = 1)
{
    set(c, "BorderStyle", 1);
    set(c, "BorderWidth", borderWidth);
    set(c, "SpecialEffect", effect);
    set(c, "BackStyle", 1);
    set(c, "BackColor", 0xFFFFFF);
}

// The order here is the order of the control names C1, C2 and so on, and of the cells on the
// sheet.
std::vector<Shot> shots()
{
    return {
        {"label", 100, [](auto* c) { set(c, "Caption", "Customer name & address, wrapped in the frame"); }},
        {"label-selected", 100, [](auto* c) { set(c, "Caption", "Selected label"); }, true},
        {"label-bold-centred", 100,
         [](auto* c) {
             set(c, "Caption", "Invoice");
             set(c, "FontSize", 14);
             set(c, "FontBold", true);
             set(c, "Alignment", 2);
             set(c, "ForeColor", 0x800000);
             set(c, "BorderStyle", 0);
         }},
        {"textbox-number", 109, [](auto* c) { set(c, "ValueSource", "125"); }},
        {"textbox-field", 109,
         [](auto* c) {
             set(c, "ValueSource", "=[Amount] * 1.19");
             set(c, "BackColor", 0xE0FFFF);
         }},
        {"rectangle", 101, [](auto* c) { framed(c, 0); }},
        {"rectangle-transparent", 101, [](auto* c) { set(c, "BackStyle", 0); set(c, "BorderColor", 0x0000C0); }},
        {"rectangle-effect1", 101, [](auto* c) { framed(c, 1); }},
        {"rectangle-effect4-shadow", 101, [](auto* c) { framed(c, 4, 3); }},
        {"rectangle-effect5-bar", 101, [](auto* c) { framed(c, 5, 2); }},
        {"rectangle-dash", 101, [](auto* c) { framed(c, 0); set(c, "BorderStyle", 2); }},
        {"rectangle-dot", 101, [](auto* c) { framed(c, 0); set(c, "BorderStyle", 4); }},
        {"rectangle-thick", 101, [](auto* c) { framed(c, 0, 4); set(c, "BorderColor", 0x404040); }},
        {"rectangle-oval", 101, [](auto* c) { framed(c, 0); set(c, "Shape", 2); set(c, "BackColor", 0xC0FFC0); }},
        {"rectangle-rounded", 101, [](auto* c) { framed(c, 4, 2); set(c, "Shape", 4); }},
        {"line", 102, [](auto* c) { set(c, "BorderWidth", 2); }},
        {"line-slantup-selected", 102, [](auto* c) { set(c, "SlantUp", true); }, true},
        {"line-horizontal", 102, [](auto* c) { set(c, "Height", 0); set(c, "BorderStyle", 2); }},
        {"image-clip", 103, [](auto* c) { c->SetImage(testPicture(300, 120)); }},
        {"image-stretch", 103, [](auto* c) { c->SetImage(testPicture(60, 60)); set(c, "SizeMode", 1); }},
        {"image-zoom-centre", 103,
         [](auto* c) {
             // A 60 by 60 picture at 15 twips a pixel is 900 by 900 twips, the same height as the
             // control. The zoom modes therefore meet a picture narrower than the frame.
             c->SetImage(testPicture(60, 60));
             set(c, "SizeMode", 2);
             set(c, "PictureAlignment", 2);
         }},
        {"image-zoom-flipped", 103,
         [](auto* c) {
             c->SetImage(testPicture(60, 60));
             set(c, "SizeMode", 2);
             set(c, "FlipHorizontal", true);
             set(c, "FlipVertical", true);
             set(c, "PictureAlignment", 4);
         }},
        {"image-empty", 103, [](auto*) {}},
        {"option-button", 105, [](auto* c) { set(c, "CheckedChar", QString(QChar(0xA4))); set(c, "FontSize", 12); }},
        {"check-box", 106, [](auto* c) { set(c, "CheckedChar", QString(QChar(0xFE))); set(c, "FontSize", 12); }},
        {"check-box-selected", 106, [](auto* c) { set(c, "CheckedChar", QString(QChar(0xA8))); }, true},
        {"subreport", 112, [](auto* c) { set(c, "SourceObject", "orders.tlp"); }},
        {"object-frame", 114, [](auto* c) { c->SetImage(testPicture(80, 40)); set(c, "SizeMode", 1); }},
        {"page-break", 118, [](auto*) {}},
        {"page-break-selected", 118, [](auto*) {}, true},
        {"barcode", 160, [](auto* c) { set(c, "ValueSource", "=[Sku]"); set(c, "SizeMode", 1); }},
        {"barcode-clip", 160, [](auto* c) { set(c, "ValueSource", "=[Sku]"); }},
        {"richtext", 161, [](auto* c) { c->SetImage(testPicture(200, 40)); }},
    };
}

// Writes the pictures to `dir`; false when one could not be written.
bool writePictures(const QString& dir)
{
    // Stays true only while every save succeeds. A failed save does not stop the rest from being
    // written.
    bool written = true;
    // Without a report nothing is written and the run fails.
    engine::Report* report = engine::ReportEngine::instance()->OpenReport();
    if (!report)
        return false;
    report->SetProperty("FontName", "DejaVu Sans");
    int n = 0;
    std::vector<std::pair<QString, QPixmap>> sheet;
    for (const Shot& shot : shots()) {
        engine::ReportControl* control =
            report->AddControl(engine::SectionDetail, shot.type, QStringLiteral("C%1").arg(++n));
        // A control the report refuses ends the run with false.
        if (!control)
            return false;
        set(control, "Left", 150);
        set(control, "Top", 150);
        set(control, "Width", 2700);
        set(control, "Height", 900);
        set(control, "FontName", "DejaVu Sans");
        set(control, "FontSize", 9);
        // The shot's own settings come after the common ones, so it can override them, for example
        // a Height of 0 for the horizontal line.
        shot.setup(control);

        QWidget band;
        // The control at 150 twips, 2700 by 900, is 10 pixels in and 180 by 60 pixels big. That
        // fits in 220 by 90 with a margin on every side.
        band.resize(220, 90);
        band.setAutoFillBackground(true);
        QPalette palette = band.palette();
        palette.setColor(QPalette::Window, QColor(0xF4, 0xF4, 0xF0));
        band.setPalette(palette);
        TablControl design(&band);
        design.setIndex(1);
        // The design control gets a selection of its own, as there is no document selection here.
        new OwnSelection(design);
        design.ReadProperties(DesignControlSettings());
        design.ApplyProperties(control, 0);
        design.setSelected(shot.selected);
        design.show();
        const QString path = QDir(dir).filePath(QStringLiteral("tablcontrol-%1.png").arg(QLatin1String(shot.name)));
        // The grab takes the band with its background and the design control drawn on it.
        const QPixmap picture = band.grab();
        // The save comes before && so it runs even after an earlier failure.
        written = picture.save(path) && written;
        sheet.emplace_back(QLatin1String(shot.name), picture);
        // Four times larger, pixel for pixel, to judge edges and handles.
        const QImage zoomed = picture.toImage().copy(0, 0, 120, 60).scaled(480, 240, Qt::IgnoreAspectRatio,
                                                                            Qt::FastTransformation);
        // The zoom enlarges the 120 by 60 top-left corner four times with nearest-pixel scaling,
        // so each source pixel becomes a 4 by 4 block.
        written = zoomed.save(QDir(dir).filePath(QStringLiteral("tablcontrol-zoom-%1.png").arg(QLatin1String(shot.name))))
            && written;
    }

    // All pictures on one sheet, named, three to a row.
    const int columns = 3;
    const QSize cell(240, 116);
    // This is ceiling division, e.g. 7 pictures give (7 + 2) / 3 = 3 rows, so a partly filled last
    // row still gets room.
    const int rows = int(sheet.size() + columns - 1) / columns;
    QImage all(cell.width() * columns, cell.height() * rows, QImage::Format_RGB32);
    all.fill(Qt::white);
    QPainter painter(&all);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    for (size_t i = 0; i < sheet.size(); ++i) {
        // Example: picture 4 sits in column 1 and row 1, at 250, 120.
        const QPoint at(int(i % columns) * cell.width() + 10, int(i / columns) * cell.height() + 4);
        painter.setPen(Qt::black);
        painter.drawText(QRect(at, QSize(cell.width() - 10, 16)), Qt::AlignLeft, sheet[i].first);
        // The picture sits 18 pixels below the top of its 16-pixel label.
        painter.drawPixmap(at + QPoint(0, 18), sheet[i].second);
    }
    // The painter ends before the image is saved, so all drawing is in it.
    painter.end();
    written = all.save(QDir(dir).filePath(QStringLiteral("tablcontrol-all.png"))) && written;
    engine::ReportEngine::instance()->CloseReport(report);
    return written;
}

} // namespace

int main(int argc, char** argv)
{
    // Settings and registry of this run only, never the user's.
    QTemporaryDir settings;
    // The variable is set before the application object is built. It points into a temporary
    // folder that lives until main returns.
    qputenv("TABULON_REGISTRY_DIR", settings.path().toUtf8());
    QApplication app(argc, argv);
    // Without an argument the pictures go to the current folder.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // A folder that cannot be made ends the run with 1 before anything is drawn.
    if (!QDir().mkpath(dir))
        return 1;
    return writePictures(dir) ? 0 : 1;
}
