#pragma once
// The property set: the records of whatever the property grid shows (the
// editor options, the report, one band, or the selected report controls),
// built from the catalogue, with the kind of selection (CurrentType) and the
// routes that read and write the values. One set for the process,
// TheProperties(), rebuilt at every refresh.
//
// The model follows the active document of its session by itself: a change
// of the active window, of its selection, of its fields or any edit of its
// report makes the set owed, and it is read anew once, at the next turn of
// the event loop, however many facts came in between. Whoever shows what it
// read (the grid, the side panel, the structure views, the main window's
// status and commands) listens to its signals and decides what to show.

#include "common/engine/Report.h"
#include "editor/properties/SelectionModel.h"
#include "editor/properties/TablProperty.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class EditorSession;
struct GroupLevel;
class MainWindowInterface;
class ReportDocument;
class ReportWindowInterface;

#include <memory>
#include <optional>
#include <utility>
#include <vector>

// One row of the property grid as the set lays it out: a category row
// before each run of records of one Group (none before records without a
// group at the start), then one row per record.
struct PropertyGridRow {
    // The row's record; on a category row the first record of its category.
    TablProperty* Record = nullptr;
    bool Category = false;
    // What the row stands for: the category's name or the record's Name.
    const QString& Key() const;
};

// What the grid's in-place editor holds when its edit is committed: the
// typed or shown text, the chosen entry of a list (-1 when the text was
// typed) and, from a colour row's input, the colour.
struct PropertyEdit {
    PropertyEdit() = default;
    PropertyEdit(QString text, qint32 listIndex = -1, std::optional<qint32> color = std::nullopt)
        : Text(std::move(text)), ListIndex(listIndex), Color(color)
    {
    }

    QString Text;
    qint32 ListIndex = -1;
    std::optional<qint32> Color;
};

// What a commit came to. A refusal names the language text that tells the
// user why and the text's arguments ("%s" in order); a text of the form
// "heading~text" is told with a heading. On a refusal the report is
// unchanged. KeepsText: the typed text stays to be put right, else the
// value shown before stays. A failure carries the error's description.
struct PropertyCommitResult {
    enum class Outcome { Written, Unchanged, Refused, Failed };
    Outcome Result = Outcome::Unchanged;
    QString MessageId;
    QStringList Arguments;
    bool KeepsText = false;
    QString Failure;

    bool Refused() const { return Result == Outcome::Refused; }
    bool Failed() const { return Result == Outcome::Failed; }
};

// A selection the property model has read: the active report window (none
// without one) and the number of its controls the property set was built
// for.
struct SelectionShown {
    ReportWindowInterface* Window = nullptr;
    qint16 Count = 0;
};

class TablProperties : public QObject, public PropertyRecordOwner, public SelectionModel {
    Q_OBJECT
public:
    // The model shows the active window of the program's session until it
    // is given another session.
    TablProperties();
    ~TablProperties() override;
    TablProperties(const TablProperties&) = delete;
    TablProperties& operator=(const TablProperties&) = delete;

    // The record of that name (any case), or none.
    TablProperty* Item(const QString& name) const override;
    // The record at position index counted from 1, or none.
    TablProperty* Item(int index) const;
    std::shared_ptr<TablProperty> Share(const QString& name) const;
    int Count() const { return int(m_records.size()); }
    const std::vector<std::shared_ptr<TablProperty>>& Records() const { return m_records; }

    // Adds a record under its Name; false (and the record stays out) when
    // the set already has that name.
    bool Add(const std::shared_ptr<TablProperty>& record);
    // Empties the set.
    void Clear();

    // "" before the first build, "Program", "Report", "Section" + band,
    // "Control" + type, "ControlMix".
    const QString& CurrentType() const { return m_currentType; }
    void SetEditProp(const QString& name) { m_editProp = name; }

    qint16 SelectionCount = 0;
    qint16 CurrentSection = -1;

    // The lower-case name of the property the expression editor belongs to
    // ("" at start). The setter stores the name and loads the editor (it
    // passes on the vb::Error of LoadExpressionEditor, the name stays
    // stored); the raw store only remembers the name, so moving the grid's
    // current row during a refill does not reload the editor.
    const QString& ExpressionProperty() const { return m_expressionProperty; }
    void SetExpressionProperty(const QString& name) override;
    void StoreExpressionProperty(const QString& name) { m_expressionProperty = name.toLower(); }
    // Puts the value of ExpressionProperty, prepared for editing, into the
    // main window's expression editor and enables it, or empties and
    // disables it for a property that is no expression. Nothing while the
    // editor is hidden. Throws vb::Error when the selection lacks a record
    // it needs; the editor then keeps its text and state.
    void LoadExpressionEditor();

