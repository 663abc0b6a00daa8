#pragma once
// The common dialog control of a form: one object that runs the system's
// colour and font dialogs with the values set on it and keeps the choice.
// Before a dialog runs the caller sets what it needs (DialogTitle, Flags,
// Color, the font values); after OK the control holds the chosen values.
// A cancelled dialog leaves them as they were: ShowColor and ShowFont then
// return false, or, with CancelError on, throw vb::Error 32755.

#include <QObject>
#include <QString>

class QWidget;

class CommonDialog : public QObject {
    Q_OBJECT
public:
    // Flags of the colour dialog.
    static constexpr int cdlCCRGBInit = 1;        // start with Color
    static constexpr int cdlCCFullOpen = 2;       // custom colours shown
    // Flags of the font dialog (the ones the callers pass).
    static constexpr int cdlCFBoth = 3;
    static constexpr int cdlCFForceFontExist = 0x10000;
    static constexpr int CancelErrorNumber = 32755;

    // The dialogs are owned by owner's window.
    explicit CommonDialog(QWidget* owner);

    bool CancelError = false;
    QString DialogTitle;
    int Flags = 0;
    // An OLE colour: red in the low byte; a system colour is resolved.
    qint32 Color = 0;
    QString FontName;
    double FontSize = 8;
    bool FontBold = false;
    bool FontItalic = false;

    bool ShowColor();
    bool ShowFont();

private:
    bool cancelled();
    QWidget* m_owner;
};
