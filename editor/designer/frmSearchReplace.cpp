// The search-and-replace dialog. A search runs from the click on
// "Suchen" to its tidy-up; at each find it waits in a nested event loop
// that the buttons end after setting the state word.

#include "editor/designer/frmSearchReplace.h"

#include "common/controls/zcCombo.h"
#include "common/controls/zcXPButton.h"
#include "common/engine/PropertyBag.h"
#include "common/engine/PropertyTable.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportXml.h"
#include "common/utility/UtilityRegistry.h"
#include "common/utility/UtilityWindows.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/design/TablControl.h"
#include "common/utility/UtilityDialogs.h"
#include "editor/designer/SearchReplace.h"
#include "editor/designer/ReportEditorHost.h"
#include "editor/designer/frmReportEditor.h"
#include "editor/catalog/PropertyCatalog.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/SelectionTool.h"
#include "editor/shell/CheckValues.h"
#include "editor/foundation/EditorOptions.h"
#include "editor/shell/Resources.h"
#include "editor/foundation/UiTexts.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSet>

#include <algorithm>
#include <optional>

namespace {

constexpr const char* FormName = "frmSearchReplace";

using UtilityGlobal::PlaceTwips;

// A label before its fields on one line: the label takes the room its text
// needs, at least the width given, and returns where its fields may start,
// so that a longer text in another language never runs under them.
int placeLabel(QLabel* label, int left, int top, int width, int height)
{
    constexpr int gap = 4;
    const int needed = label->sizeHint().width();
    label->setGeometry(vb::twipsToPixels(left), vb::twipsToPixels(top), std::max(vb::twipsToPixels(width), needed),
                       vb::twipsToPixels(height));
    return vb::twipsToPixels(left) + needed + gap;
}

// A field after a label: where it was laid out, or after the label's text
// when that is longer; its right edge stays.
void placeAfter(int labelEnd, QWidget* widget, int left, int top, int width, int height)
{
    const int x = std::max(vb::twipsToPixels(left), labelEnd);
    widget->setGeometry(x, vb::twipsToPixels(top), vb::twipsToPixels(left + width) - x, vb::twipsToPixels(height));
}

// The dialog's flat buttons, check buttons, frames and text fields.
zcXPButton* dialogButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new zcXPButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

zcXPButton* dialogCheck(QWidget* parent, const char* name, const QString& text)
{
    zcXPButton* b = dialogButton(parent, name, text);
    b->setCheckable(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

zcXPButton* dialogFrame(QWidget* parent, const char* name)
{
    zcXPButton* f = dialogButton(parent, name, QString());
    f->SetButtonStyle(4);
    f->setFocusPolicy(Qt::NoFocus);
    return f;
}

QLineEdit* dialogLine(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // A pasted text longer than 32,767 characters is searched for or put
    // in whole, not cut.
    e->setMaxLength(int(engine::MaxAttributeBytes));
    return e;
}

QPlainTextEdit* dialogText(QWidget* parent, const char* name, bool readOnly)
{
    auto* e = new QPlainTextEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    return e;
}

// A label whose click moves the focus to its partner.
class ClickLabel : public QLabel {
public:
    ClickLabel(const QString& text, QWidget* parent, QWidget* partner) : QLabel(text, parent), m_partner(partner)
    {
        setBuddy(partner);
    }

protected:
    void mousePressEvent(QMouseEvent*) override { UtilityGlobal::SetFocusTo(m_partner); }

private:
    QWidget* m_partner;
};

} // namespace

frmSearchReplace::frmSearchReplace(frmReportEditor* editor, QWidget* owner) : QDialog(owner), m_editor(editor)
{
    buildDialog();
    load();
}

frmSearchReplace::~frmSearchReplace() = default;

void frmSearchReplace::ShowModal(frmReportEditor* editor, QWidget* owner)
{
    frmSearchReplace dialog(editor, owner);
    if (dialog.Loaded())
        dialog.exec();
}

void frmSearchReplace::buildDialog()
{
    setObjectName(QString::fromLatin1(FormName));
    setWindowTitle(foundation::ResTextOr("idSrTitle", "Suchen & Ersetzen"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(vb::twipsToPixels(6090), vb::twipsToPixels(2985));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    buildSearchLines();
    buildSettingsFrame();
    buildProgressFrame();

    m_pgbSearch = new QProgressBar(this);
    m_pgbSearch->setObjectName(QStringLiteral("pgbSearch"));
    m_pgbSearch->setTextVisible(false);
    PlaceTwips(m_pgbSearch, 0, 2790, 6090, 195);

    connect(m_cmdSearch, &QAbstractButton::clicked, this, [this] { RunSearch(); });
    connect(m_cmdContinueSearch, &QAbstractButton::clicked, this, [this] { answer(Continue); });
    connect(m_cmdReplace, &QAbstractButton::clicked, this, [this] { answer(Replace); });
    connect(m_cmdReplaceAll, &QAbstractButton::clicked, this, [this] { answer(ReplaceAll); });
    connect(m_cmdNewSearch, &QAbstractButton::clicked, this, [this] { answer(NewSearch); });
    connect(m_cmdCancel, &QAbstractButton::clicked, this, [this] { cmdCancel_Click(); });
    // Key preview (F3) and the text boxes' select-all on focus.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    installEventFilter(this);
}

// The lines searched for and put in, and the buttons at the right.
void frmSearchReplace::buildSearchLines()
{
    m_txtSearch = dialogLine(this, "txtSearch");
    m_txtReplace = dialogLine(this, "txtReplace");
    // Both lines' fields start together, after the longer of their labels.
    auto* findWhat = new ClickLabel(foundation::ResTextOr("idSrFindWhat", "S&uchen nach:"), this, m_txtSearch);
    auto* replaceWith = new ClickLabel(foundation::ResTextOr("idSrReplaceWith", "Ersetzen &durch:"), this, m_txtReplace);
    const int textsStart = std::max(placeLabel(findWhat, 120, 180, 1395, 255), placeLabel(replaceWith, 120, 600, 1395, 255));
    placeAfter(textsStart, m_txtSearch, 1650, 150, 2865, 255);
    placeAfter(textsStart, m_txtReplace, 1650, 540, 2865, 255);
    m_cmdContinueSearch = dialogButton(this, "cmdContinueSearch", foundation::ResTextOr("idSrFindNext", "Weiter&suchen"));
    m_cmdSearch = dialogButton(this, "cmdSearch", foundation::ResTextOr("idSrFind", "&Suchen"));
    m_cmdCancel = dialogButton(this, "cmdCancel", foundation::ResTextOr("idSrClose", "Schließen"));
    m_cmdReplace = dialogButton(this, "cmdReplace", foundation::ResTextOr("idSrReplace", "&Ersetzen"));
    m_cmdReplaceAll = dialogButton(this, "cmdReplaceAll", foundation::ResTextOr("idSrReplaceAll", "A&lle ersetzen"));
    m_cmdNewSearch = dialogButton(this, "cmdNewSearch", foundation::ResTextOr("idSrNewSearch", "&Neue Suche"));
    PlaceTwips(m_cmdSearch, 4590, 150, 1395, 315);
    PlaceTwips(m_cmdContinueSearch, 4590, 150, 1395, 315);
    PlaceTwips(m_cmdCancel, 4590, 540, 1395, 315);
    PlaceTwips(m_cmdReplace, 4590, 1080, 1395, 315);
    PlaceTwips(m_cmdReplaceAll, 4590, 1470, 1395, 315);
    PlaceTwips(m_cmdNewSearch, 4590, 2340, 1395, 315);
    // "Weitersuchen" shares the place of "Suchen" and is shown only while a
    // find waits: hidden behind, it would claim Alt+S and F3 at load too.
    m_cmdContinueSearch->hide();
    m_cmdSearch->raise();
    m_cmdReplace->setEnabled(false);
    m_cmdReplaceAll->setEnabled(false);
    m_cmdNewSearch->hide();
}

// The frame of the direction and the comparison settings.
void frmSearchReplace::buildSettingsFrame()
{
    m_fraSearch = dialogFrame(this, "fraSearch");
    PlaceTwips(m_fraSearch, 120, 900, 4395, 1755);
    m_cboDirection = new zcCombo(m_fraSearch);
    m_cboDirection->setObjectName(QStringLiteral("cboDirection"));
    m_chkCaseSensitiv = dialogCheck(m_fraSearch, "chkCaseSensitiv", foundation::ResTextOr("idSrMatchCase", "Groß-/&Kleinschreibung beachten"));
    m_chkCompareWhole = dialogCheck(m_fraSearch, "chkCompareWhole", foundation::ResTextOr("idSrWhole", "Gesamten &Feldinhalt vergleichen"));
    m_chkOnlyMarkedControl = dialogCheck(m_fraSearch, "chkOnlyMarkedControl", foundation::ResTextOr("idSrOnlySelected", "Nur &markierte Steuerelemente"));
    auto* direction = new ClickLabel(foundation::ResTextOr("idSrDirection", "Such&richtung:"), m_fraSearch, m_cboDirection);
    auto* options = new ClickLabel(foundation::ResTextOr("idSrOptions", "Einstellungen:"), m_fraSearch, m_chkCaseSensitiv);
    const int settingsStart = std::max(placeLabel(direction, 180, 285, 1365, 240), placeLabel(options, 180, 735, 1365, 240));
    placeAfter(settingsStart, m_cboDirection, 1530, 240, 2745, 255);
    placeAfter(settingsStart, m_chkCaseSensitiv, 1530, 660, 2775, 315);
    placeAfter(settingsStart, m_chkCompareWhole, 1530, 1020, 2775, 315);
    placeAfter(settingsStart, m_chkOnlyMarkedControl, 1530, 1350, 2775, 315);
}

// The frame that shows each find, in place of the settings while a
// search waits.
void frmSearchReplace::buildProgressFrame()
{
    m_fraProgress = dialogFrame(this, "fraProgress");
    PlaceTwips(m_fraProgress, 120, 60, 4395, 2595);
    m_txtControlName = dialogLine(m_fraProgress, "txtControlName");
    m_txtControlName->setReadOnly(true);
    m_txtPropName = dialogLine(m_fraProgress, "txtPropName");
    m_txtPropName->setReadOnly(true);
    m_txtOldValue = dialogText(m_fraProgress, "txtOldValue", true);
    m_txtNewValue = dialogText(m_fraProgress, "txtNewValue", false);
    PlaceTwips(new QLabel(foundation::ResTextOr("idSrFoundIn", "Gefunden in Feld:"), m_fraProgress), 120, 270, 2265, 285);
    PlaceTwips(m_txtControlName, 120, 510, 2265, 285);
    PlaceTwips(new QLabel(foundation::ResTextOr("idSrProperty", "Eigenschaft:"), m_fraProgress), 2490, 270, 1785, 285);
    PlaceTwips(m_txtPropName, 2490, 510, 1785, 285);
    PlaceTwips(new QLabel(foundation::ResTextOr("idSrOldValue", "Alter Wert:"), m_fraProgress), 120, 870, 4155, 495);
    PlaceTwips(m_txtOldValue, 120, 1110, 4155, 495);
    PlaceTwips(new QLabel(foundation::ResTextOr("idSrNewValue", "Neuer Wert:"), m_fraProgress), 120, 1650, 4155, 495);
    PlaceTwips(m_txtNewValue, 120, 1890, 4155, 495);
    m_fraProgress->hide();
}

void frmSearchReplace::load()
{
    const vb::ResumeNext goOn(QStringLiteral("frmSearchReplace.Load"));
    bool failed = !m_editor;
    goOn([&] {
        UtilityGlobal::RestoreWindowPlacement(this, QString::fromLatin1(FormName), UtilityGlobal::HKEY_CURRENT_USER,
                                              foundation::ProductRegistryKey(true), false);
    });
    goOn([&] { shell::PrepareForm(this); });
    if (!failed && m_editor->SelCount() > 1)
        shell::SetCheckValue(m_chkOnlyMarkedControl, true);
    else
        m_chkOnlyMarkedControl->setEnabled(false);
    if (failed || m_editor->ControlCount() <= 0)
        return;
    goOn([&] {
        std::vector<ValueListItem> items;
        if (foundation::GetXmlList(QStringLiteral("searchup"), items)) {
            for (size_t i = 0; i < items.size() && i < 2; ++i)
                m_cboDirection->AddItem(items[i].text);
            m_cboDirection->SetListIndex(1);
        }
    });
    goOn([&] { m_editor->InitNewUndoGroup(); });
    m_loaded = true;
}

void frmSearchReplace::answer(int state)
{
    m_state = state;
    if (m_wait)
        m_wait->quit();
}

void frmSearchReplace::cmdCancel_Click()
{
    if (m_state == Waiting)
        answer(Stop);
    else
        close();
}

namespace {

const QString SearchProc = QStringLiteral("frmSearchReplace.RunSearch");

// What one search looks at and what it makes of each value: the controls
// it takes in, the properties searched per control type, and the match of
// a property's value with the search text.
class SearchScope {
public:
    SearchScope(frmReportEditor& editor, bool onlyMarked, const QString& typed, const QString& replacement,
                bool caseSensitive, bool whole)
        : m_editor(editor), m_onlyMarked(onlyMarked),
          m_searchText(caseSensitive ? typed : search::UpperKeepingPositions(typed)),
          m_pattern(search::WildcardPattern(m_searchText)), m_replacement(replacement), m_caseSensitive(caseSensitive),
          m_whole(whole)
    {
        // The controls marked when the search starts: each find is selected
        // as it is shown, which must not take the others out of the search.
        if (onlyMarked)
            for (const int index : editor.SelectedDesignIndices())
                m_marked.insert(editor.TablCtl(index));
    }

    // The control's design control when the search takes it in.
    TablControl* Searched(engine::ReportControl* control) const
    {
        TablControl* design = nullptr;
        m_goOn([&] { design = m_editor.TablCtl(m_editor.Document().DesignLink(*control)); });
        return !design || (m_onlyMarked && !m_marked.contains(design)) ? nullptr : design;
    }

    // A copy (shared, not copied): a later type may move the table.
    QStringList SearchedProperties(const TablControl& design)
    {
        const int type = design.ControlType();
        auto listed = m_properties.find(type);
        if (listed == m_properties.end())
            listed = m_properties.insert(type, search::SearchedProperties(type));
        return *listed;
    }

    // The property's value and what the search makes of it.
    search::Match MatchIn(const engine::ReportControl& control, const QString& name, QString& value)
    {
        // A property the control cannot deliver is not searched.
        QVariant raw;
        if (name == QLatin1String("Name")) {
            raw = control.name();
        } else {
            auto def = m_definitions.find(name);
            if (def == m_definitions.end())
                def = m_definitions.insert(name, engine::findProperty(engine::ObjectKind::Control, name));
            if (!*def)
                return search::Match{};
            const QVariant* stored = control.properties().find((*def)->attribute);
            raw = stored ? *stored : (*def)->defaultValue;
        }
        if (!raw.isValid())
            return search::Match{};
        value = raw.toString();
        return search::MatchValue(value, m_searchText, m_pattern, m_replacement, m_caseSensitive, m_whole);
    }

    // The finds from the property `from` of the control `at` on: what
    // "Replace all" will write.
    qsizetype FindsFrom(const std::vector<engine::ReportControl*>& controls, size_t at, qsizetype from)
    {
        qsizetype finds = 0;
        for (size_t c = at; c < controls.size(); ++c) {
            const TablControl* design = Searched(controls[c]);
            if (!design)
                continue;
            const QStringList names = SearchedProperties(*design);
            QString value;
            for (qsizetype k = c == at ? from : 0; k < names.size(); ++k)
                finds += MatchIn(*controls[c], names[k], value).found;
        }
        return finds;
    }

private:
    frmReportEditor& m_editor;
    const vb::ResumeNext m_goOn{SearchProc};
    bool m_onlyMarked;
    QString m_searchText;
    QString m_pattern;
    QString m_replacement;
    bool m_caseSensitive;
    bool m_whole;
    QSet<const TablControl*> m_marked;
    QHash<int, QStringList> m_properties; // by control type
    QHash<QString, const engine::PropertyDef*> m_definitions;
};

} // namespace

void frmSearchReplace::RunSearch()
{
    const vb::ResumeNext goOn(SearchProc);
    startSearch();
    frmReportEditor* editor = m_editor;
    std::vector<engine::ReportControl*> controls;
    goOn([&] { controls = controlsInSearchOrder(); });
    const QString typed = m_txtSearch->text();
    const bool onlyMarked = shell::GetCheckValue(m_chkOnlyMarkedControl);
    bool go = editor && !typed.isEmpty();
    goOn([&] {
        go = go && ((editor->ControlCount() > 0 && !onlyMarked) || (editor->SelCount() > 0 && onlyMarked));
    });
    Replacements done;
    // A refused name is told with the other refusals, not in a box of its own
    // per find: "Replace all" would stop at each.
    std::optional<frmReportEditor::NameRefusalsGathered> gathered;
    if (editor)
        gathered.emplace(*editor);
    if (go) {
        m_pgbSearch->setMaximum(int(controls.size()));
        SearchScope scope(*editor, onlyMarked, typed, m_txtReplace->text(), shell::GetCheckValue(m_chkCaseSensitiv),
                          shell::GetCheckValue(m_chkCompareWhole));
        bool askedForAll = false;
        int visited = 0;
        for (size_t at = 0; at < controls.size(); ++at) {
            engine::ReportControl* control = controls[at];
            m_pgbSearch->setValue(++visited);
            TablControl* design = scope.Searched(control);
            if (!design)
                continue;
            const QStringList names = scope.SearchedProperties(*design);
            for (qsizetype k = 0; k < names.size(); ++k) {
                const QString& name = names[k];
                QString value;
                const search::Match match = scope.MatchIn(*control, name, value);
                if (!match.found)
                    continue;
                m_fraProgress->show();
                m_fraProgress->raise();
                if (m_state != ReplaceAll)
                    showFind(*design, *control, name, value, match.newValue);
                if (m_state == Stop || m_state == NewSearch || !m_editor)
                    break;
                // Replacements too many for the undo history are asked
                // about before the first of them: "Replace all" counts the
                // finds it will write, a single one adds to the step.
                if ((m_state == Replace || (m_state == ReplaceAll && !askedForAll)) &&
                    !editor->Document().RoomForUndo(m_state == Replace ? 1 : scope.FindsFrom(controls, at, k))) {
                    m_state = NewSearch;
                    break;
                }
                askedForAll = askedForAll || m_state == ReplaceAll;
                if (m_state == Replace || m_state == ReplaceAll)
                    replaceFind(*control, name, match.newValue, done);
            }
            if (m_state == Stop || m_state == NewSearch || !m_editor)
                break;
        }
    }
    // "Replace all" runs on without showing the finds: it tells what it did.
    if (done.all && m_state != Stop)
        goOn([&] { tellReplacements(done); });
    gathered.reset();
    tidyUp();
}

void frmSearchReplace::startSearch()
{
    m_searching = true;
    m_state = Running;
    for (QLineEdit* box : {m_txtControlName, m_txtPropName})
        box->clear();
    m_txtOldValue->clear();
    m_txtNewValue->clear();
    m_cmdNewSearch->show();
    m_cmdContinueSearch->show();
    m_cmdSearch->hide();
    for (QWidget* b : {m_cmdReplace, m_cmdReplaceAll, m_cmdNewSearch, m_cmdCancel})
        b->setEnabled(false);
}

std::vector<engine::ReportControl*> frmSearchReplace::controlsInSearchOrder() const
{
    engine::Report* report = m_editor ? m_editor->Document().Report() : nullptr;
    if (!report)
        return {};
    const bool back = m_cboDirection->ListIndex() == 0;
    report->SetProperty(QStringLiteral("GetFriendObject"),
                        back ? QStringLiteral("BackSortedControls") : QStringLiteral("SortedControls"));
    // The order the friend collection gives, without filling that collection
    // and its index of names: the search only walks the controls.
    std::vector<engine::ReportControl*> order = report->sortedControls();
    if (back)
        std::reverse(order.begin(), order.end());
    return order;
}

void frmSearchReplace::showFind(TablControl& design, engine::ReportControl& control, const QString& name,
                                const QString& value, const QString& newValue)
{
    const vb::ResumeNext goOn(SearchProc);
    frmReportEditor* editor = m_editor;
    // The find is the selection: the grid and the read-out show the control
    // the dialog names.
    if (!design.Selected() || editor->SelCount() != 1)
        goOn([&] { editor->Tools().Selection().SelectControls(false, design.Index()); });
    // The panels follow the selection as after a click on the control: the
    // grid, the structure views and the status text name it.
    goOn([&] { editor->EnsureVisible(&design); });
    goOn([&] {
        QWidget* highlight = editor->shpHighlight();
        highlight->setParent(design.parentWidget());
        highlight->setGeometry(vb::twipsToPixels(int(design.ControlLeft())), vb::twipsToPixels(int(design.ControlTop())),
                               vb::twipsToPixels(int(design.ControlWidth())),
                               vb::twipsToPixels(int(design.ControlHeight())));
        highlight->raise();
        highlight->show();
    });
    m_txtControlName->setText(control.GetProperty(QStringLiteral("Name")).toString());
    goOn([&] {
        m_txtPropName->setText(catalog::GetCatalogAttribute(QStringLiteral("property"), name, QStringLiteral("desc")));
    });
    m_txtOldValue->setPlainText(value);
    m_txtNewValue->setPlainText(newValue);
    for (QWidget* b : {m_cmdReplace, m_cmdReplaceAll, m_cmdNewSearch, m_cmdCancel})
        b->setEnabled(true);
    m_state = Waiting;
    // The find is shown once the panels have followed the selection, at
    // the first turn of the wait for an answer.
    QEventLoop wait;
    m_wait = &wait;
    QMetaObject::invokeMethod(
        &wait,
        [this] {
            if (m_state == Waiting)
                emit FindShown();
        },
        Qt::QueuedConnection);
    if (m_state == Waiting)
        wait.exec();
    m_wait = nullptr;
    for (QWidget* b : {m_cmdReplace, m_cmdReplaceAll, m_cmdNewSearch})
        b->setEnabled(false);
    if (m_editor)
        goOn([&] { editor->shpHighlight()->hide(); });
}

void frmSearchReplace::replaceFind(engine::ReportControl& control, const QString& name, const QString& newValue,
                                   Replacements& done)
{
    const vb::ResumeNext goOn(SearchProc);
    const QString controlName = control.GetProperty(QStringLiteral("Name")).toString();
    ReportDocument::ControlWrites writes;
    writes.refused = 1;
    goOn([&] { writes = m_editor->Document().SetControlProps(name, true, controlName, newValue); });
    // Only what the report took is counted; what it refused is named.
    done.replaced += writes.written;
    if (writes.refused > 0) {
        if (m_state == ReplaceAll)
            noteRefusal(done.refused, done.refusedCount, controlName, name, newValue);
        else
            goOn([&] { tellRefused(controlName, name, newValue); });
    }
    done.all = done.all || m_state == ReplaceAll;
}

void frmSearchReplace::tellReplacements(const Replacements& done)
{
    QString text = foundation::ResText(QLatin1String(done.replaced == 1 ? "idReplacedOne" : "idReplacedMany")).arg(done.replaced);
    if (done.refusedCount > 0)
        text += QStringLiteral("\n\n") + refusalText(done.refused, done.refusedCount);
    UtilityGlobal::ShowMessageBox(text, done.refusedCount > 0 ? UtilityGlobal::mbExclamation : UtilityGlobal::mbInformation,
                                  windowTitle());
}

void frmSearchReplace::noteRefusal(QStringList& lines, int& count, const QString& control, const QString& property,
                                   const QString& value)
{
    ++count;
    // The summary names the first ones; a report of thousands is told by
    // their number.
    if (lines.size() >= MaxRefusalsNamed)
        return;
    QString caption = property;
    const vb::ResumeNext goOn(QStringLiteral("frmSearchReplace.RunSearch"));
    goOn([&] {
        const QString desc = catalog::GetCatalogAttribute(QStringLiteral("property"), property, QStringLiteral("desc"));
        if (!desc.isEmpty())
            caption = desc;
    });
    // One line each: a value of many lines or thousands of characters is
    // shown by its start.
    QString shown = value;
    shown.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    constexpr qsizetype MaxShown = 60;
    if (shown.size() > MaxShown)
        shown = shown.left(MaxShown) + QChar(0x2026);
    lines << foundation::ResText(QStringLiteral("idReplaceRefusedLine")).arg(control, caption, shown);
}

QString frmSearchReplace::refusalText(const QStringList& lines, int count)
{
    QString text = foundation::ResText(QLatin1String(count == 1 ? "idReplaceRefusedOne" : "idReplaceRefusedMany")).arg(count);
    for (const QString& line : lines)
        text += QLatin1Char('\n') + line;
    if (count > lines.size())
        text += QLatin1Char('\n') + foundation::ResText(QStringLiteral("idReplaceRefusedMore")).arg(count - lines.size());
    return text;
}

void frmSearchReplace::tellRefused(const QString& control, const QString& property, const QString& value)
{
    QStringList lines;
    int count = 0;
    noteRefusal(lines, count, control, property, value);
    UtilityGlobal::ShowMessageBox(refusalText(lines, count), UtilityGlobal::mbExclamation, windowTitle());
}

void frmSearchReplace::tidyUp()
{
    m_searching = false;
    m_fraProgress->hide();
    m_cmdNewSearch->hide();
    m_cmdSearch->show();
    m_cmdContinueSearch->hide();
    m_cmdCancel->setEnabled(true);
    m_pgbSearch->setValue(0);
    if (m_state == Stop)
        QDialog::reject();
}

void frmSearchReplace::closeEvent(QCloseEvent* event)
{
    if (m_searching) {
        // The search ends first and closes the dialog after its tidy-up.
        answer(Stop);
        event->ignore();
        return;
    }
    m_state = Stop;
    QDialog::closeEvent(event);
}

void frmSearchReplace::reject()
{
    if (m_searching) {
        answer(Stop);
        return;
    }
    QDialog::reject();
}

void frmSearchReplace::done(int result)
{
    const vb::ResumeNext goOn(QStringLiteral("frmSearchReplace.Unload"));
    goOn([&] {
        UtilityGlobal::SaveWindowPlacement(this, QString::fromLatin1(FormName), UtilityGlobal::HKEY_CURRENT_USER,
                                           foundation::ProductRegistryKey(true));
    });
    QDialog::done(result);
}

bool frmSearchReplace::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F3 && !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) &&
            !key->isAutoRepeat() && m_cmdContinueSearch->isVisible() && m_cmdContinueSearch->isEnabled()) {
            m_cmdContinueSearch->click();
            return true;
        }
    } else if (event->type() == QEvent::FocusIn && (watched == m_txtSearch || watched == m_txtReplace)) {
        UtilityGlobal::SelectAllText(static_cast<QWidget*>(watched), 0, nullptr);
    }
    return QDialog::eventFilter(watched, event);
}