    // Commits the edited value to the record named by EditProp and, through
    // it, to the document of the session's active window: a control name
    // the report already uses, a word in a row of numbers and a value
    // outside the limits are refused; an unchanged value is not written;
    // otherwise one undoable write. A failure is logged with its number and the property, never
    // the value. Nothing is shown: the caller tells the user.
    PropertyCommitResult ChangeProperty(const PropertyEdit& edit);

    // Pickers of the grid's "..." button. The file pickers answer the chosen
    // path; on cancel the image and object pickers answer "", PickFile the
    // current value. EditConnection answers the connection and record source
    // chosen in the engine's connection dialog, and writes nothing: the
    // caller writes them through the door (none when cancelled or without a
    // report).
    QString PickImageFile(const QString& currentValue);
    QString PickObjectFile(const QString& currentValue);
    QString PickFile(const TablProperty& property);
    std::optional<engine::ConnectionChoice> EditConnection(const TablProperty& property);

    // The GROUPBY record's list by the type of the grouped field (the
    // VALUESOURCE record of the record's set) in the active report.
    void ChooseGroupByList(TablProperty& record) override;

    // Rebuilds the set from the catalogue for the current selection.
    void CheckProperties();
    // True while the model writes its values into the report: it refreshes
    // what shows them itself when done.
    bool IsWriting() const { return m_writing > 0; }

    // Reads the values of every record ("") or of the record of that exact
    // (upper-case) name.
    void ReadProperties(const QString& sPropName = QString());
    // Writes the records whose lower-cased name matches the pattern (Like
    // rules) or stands in it followed by ",", in one undo group; then reads
    // them back and refreshes.
    void WriteProperties(const QString& sPropName);

    // A record's value by name (any case); Empty when there is none.
    QVariant Properties(const QString& sPropName) const;
    // Stores and writes one property; a back colour or border colour first
    // switches a transparent back style or a missing border on.
    void SetProperties(const QString& sPropName, const QVariant& vNewValue);
    bool IsProperty(const QString& sPropName) const;
    // The upper-case names of the properties the set holds for the active
    // window's selection with the properties page in front, and a value as
    // it reads there: the commands follow the selection whichever page the
    // grid shows.
    QStringList SelectionPropertyNames() const;
    QVariant SelectionValue(const QString& sPropName) const;
    // The commands that change the selection's properties (the toolbar's
    // font, alignment and colour, the font boxes) ask and write through
    // these, whichever page the grid shows: while the set holds the
    // selection as IsProperty, Properties and SetProperties; while it holds
    // the program options the selection's value is read and written
    // through the active document, one undo step, a colour first switching
    // on the style that shows it on each object that has it off.
    bool IsSelectionProperty(const QString& sPropName) const;
    QVariant SelectionProperty(const QString& sPropName) const;
    void SetSelectionProperty(const QString& sPropName, const QVariant& vNewValue);
    bool IsWriteableProperty(const QString& sPropName) const;

    // Brings the set in line with the selection at once: the band of
    // interest, the set and its values. SectionIndex -1 takes the band
    // selected in the active window's document. Only where no fact of the
    // document tells of the change (the language, the panel's pages, a band
    // chosen in the groups list); the facts make the set owed by themselves.
    void RefreshProperties(bool bOnlyProps, int SectionIndex = -1) override;

    // The groups page: one item per grouping level of the active report,
    // the level of band SectionIndex selected (a footer selects its
    // header's level, -1 none), the add and remove buttons enabled.
    void FillGroupList(int SectionIndex) override;
    // The field list page, filled again when the report's fields changed.
    void RefreshFieldListPane();

    // The grid's current row goes to the property the expression editor
    // shows (row 0 when the set has none); FocusCurrentProp also focuses
    // the grid. The main window's grid does the work.
    void SelectCurrentProp();
    void FocusCurrentProp();
    // Has the main window show the set in its property grid: category rows,
    // captions, shown values, colour squares, the grey look of read-only
    // values and the categories open for this kind of selection.
    void FillPropertyGrid();
    // The rows of the property grid for the set, in grid order.
    std::vector<PropertyGridRow> GridRows() const;
    // The first grid row whose Key, lower-cased, equals lowerName (a
    // category row can match before a record of the same name); -1 when
    // none does.
    int GridRowOf(const QString& lowerName) const;
    // The categories open for a kind of selection ("*" all), as stored
    // under the editor key's "Groups".
    static QString ExpandedCategories(const QString& currentType);
    // Stores the open categories of a kind of selection, each between bars
    // ("|Data|Look|", "" for none), as the grid's category toggle leaves
    // them.
    static void StoreExpandedCategories(const QString& currentType, const QStringList& openCategories);
    // Whether a category is open by the stored text ("*" opens all).
    static bool CategoryExpanded(const QString& stored, const QString& category);

