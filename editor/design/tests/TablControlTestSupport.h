#pragma once
// Shared set-up of the report-control tests: a control loaded from empty
// settings, and a listener that records what the control tells its designer.

#include "editor/design/DesignControlSettings.h"
#include "editor/design/DesignSelection.h"
#include "editor/design/TablControl.h"

#include <QSet>

#include <QStringList>

#include <memory>

namespace TablControlTest {

// A selection of the control's own, in place of its document's; it goes
// with the control.
class OwnSelection : public QObject, public DesignSelection {
public:
    explicit OwnSelection(TablControl& control);
    bool IsControlSelected(const QString& name) const override
    {
        ++asked;
        return m_names.contains(name);
    }
    void SelectControl(const QString& name, bool selected) override;
    quint64 Revision() const override { return m_revision; }
    // How often a control asked whether it is selected.
    mutable int asked = 0;

private:
    QSet<QString> m_names;
    quint64 m_revision = 1;
};

// A control of the given type with the defaults of an empty property bag,
// as element `index` of the designer's array, its extender at 0,0 with the
// given size (twips).
std::unique_ptr<TablControl> makeControl(int type = 100, double width = 1905, double height = 705, int index = 1);

// Records what a control tells the designer's listener; it lets the
// control handle its mouse events itself.
class Heard : public QObject, public DesignControlListener {
public:
    explicit Heard(TablControl& control);
    bool controlMouseEvent(TablControl&, QEvent*) override { return false; }
    void controlSelectionChanged(TablControl&, bool selected) override { selections.append(selected); }
    void controlMouse(TablControl&, Mouse what, int button, int shift, float x, float y) override;
    void controlRuntimeError(TablControl&, int number, const QString&, const QString&) override { errors.append(number); }
    QList<int> errors;
    struct Press {
        Mouse what;
        int button, shift;
        float x, y;
    };
    QList<bool> selections;
    QList<Press> mouse;
    int count(Mouse what) const;
};

// Numbers (1 top left .. 8 bottom right) of the grab handles that show.
QList<int> visibleHandles(const TablControl& control);

// A picture of the given pixel size at 96 dpi (15 twips a pixel).
QImage testPicture(int width, int height);

} // namespace TablControlTest
