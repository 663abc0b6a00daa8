// The design view stacks its controls as the report draws them: whatever
// changes the report's drawing order (bring to front, send to back, paste,
// delete, the undo of each), the next paint and the next press follow it,
// and only the controls that took another place are painted again.

#include "editor/interaction/tests/DesignerFixture.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "editor/design/DesignControlLayer.h"
#include "editor/design/TablControl.h"
#include "editor/designer/DesignSurface.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/document/UndoStore.h"

#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QPaintEvent>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Where a widget painted since the last clear.
class Paints : public QObject {
public:
    explicit Paints(QWidget* widget) { widget->installEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

// Three labels of their own colours on one spot of the detail band, drawn
// in the order made, and one label apart.
struct Stack {
    Stack()
    {
        for (int i = 0; i < 3; ++i)
            stacked.push_back(label(1000 + 150 * i, 300 + 100 * i, colours[i]));
        apart = label(6000, 300, 0x40C040);
        QApplication::processEvents();
    }
    int label(int left, int top, int colour)
    {
        engine::ReportControl* control = e.Document().Report()->AddControl(12, engine::ControlTypeLabel);
        control->SetProperty("Left", left);
        control->SetProperty("Top", top);
        control->SetProperty("Width", 1500);
        control->SetProperty("Height", 600);
        control->SetProperty("BackStyle", 1);
        control->SetProperty("BackColor", colour);
        control->SetProperty("BorderStyle", 1);
        return e.CreateDesignControl(control)->Index();
    }
    QString name(int index) const { return f.control(index)->Tag(); }
    // The surface's point where all three labels lie.
    QPoint shared() const { return surface->mapFrom(e.window(), f.at(12, 1700, 800)); }

    DesignerFixture f;
    frmReportEditor& e = *f.editor;
    QWidget* surface = e.picReport();
    static constexpr int colours[3] = {0x0000C0, 0xC00000, 0x00C0C0};
    std::vector<int> stacked;
    int apart = 0;
};

// The colour a label of BackColor `colour` fills with.
QRgb filled(int colour)
{
    return qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

struct OrderCase {
    const char* name;
    // Changes the report's order through the document; the name of the
    // label that then lies in front on the shared spot, and its colour.
    std::function<QString(Stack&, int& colour)> change;
    // Only the controls that took another place are painted again (a
    // replay lays the bands out anew at its end).
    bool repaintsMovedOnly = true;
};

const OrderCase Cases[] = {
    {"bring the rearmost to the front",
     [](Stack& s, int& colour) {
         s.e.Document().ReorderControls({s.name(s.stacked[0])}, true);
         colour = Stack::colours[0];
         return s.name(s.stacked[0]);
     }},
    {"send the foremost to the back",
     [](Stack& s, int& colour) {
         s.e.Document().ReorderControls({s.name(s.stacked[2])}, false);
         colour = Stack::colours[1];
         return s.name(s.stacked[1]);
     }},
    {"undo of bringing the rearmost to the front",
     [](Stack& s, int& colour) {
         s.e.Document().InitNewUndoGroup();
         s.e.Document().ReorderControls({s.name(s.stacked[0])}, true);
         QApplication::processEvents();
         s.e.Document().RunUndoAction(UndoActionUndo);
         colour = Stack::colours[2];
         return s.name(s.stacked[2]);
     },
     false},
    {"undo of sending the foremost to the back",
     [](Stack& s, int& colour) {
         s.e.Document().InitNewUndoGroup();
         s.e.Document().ReorderControls({s.name(s.stacked[2])}, false);
         QApplication::processEvents();
         s.e.Document().RunUndoAction(UndoActionUndo);
         colour = Stack::colours[2];
         return s.name(s.stacked[2]);
     },
     false},
    {"paste of the rearmost",
     [](Stack& s, int& colour) {
         s.e.Document().InitNewUndoGroup();
         const QStringList pasted =
             s.e.Document().PasteControls(s.e.Document().ControlClipboardText({s.name(s.stacked[0])}), 12);
         colour = Stack::colours[0];
         return pasted.value(0);
     }},
    {"delete of the foremost",
     [](Stack& s, int& colour) {
         s.e.Document().InitNewUndoGroup();
         s.e.Document().DeleteControls({s.name(s.stacked[2])});
         colour = Stack::colours[1];
         return s.name(s.stacked[1]);
     }},
    {"undo of deleting the middle one, brought to the front before",
     [](Stack& s, int& colour) {
         const QString middle = s.name(s.stacked[1]);
         s.e.Document().InitNewUndoGroup();
         s.e.Document().ReorderControls({middle}, true);
         s.e.Document().InitNewUndoGroup();
         s.e.Document().DeleteControls({middle});
         QApplication::processEvents();
         s.e.Document().RunUndoAction(UndoActionUndo);
         colour = Stack::colours[1];
         return middle;
     },
     false},
};

TEST(DrawingOrder, PaintAndPressFollowTheReportsOrder)
{
    for (const OrderCase& c : Cases) {
        SCOPED_TRACE(c.name);
        Stack s;
        Paints paints(DesignControlLayer::of(s.surface));
        const QRect apart = s.f.control(s.apart)->geometry();
        paints.painted = QRegion();
        int colour = 0;
        const QString front = c.change(s, colour);
        QApplication::processEvents();
        ASSERT_FALSE(front.isEmpty());
        // The label apart kept its place among the others: not painted again.
        if (c.repaintsMovedOnly)
            EXPECT_FALSE(paints.painted.intersects(apart));

        // The design view draws the controls in the report's order.
        QStringList drawn;
        for (const TablControl* control : DesignControlLayer::of(s.surface)->stack())
            if (!control->isHidden())
                drawn << control->Tag();
        QStringList reported;
        for (const engine::ReportControl* control : *s.e.Document().Report()->Controls())
            reported << control->name();
        EXPECT_EQ(drawn, reported);

        // What the window shows on the shared spot is the front label's,
        // as a fresh paint shows it.
        const QPoint spot = s.shared();
        const QImage fresh = s.surface->grab().toImage();
        EXPECT_EQ(fresh.pixel(spot), filled(colour));
        QWidget* window = s.surface->window();
        auto* store = dynamic_cast<QImage*>(window->backingStore() ? window->backingStore()->paintDevice() : nullptr);
        ASSERT_TRUE(store);
        const QPoint inWindow = s.surface->mapTo(window, spot) * store->devicePixelRatio();
        EXPECT_EQ(store->pixel(inWindow), filled(colour));

        // A press there takes the front label.
        s.f.click(s.f.at(12, 1700, 800));
        ASSERT_EQ(s.f.selected().size(), 1);
        EXPECT_EQ(s.f.control(s.f.selected().first())->Tag(), front);
    }
}

} // namespace
