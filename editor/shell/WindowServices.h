#pragma once
// Small services the application offers its windows: filling list controls
// from value lists, band captions, the toolbox <-> control type mapping, the
// printer's font list, the status text and the control type chosen for
// inserting. What they need of the main window and the property catalogue
// comes through hooks, so the shell does not depend on those parts.

#include <QString>
#include <QVariant>

#include <functional>

class QObject;

// Position of a button in the main window's toolbox; 0 is the pointer.
using ToolboxIndex = qint16;

namespace WindowServices {

struct Hooks {
    // The property catalogue's attribute lookup (catalog::GetCatalogAttribute).
    std::function<QString(const QString& itemType, const QString& name, const QString& attribute)> catalogAttribute;
    // The toolbox index chosen in the main window (frmMainFrame.InsertControlType).
    std::function<ToolboxIndex()> insertControlType;
};
// Installs hooks; returns the previous ones.
Hooks SetHooks(Hooks hooks);

// Fills a list control from the value list listName: a list box or combo
// box gets the texts; a "zcCombo" gets as many columns as the first entry
// has ";"-separated parts, the texts and each value as item data; other
// controls (a "VKCombo" too) are left alone. A missing list gives one empty
// entry. A failing step ends the fill; what was added stays.
void FillListControl(QObject* control, const QString& listName);

// The caption of a band: value (when given and not blank after trimming,
// for a group band the placeholder of a level without a field otherwise),
// " - ", and the catalogue's description of "section_<index>".
QString SectionDescription(qint32 sectionIndex, const QVariant& value = QVariant());

// Toolbox index <-> control type; -1 for anything not in the table (the
// pointer maps to -1, control type -1 to -1).
qint16 IndexToControlType(qint32 toolboxIndex);
ToolboxIndex ControlTypeToIndex(qint32 controlType);

// Refreshes the printer font cache for the active report's printer
// (reportPrinterName: its "PrinterName", "" without a report window) and
// copies it into target (nullptr: refresh only).
void FillPrinterFontList(QObject* target, const QString& reportPrinterName);

// The main window's status text; errors are skipped.
void ShowStatusText(const QString& text);
// The language text whose id is the decimal textId.
void ShowStatusTextId(qint16 textId);

// The toolbox index chosen for inserting; 0 for the pointer or when the
// main window cannot answer.
ToolboxIndex InsertControlType();

} // namespace WindowServices
