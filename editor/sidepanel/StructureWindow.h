#pragma once
// What the structure views read and keep of a report window: its engine
// report, which bands the window shows, and the text in which the tree
// keeps its collapsed nodes for that window. The main window hands the
// views the active window of the editor session in this form.

#include <QString>

namespace engine {
class Report;
}

class StructureWindow {
public:
    virtual ~StructureWindow() = default;

    virtual engine::Report* StructureReport() const = 0;
    // Whether the window shows the band of that section type.
    virtual bool BandShown(int sectionType) const = 0;
    virtual QString ObjListState() const = 0;
    virtual void SetObjListState(const QString& state) = 0;
};
