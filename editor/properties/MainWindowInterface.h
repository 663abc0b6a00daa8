#pragma once
// What the property model asks of the main window itself: the report window
// on top of its designer area and whether its expression editor shows. The
// main window's status text and commands, and the views beside it (the
// property grid, the side panel, the structure selector, the expression
// editor) listen to the model's facts instead. Tests use a small fake.

class ReportWindowInterface;

class MainWindowInterface {
public:
    virtual ~MainWindowInterface() = default;

    // The report window active on the screen, when the model has none.
    virtual ReportWindowInterface* ActiveFormReportWindow() = 0;
    // Whether the main window's expression editor is there and shown.
    virtual bool ExpressionEditorShown() = 0;
};

// The main window of the program's session (TheEditorSession()), or none.
MainWindowInterface* MainFrame();
void SetMainFrame(MainWindowInterface* mainFrame);
