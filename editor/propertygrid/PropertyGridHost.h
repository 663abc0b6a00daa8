#pragma once
// What the property grid asks of the main window it sits in: the lists
// that come from the active report window, the text the
// selected design controls show while a caption is typed, and the side
// panel's pointer. The main window answers; tests use a small fake.

#include <QString>

class QWidget;
class zcCombo;

class PropertyGridHost {
public:
    virtual ~PropertyGridHost() = default;

    // The window that owns the colour list.
    virtual QWidget* OwnerWindow() = 0;
    // Fill the combo with the active report's record sources, the paper
    // bins of its printer, or the fonts of its printer (the default
    // printer's without a report). The first two throw vb::Error without
    // an active report window.
    virtual void FillRecordSourceList(zcCombo* combo) = 0;
    virtual void FillPaperBins(zcCombo* combo) = 0;
    virtual void FillPrinterFontList(zcCombo* combo) = 0;
    // The selected design controls of the active report window show text:
    // every one for a caption, all but check boxes and option buttons for a
    // value source. Only their shown text changes.
    virtual void ShowTypedText(const QString& text, bool valueSource) = 0;
    // The design controls that showed typed text show again what the
    // report holds for each of them (the typed text was dropped or written).
    virtual void DropTypedText() = 0;
    // The side panel's mouse pointer goes back to the default.
    virtual void ResetPanelPointer() = 0;
};
