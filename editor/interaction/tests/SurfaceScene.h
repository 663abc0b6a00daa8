#pragma once
// A report with a design control of every kind in three bands (labels,
// text boxes, a picture, check boxes, an option button, frames, lines,
// some stacked, some selected), for pictures of the design surface.

#include "editor/interaction/tests/DesignerFixture.h"

#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "common/engine/EngineTypes.h"
#include "editor/designer/frmReportEditor.h"

#include <QImage>
#include <QPainter>

#include <initializer_list>
#include <utility>
#include <vector>

namespace SurfaceScene {

// A picture with hard and soft edges, so that any shift shows.
inline QImage picture()
{
    QImage image(90, 60, QImage::Format_ARGB32);
    image.fill(QColor(250, 240, 200));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(40, 120, 200));
    painter.setPen(QPen(Qt::darkRed, 3));
    painter.drawEllipse(QRect(8, 6, 50, 44));
    painter.fillRect(QRect(60, 30, 25, 25), Qt::darkGreen);
    return image;
}

// Adds the controls to the fixture's report; returns their design indices
// in the order made. Every second one of them is selected.
inline std::vector<int> build(DesignerFixture& f)
{
    using Props = std::initializer_list<std::pair<const char*, QVariant>>;
    std::vector<int> made;
    const auto add = [&](int band, int type, int left, int top, int width, int height, Props props,
                         const QImage& image = QImage()) {
        engine::ReportControl* c = f.editor->Document().Report()->AddControl(band, type);
        c->SetProperty("Left", left);
        c->SetProperty("Top", top);
        c->SetProperty("Width", width);
        c->SetProperty("Height", height);
        for (const auto& [name, value] : props)
            c->SetProperty(name, value);
        if (!image.isNull())
            c->SetImage(image);
        made.push_back(f.editor->CreateDesignControl(c)->Index());
    };
    using namespace engine;
    // Report header: a title, a framed text box, a thick frame, lines.
    add(0, ControlTypeLabel, 200, 100, 4200, 500,
        {{"Caption", QStringLiteral("Title of the report")}, {"FontSize", 16}, {"FontBold", true},
         {"BorderStyle", 1}, {"ForeColor", 0x800000}});
    add(0, ControlTypeTextBox, 4600, 150, 2400, 350,
        {{"ValueSource", QStringLiteral("=[Name] & \" – \" & [Ort]")}, {"BorderStyle", 1}, {"BorderWidth", 2},
         {"BackStyle", 1}, {"BackColor", 0xE0F0FF}});
    add(0, ControlTypeRectangle, 7200, 100, 1500, 800,
        {{"BorderStyle", 1}, {"BorderWidth", 5}, {"BackStyle", 1}, {"BackColor", 0x80C0FF}, {"BorderColor", 0x204080}});
    add(0, ControlTypeLine, 200, 800, 6000, 500, {{"BorderWidth", 3}, {"BorderColor", 0x0000C0}});
    add(0, ControlTypeLine, 200, 1350, 8500, 0, {{"BorderWidth", 1}});
    // Detail: a picture, check boxes, an option button, a stack of labels,
    // a right-aligned caption over several lines, a bar under a border.
    add(12, ControlTypeImage, 200, 100, 1800, 1200, {{"SizeMode", 1}, {"BorderStyle", 1}}, picture());
    add(12, ControlTypeCheckBox, 2200, 100, 400, 300, {{"CheckedChar", QStringLiteral("þ")}});
    add(12, ControlTypeCheckBox, 2200, 500, 400, 300, {});
    add(12, ControlTypeOptionButton, 2200, 900, 400, 300, {});
    for (int i = 0; i < 3; ++i)
        add(12, ControlTypeLabel, 2900 + 250 * i, 100 + 200 * i, 1600, 600,
            {{"Caption", QStringLiteral("Stacked %1").arg(i + 1)}, {"BorderStyle", 1}, {"BackStyle", 1},
             {"BackColor", 0xF0F0F0 - 0x101010 * i}});
    add(12, ControlTypeLabel, 5600, 100, 1500, 900,
        {{"Caption", QStringLiteral("Right aligned text over several lines")}, {"Alignment", 1},
         {"FontItalic", true}});
    add(12, ControlTypeTextBox, 7300, 200, 1400, 400,
        {{"ValueSource", QStringLiteral("=Sum([Betrag])")}, {"SpecialEffect", 5}, {"BorderStyle", 1},
         {"BorderWidth", 4}});
    add(12, ControlTypeTextBox, 7300, 900, 1400, 400,
        {{"ValueSource", QStringLiteral("=Now()")}, {"SpecialEffect", 4}, {"BorderStyle", 1}});
    // Report footer: fonts, alignments, a caption cut by its box, a frame
    // drawn with a dashed pen, a rounded frame.
    add(24, ControlTypeLabel, 200, 100, 2500, 300,
        {{"Caption", QStringLiteral("Text underlined")}, {"FontUnderline", true}});
    add(24, ControlTypeLabel, 2900, 100, 1200, 300,
        {{"Caption", QStringLiteral("Text far too long for its box, cut where it ends")}, {"Alignment", 2}});
    add(24, ControlTypeRectangle, 4300, 100, 1500, 700, {{"BorderStyle", 2}, {"BorderWidth", 1}});
    add(24, ControlTypeRectangle, 6000, 100, 1500, 700, {{"Shape", 4}, {"BorderWidth", 2}, {"BorderStyle", 1}});
    add(24, ControlTypeLine, 200, 900, 7000, 300, {{"BorderWidth", 2}, {"SlantUp", true}});
    // Drawn beyond their own rectangle, where they are cut: a thick
    // slanted line, a bar under a thick border.
    add(24, ControlTypeLine, 7600, 100, 1000, 1000, {{"BorderWidth", 12}, {"BorderColor", 0x008000}});
    add(24, ControlTypeTextBox, 4300, 1000, 2000, 300,
        {{"ValueSource", QStringLiteral("=[Bar]")}, {"SpecialEffect", 5}, {"BorderStyle", 1}, {"BorderWidth", 12}});
    for (size_t i = 0; i < made.size(); i += 2)
        f.control(made[i])->setSelected(true);
    return made;
}

} // namespace SurfaceScene
