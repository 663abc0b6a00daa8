#pragma once
// Shared set-up of the report-control tests: a control loaded from empty
// settings, and a recorder of the property names it announces.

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

struct Notifications {
    explicit Notifications(TablControl& control);
    QStringList names;
};

// Numbers (1 top left .. 8 bottom right) of the grab handles that show.
QList<int> visibleHandles(const TablControl& control);

// A picture of the given pixel size at 96 dpi (15 twips a pixel).
QImage testPicture(int width, int height);

} // namespace TablControlTest
