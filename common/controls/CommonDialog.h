#pragma once
// The common dialog control of a form: one object that runs the system's
// colour, font and file dialogs with the values set on it and keeps the
// choice. Before a dialog runs the caller sets what it needs (DialogTitle,
// Flags, Color, the font values, the file values); after OK the control
// holds the chosen values. A setting the caller leaves alone keeps the
// value of the previous use. A cancelled dialog leaves them as they were:
// ShowColor, ShowFont, ShowOpen and ShowSave then return false, or, with
// CancelError on, throw vb::Error 32755.

#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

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
    // Flags of the file dialogs.
    static constexpr int cdlOFNOverwritePrompt = 2;
    static constexpr int cdlOFNHideReadOnly = 4;
    static constexpr int cdlOFNAllowMultiselect = 0x200;
    static constexpr int cdlOFNFileMustExist = 0x1000;
    static constexpr int cdlOFNNoReadOnlyReturn = 0x8000;
    static constexpr int cdlOFNExplorer = 0x80000;
    static constexpr int cdlOFNLongNames = 0x200000;
    static constexpr int CancelErrorNumber = 32755;

    // Runs the file dialogs; the program's runner shows QFileDialog, a test
    // puts a recorder in its place.
    class FileDialogRunner {
    public:
        virtual ~FileDialogRunner() = default;
        // True with FileName (and FilterIndex) of dialog set to the choice.
        virtual bool Run(CommonDialog& dialog, bool save) = 0;
    };
    // Installs runner (not owned; nullptr the Qt dialogs); returns the one
    // it replaces.
    static FileDialogRunner* SetFileDialogRunner(FileDialogRunner* runner);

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

    // The file dialogs. Filter: descriptions and patterns alternating,
    // joined by "|" (several patterns of one entry joined by ";").
    // FilterIndex counts from 1 (0 the first entry). DefaultExt, with or
    // without its dot, is added to a chosen name without extension. A
    // multi-select choice of several files leaves the folder and then the
    // names in FileName, joined by the character 0; one file is its path.
    QString Filter;
    int FilterIndex = 0;
    QString FileName;
    QString InitDir;
    QString DefaultExt;

    bool ShowColor();
    bool ShowFont();
    bool ShowOpen();
    bool ShowSave();

    // The chosen paths of FileName: one path, or the folder joined with
    // each name by "/".
    QStringList ChosenFiles() const;
    // The filter in QFileDialog's form, one entry per description.
    static QStringList NameFilters(const QString& filter);

private:
    bool cancelled();
    bool showFile(bool save);
    QWidget* m_owner;
};

// Records the file dialogs shown and answers from a script (tests).
class CommonDialogRecorder : public CommonDialog::FileDialogRunner {
public:
    struct Call {
        bool save = false;
        QString filter;
        int filterIndex = 0;
        QString fileName;
        QString initDir;
        QString defaultExt;
        int flags = 0;
        QString title;
    };
    std::vector<Call> calls;
    // The file name to answer with, taken in order; nullopt or none left
    // is Cancel.
    std::deque<std::optional<QString>> answers;

    CommonDialogRecorder() : m_previous(CommonDialog::SetFileDialogRunner(this)) {}
    ~CommonDialogRecorder() override { CommonDialog::SetFileDialogRunner(m_previous); }
    CommonDialogRecorder(const CommonDialogRecorder&) = delete;
    CommonDialogRecorder& operator=(const CommonDialogRecorder&) = delete;

    bool Run(CommonDialog& dialog, bool save) override;

private:
    CommonDialog::FileDialogRunner* m_previous;
};