    // The session whose active window and main window the model works with.
    EditorSession& Session() const { return *m_session; }
    // A fact of the document owes a refresh still to come; it announces
    // the selection last.
    bool RefreshOwed() const { return m_refreshOwed; }
    void SetSession(EditorSession& session);

Q_SIGNALS:
    // What the model read, once per refresh, in this order. A listener
    // handles its own failures: nothing it throws may leave its slot.
    // The fields the active window's report offers changed, or another
    // window (none) became active.
    void FieldsChanged(ReportWindowInterface* window);
    // The grouping levels of the active report, or the band of interest
    // they are shown for (-1: none), changed while the groups page is open.
    void GroupsChanged(ReportWindowInterface* window, int band);
    // The property set holds the selection's records and values anew.
    void PropertiesChanged();
    // The selection the set was built for: the window and the number of its
    // selected controls. Last of a refresh.
    void SelectionChanged(const SelectionShown& shown);
    // The user asked to edit the current property (Enter in the structure
    // selector), or a view asked for the row of ExpressionProperty again.
    void CurrentPropertyChanged(bool asked);
    // The current property's expression as the expression editor takes it
    // (heading, ")|=" and value; "" for none), and whether it is editable.
    void ExpressionChanged(const QString& text, bool editable);

private:
    // The model hears the session's active window and that window's
    // document; each fact makes a refresh owed.
    void followSession();
    void followDocument(ReportWindowInterface* window);
    // ownWrite: the model's own write of the shown band's values; the band
    // of interest and the report's lists stay then. atEndOfEvent: read at
    // the end of the event being handled, else at the next turn.
    void oweRefresh(bool ownWrite = false, bool atEndOfEvent = true);
    void payOwedRefresh();
    // Announces the report's fields and groups when they changed since the
    // model last told.
    void announceFields();
    void announceGroups(int band);

    // Steps of ChangeProperty: the value typed text becomes for the record
    // (in a list row, the entry it names); a result ends the commit early.
    std::optional<PropertyCommitResult> ValueOfEdit(TablProperty& record, const PropertyEdit& edit, QVariant& value,
                                                    qint32& listEntry) const;
    static std::optional<PropertyCommitResult> ListValueOfEdit(TablProperty& record, const PropertyEdit& edit, QVariant& value,
                                                               qint32& listEntry);

    ReportWindowInterface* activeEditor() const;
    // The active window's document; none without an active window.
    ReportDocument* activeDocument() const;
    // The report of the active document, whose folder linked files are
    // named relative to; none without a document.
    const engine::Report* linkingReport() const;
    MainWindowInterface* mainWindow() const;

    // What one build of the set saw of the active document's selection.
    struct SelectionSeen {
        // The document the build looked at.
        ReportDocument* Document = nullptr;
        // The number of selected controls, when the build asked it.
        std::optional<qint16> Count;
    };

    // Steps of CheckProperties.
    void BuildSet(SelectionSeen& seen);
    QStringList ChooseEntries(int pages);
    void AddEntries(const QStringList& entries);
    std::shared_ptr<TablProperty> MakeRecord(const QString& entry) const;

    // Steps of ReadProperties and WriteProperties. A read of many records
    // hands in where the first selected control, the one every record reads,
    // is kept once found.
    using FirstSelected = std::optional<const engine::ReportControl*>;
    QVariant ReadRoute(const TablProperty& record, FirstSelected* first = nullptr);
    void WriteRoute(const TablProperty& record, const QVariant& value);
    bool ProgramPageOpen() const;

    EditorSession* m_session;
    std::vector<std::shared_ptr<TablProperty>> m_records;
    QHash<QString, int> m_index; // upper-case name -> position
    QString m_currentType;
    // The upper-case property name of each catalogue entry SelectionPropertyNames
    // has read, empty for an entry without one: an entry's name never changes.
    mutable QHash<QString, QString> m_entryNames;
    QString m_editProp;
    QString m_expressionProperty;
    int m_writing = 0;

    QMetaObject::Connection m_activeWindowFollow;
    QMetaObject::Connection m_batchFollow;
    QList<QMetaObject::Connection> m_documentFollow;
    bool m_following = false;
    bool m_refreshOwed = false;
    // Only the model's own writes owe the refresh.
    bool m_owedByOwnWrites = true;
    // The fields were last told for another window, or changed since.
    bool m_fieldsOwed = true;
    // What the groups page was last told; none while it is closed.
    struct GroupsTold {
        ReportWindowInterface* Window = nullptr;
        int Band = -1;
        QList<GroupLevel> Levels;
    };
    std::unique_ptr<GroupsTold> m_groupsTold;
};

// The process's property set.
TablProperties& TheProperties();
