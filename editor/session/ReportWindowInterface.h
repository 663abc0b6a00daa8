#pragma once
// What the property model and the views beside it ask of a report window:
// the report document it shows (the report, its selection and its property
// doors), and what only the window has: its design control for the
// structure selector, the reference control the user clicked last, and the filling of
// a list widget with the report's fields. The report window implements it;
// tests use a small fake.

#include <QString>

class QObject;
class ReportDocument;
class TablControl;

class ReportWindowInterface {
public:
    virtual ~ReportWindowInterface() = default;

    // The document the window shows.
    virtual ReportDocument& Document() = 0;
    // Fills a list control with the report's fields.
    virtual void FillFieldListControl(QObject* list) = 0;
    // The window's first selected design control (nullptr when none), as
    // the structure selector shows it.
    virtual TablControl* FirstSelectedDesignControl() = 0;
    // The name of the selection's reference control, the one clicked last
    // ("" when none); the window keeps it.
    virtual QString ReferenceControlName() const = 0;
};

// Makes a window the active one of the program's session
// (TheEditorSession()); none clears it.
void SetActiveEditor(ReportWindowInterface* editor);
