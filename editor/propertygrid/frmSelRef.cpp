// The references dialog: tree, scan and cache, search, panel, views.

#include "editor/propertygrid/frmSelRef.h"

#include "common/controls/TreeView.h"
#include "common/controls/zcXPButton.h"
#include "common/utility/UtilityDialogs.h"
#include "common/utility/UtilityInput.h"
#include "common/utility/UtilityWindows.h"
#include "common/vb/Like.h"
#include "common/vb/Units.h"
#include "editor/propertygrid/ReferenceScan.h"
#include "editor/foundation/UiTexts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QSet>
#include <QTimer>

namespace {

QString g_searchTerm;
bool g_freshScan = false;

zcXPButton* button(QWidget* parent, const char* name, const QString& text, QRect place)
{
    auto* b = new zcXPButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setGeometry(place);
    return b;
}

} // namespace

// Hands back the term kept in the namespace variable, so a new dialog in the same process starts
// its search from the last term used.
QString frmSelRef::SearchTerm()
{
    return g_searchTerm;
}

bool frmSelRef::FreshScan()
{
    return g_freshScan;
}

// Clears both values that outlive one dialog; until this runs, g_freshScan stays true after the
// first scan, and every later destructor writes the cache.
void frmSelRef::ResetSession()
{
    g_searchTerm.clear();
    g_freshScan = false;
}

QString frmSelRef::MissingMark()
{
    return foundation::ResTextOr("idRefMissing", " (nicht registriert)");
}

// Without a progress object the dialog makes and owns a WindowScanProgress for owner; m_progress
// then points into m_ownProgress, which lives exactly as long as the dialog.
frmSelRef::frmSelRef(QWidget* owner, references::ScanProgress* progress)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_progress(progress)
{
    if (!m_progress) {
        m_ownProgress = std::make_unique<references::WindowScanProgress>(owner);
        m_progress = m_ownProgress.get();
    }
    setWindowTitle(foundation::ResTextOr("idRefTitle", "Verweise"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    // The fixed size is given in twips and converted to pixels, like every control place in
    // createControls.
    setFixedSize(vb::twipsToPixels(7065), vb::twipsToPixels(6000));
    createControls();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Opening: the cache, or a scan.
    const QString candidate = references::ReadCache();
    // No reference list is passed here, so SetReferences is skipped; the caller checks its
    // references afterwards.
    Init(candidate, QString());
    QCoreApplication::processEvents();
    m_cmdCancel->setShortcut(QKeySequence(Qt::Key_Escape));
}

frmSelRef::~frmSelRef()
{
    // m_savedInfo holds the text of the scan that ran, or of a later Refresh, and that text is
    // what goes to the cache.
    if (g_freshScan)
        references::WriteCache(m_savedInfo);
}

void frmSelRef::createControls()
{
    m_labReferences = new QLabel(foundation::ResTextOr("idRefAvailable", "&Verfügbare Verweise:"), this);
    m_labReferences->setGeometry(vb::twipsToPixels(QRect(120, 120, 2985, 285)));
    m_tvwRefs = new TreeView(this);
    m_tvwRefs->setObjectName(QStringLiteral("tvwRefs"));
    m_tvwRefs->SetCheckboxes(true);
    m_tvwRefs->setGeometry(vb::twipsToPixels(QRect(120, 390, 5145, 4290)));
    // The "&" in the label's text gives a mnemonic key that, through the buddy, moves focus to the
    // tree.
    m_labReferences->setBuddy(m_tvwRefs);
    m_cmdOK = button(this, "cmdOK", QStringLiteral("OK"), vb::twipsToPixels(QRect(5340, 390, 1605, 345)));
    m_cmdCancel = button(this, "cmdCancel", foundation::ResTextOr("idRefCancel", "Abbrechen"),
                         vb::twipsToPixels(QRect(5340, 780, 1605, 345)));
    m_cmdSearch = button(this, "cmdSearch", foundation::ResTextOr("idRefSearch", "&Suchen..."),
                         vb::twipsToPixels(QRect(5340, 1470, 1605, 345)));
    m_cmdContinue = button(this, "cmdContinue", foundation::ResTextOr("idRefContinue", "&Weitersuchen..."),
                           vb::twipsToPixels(QRect(5340, 1860, 1605, 345)));
    m_chkOnlySelected = button(this, "chkOnlySelected", foundation::ResTextOr("idRefOnlySelected", "&Nur Selektierte"),
                               vb::twipsToPixels(QRect(5340, 2400, 1605, 255)));
    // A checkable button serves as the check box; its checked state is the argument
    // FillReferenceTree gets when it is clicked.
    m_chkOnlySelected->setCheckable(true);
    m_cmdRefresh = button(this, "cmdRefresh", foundation::ResTextOr("idRefRefresh", "&Aktualisieren"),
                          vb::twipsToPixels(QRect(5340, 3210, 1605, 345)));
    // The arrows start disabled; showInformation enables them only for a library node in the
    // unsorted view.
    m_cmdMoveUp = button(this, "cmdMoveUp", QString(QChar(0x25B2)), vb::twipsToPixels(QRect(5370, 3990, 345, 315)));
    m_cmdMoveDown =
        button(this, "cmdMoveDown", QString(QChar(0x25BC)), vb::twipsToPixels(QRect(5370, 4365, 345, 315)));
    for (zcXPButton* b : {m_cmdMoveUp, m_cmdMoveDown}) {
        b->setToolTip(foundation::ResTextOr("idRefPriority", "Priorität festlegen"));
        b->setEnabled(false);
    }
    for (zcXPButton* b : {m_cmdOK, m_cmdCancel, m_cmdSearch, m_cmdContinue, m_chkOnlySelected, m_cmdRefresh})
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Titled with the library of the chosen class; untitled until one is chosen.
    m_fraReference = new QGroupBox(this);
    m_fraReference->setObjectName(QStringLiteral("fraReference"));
    m_fraReference->setGeometry(vb::twipsToPixels(QRect(120, 4770, 6825, 1095)));
    const std::array<QString, 2> heads{foundation::ResTextOr("idRefPath", "Pfad:"),
                                       foundation::ResTextOr("idRefObject", "Objekt:")};
    const std::array<QString, 2> designs{foundation::ResTextOr("idRefPathPlaceholder", "(Pfad)"),
                                         foundation::ResTextOr("idRefObjectPlaceholder", "(Objekt)")};
    // Row 0 is the path, row 1 the object; index 0 of each pair is the heading and index 1 the
    // value that showInformation fills.
    for (int row = 0; row < 2; ++row) {
        auto& labels = row == 0 ? m_labPath : m_labObject;
        const int top = row == 0 ? 330 : 600;
        labels[0] = new QLabel(heads[size_t(row)], m_fraReference);
        labels[0]->setGeometry(vb::twipsToPixels(QRect(180, top, 1095, 255)));
        labels[1] = new QLabel(designs[size_t(row)], m_fraReference);
        labels[1]->setGeometry(vb::twipsToPixels(QRect(1380, top, 4935, 195 + 60)));
        labels[1]->setWordWrap(true);
        labels[1]->setTextFormat(Qt::PlainText);
    }
    // A single-shot timer with interval 0 fires once control returns to the event loop; NodeCheck
    // uses it to act after the tree's own check handling.
    m_timDeselect = new QTimer(this);
    m_timDeselect->setSingleShot(true);
    m_timDeselect->setInterval(0);

    connect(m_cmdOK, &QToolButton::clicked, this, &QDialog::accept);
    connect(m_cmdCancel, &QToolButton::clicked, this, &QDialog::reject);
    connect(m_cmdSearch, &QToolButton::clicked, this, [this] { FindReferenceNode(false); });
    connect(m_cmdContinue, &QToolButton::clicked, this, [this] { FindReferenceNode(true); });
    connect(m_chkOnlySelected, &QToolButton::clicked, this, [this] { FillReferenceTree(m_chkOnlySelected->isChecked()); });
    connect(m_cmdRefresh, &QToolButton::clicked, this, &frmSelRef::RefreshClick);
    connect(m_tvwRefs, &TreeView::NodeClick, this, &frmSelRef::NodeClick);
    connect(m_tvwRefs, &TreeView::NodeCheck, this, &frmSelRef::NodeCheck);
    connect(m_timDeselect, &QTimer::timeout, this, &frmSelRef::deselectTick);
    // Key preview: the form sees the keys of its controls.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

void frmSelRef::Init(const QString& sSavedInfo, const QString& sReferences)
{
    // A valid cache is used as it stands; otherwise the registry is scanned and the fresh-scan
    // mark is set so the destructor writes the new text.
    if (references::IsValidCache(sSavedInfo)) {
        m_savedInfo = sSavedInfo;
        FillReferenceTree(false);
    } else {
        scan();
        g_freshScan = true;
        FillReferenceTree(false);
        UtilityGlobal::SetBusyPointer(this, nullptr, false);
    }
    if (!sReferences.isEmpty())
        SetReferences(sReferences);
}

void frmSelRef::scan()
{
    UtilityGlobal::SetBusyPointer(this, nullptr, true);
    // The scan reports through m_progress; the busy pointer set here is switched off by Init once
    // the tree is filled.
    m_savedInfo = references::ScanRegistry(*m_progress);
}

// Keys come from every node, libraries included, in the tree's current order, which is the order
// References reports.
QStringList frmSelRef::checkedKeys() const
{
    QStringList keys;
    for (Node* node : m_tvwRefs->Nodes())
        if (node->Checked())
            keys << node->Key();
    return keys;
}

// Returns the class node for progId, creating a library node (keyed and titled with the library
// key) and a gray child marked as missing when the class is not in the tree yet.
Node* frmSelRef::addMissing(const QString& progId)
{
    TreeNodes& nodes = m_tvwRefs->Nodes();
    const QString libraryKey = references::LibraryKey(progId);
    // An empty ProgID, or one already present, adds nothing and returns what Find gives, so no key
    // is ever added twice.
    if (progId.isEmpty() || nodes.Exists(progId))
        return nodes.Find(progId);
    Node* library = nodes.Find(libraryKey);
    if (!library)
        library = nodes.Add(QVariant(), tvwLast, libraryKey, libraryKey);
    Node* node = nodes.Add(library, tvwChild, progId, progId + MissingMark());
    node->setForeground(0, QColor(Qt::gray));
    return node;
}

void frmSelRef::FillReferenceTree(bool onlyChecked)
{
    UtilityGlobal::SetBusyPointer(this, nullptr, true);
    // Check states are read before Clear and reapplied by ProgID, so a rebuild or a switch of view
    // keeps what the user checked.
    const QStringList checkedList = checkedKeys();
    const QSet<QString> checked(checkedList.begin(), checkedList.end());
    // Out of sight while it is rebuilt, so that it is not drawn per node.
    m_tvwRefs->setUpdatesEnabled(false);
    // Besides disabling updates, the tree is moved left by its own width; it returns to x = 120
    // twips below.
    m_tvwRefs->move(-m_tvwRefs->width(), m_tvwRefs->y());
    // The full view is sorted; the checked-only view keeps record order, which is the only case
    // where showInformation enables the move arrows.
    m_tvwRefs->SetSorted(!onlyChecked);
    TreeNodes& nodes = m_tvwRefs->Nodes();
    nodes.Clear();
    for (const references::ScanRecord& record : references::Records(m_savedInfo)) {
        const QString libraryText = references::LibraryText(record);
        if (libraryText.isEmpty())
            continue;
        const QString libraryKey = references::LibraryKey(record.progId);
        const bool isChecked = checked.contains(record.progId);
        if (onlyChecked && !isChecked)
            continue;
        Node* library = nodes.Find(libraryKey);
        if (!library)
            library = nodes.Add(QVariant(), tvwLast, libraryKey, libraryText);
        // When the scan holds a ProgID twice, the first record wins.
        if (nodes.Exists(record.progId))
            continue;
        Node* node = nodes.Add(library, tvwChild, record.progId, record.progId);
        node->SetTag(record.server);
        if (isChecked) {
            node->SetChecked(true);
            library->SetExpanded(true);
        }
    }
    // Unregistered references stay while they are checked.
    QStringList missing;
    // m_missing is rebuilt from the entries still checked. Example: with {A, B} missing and only A
    // checked, A gets its gray node again and m_missing becomes {A}.
    for (const QString& progId : std::as_const(m_missing))
        if (checked.contains(progId) && !nodes.Exists(progId)) {
            Node* node = addMissing(progId);
            node->SetChecked(true);
            node->Parent()->SetExpanded(true);
            missing << progId;
        }
    m_missing = missing;
    // Libraries without classes go.
    QList<Node*> empty;
    // Empty libraries are collected first and removed in a second pass so removing does not
    // disturb the iteration; they arise when the checked-only view skips every class of a library.
    for (Node* node : nodes)
        if (!node->Parent() && node->Children() == 0)
            empty << node;
    for (Node* node : std::as_const(empty))
        nodes.Remove(node);
    m_tvwRefs->move(vb::twipsToPixels(120), m_tvwRefs->y());
    m_tvwRefs->setUpdatesEnabled(true);
    // The first top-level node is selected and shown in the panel, so the panel never shows a node
    // from before the rebuild.
    if (QTreeWidgetItem* first = m_tvwRefs->topLevelItem(0)) {
        m_tvwRefs->SetSelectedItem(static_cast<Node*>(first));
        showInformation(static_cast<Node*>(first));
    }
    UtilityGlobal::SetBusyPointer(this, nullptr, false);
    UtilityGlobal::SetFocusTo(m_tvwRefs);
}

void frmSelRef::SetReferences(const QString& list)
{
    if (list.isEmpty())
        return;
    for (const QString& progId : references::ParseReferenceList(list)) {
        if (progId.isEmpty())
            continue;
        Node* node = m_tvwRefs->Nodes().Find(progId);
        // A key that names a library (a node with children) is not a class, so it takes the
        // missing path; when addMissing still returns that library, the entry is skipped.
        if (!node || node->Children() > 0) {
            // A class that is not registered on this machine is kept.
            node = addMissing(progId);
            if (!node || node->Children() > 0)
                continue;
            if (!m_missing.contains(progId))
                m_missing << progId;
        }
        node->SetChecked(true);
        node->EnsureVisible();
    }
}

QString frmSelRef::References() const
{
    return references::MakeReferenceList(checkedKeys());
}

void frmSelRef::RefreshClick()
{
    // The checked references are kept as text because the tree is cleared next; the placeholder
    // node is unchecked, so FillReferenceTree inside Init keeps nothing, and Init's SetReferences
    // checks them again.
    const QString kept = References();
    m_tvwRefs->Nodes().Clear();
    m_tvwRefs->Nodes().Add(QVariant(), tvwLast, QStringLiteral("TMP"),
                           foundation::ResTextOr("idRefRefreshing", "Wird aktualisiert ..."));
    setEnabled(false);
    UtilityGlobal::SetBusyPointer(nullptr, nullptr, true);
    // Unchecking forces the full, sorted view for the refill.
    m_chkOnlySelected->setChecked(false);
    Init(QString(), kept);
    setEnabled(true);
    UtilityGlobal::SetBusyPointer(nullptr, nullptr, false);
}

void frmSelRef::FindReferenceNode(bool continueSearch)
{
    // A new search, or a continue with no term yet, asks for the term; only a dialog result of 1
    // replaces g_searchTerm, so cancelling keeps the old term.
    if (!continueSearch || g_searchTerm.isEmpty()) {
        QString term = g_searchTerm;
        if (UtilityGlobal::InputText(foundation::ResTextOr("idRefSearchPrompt", "Suchbegriff:"),
                                     foundation::ResTextOr("idRefSearchTitle", "Objekt in Auflistung suchen"), term,
                                     g_searchTerm)
            == 1)
            g_searchTerm = term;
    }
    if (g_searchTerm.isEmpty())
        return;
    // Both sides are upper-cased and the term is wrapped in "*", so the match ignores case and
    // finds the term anywhere in a node's text; characters such as "?", "#" and "[" in the term
    // keep their Like meaning.
    const QString pattern = QLatin1Char('*') + g_searchTerm.toUpper() + QLatin1Char('*');
    TreeNodes& nodes = m_tvwRefs->Nodes();
    Node* selected = m_tvwRefs->SelectedItem();
    // Node indices run from 1 to Count. Example: with 10 nodes and node 4 selected, nodes 5 to 10
    // are tried, then 1 to 10 from the start; with nothing selected the search begins at 1.
    const int start = selected ? selected->Index() : 0;
    Node* found = nullptr;
    try {
        auto matches = [&](int index) { return vb::Like(nodes.Item(index)->Text().toUpper(), pattern); };
        for (int i = start + 1; i <= nodes.Count() && !found; ++i)
            if (matches(i))
                found = nodes.Item(i);
        for (int i = 1; i <= nodes.Count() && !found; ++i)
            if (matches(i))
                found = nodes.Item(i);
    } catch (const vb::Error&) {
        // A malformed term (an unbalanced "[") finds nothing.
        found = nullptr;
    }
    if (found) {
        m_tvwRefs->SetSelectedItem(found);
        found->EnsureVisible();
        showInformation(found);
    }
    // Continue is enabled only after a hit, so F3 and Weitersuchen fall back to asking for a new
    // term after a miss.
    m_cmdContinue->setEnabled(found != nullptr);
    UtilityGlobal::SetFocusTo(m_tvwRefs);
}

void frmSelRef::showInformation(Node* node)
{
    if (!node)
        return;
    // A library node shows its first class; a library without children shows nothing.
    Node* target = node->Children() > 0 ? node->Child() : node;
    if (!target)
        return;
    Node* library = target->Parent() ? target->Parent() : target;
    m_fraReference->setTitle(library->Text());
    QString path = target->Tag();
    // Blanks become non-breaking spaces so the label's word wrap does not split the server path at
    // them; with no server path the library text is shown instead.
    path.replace(QLatin1Char(' '), QChar(0xA0));
    if (path.isEmpty())
        path = library->Text();
    m_labPath[1]->setText(path);
    m_labPath[1]->setToolTip(path);
    m_labObject[1]->setText(target->Key());
    // Only a library in the unsorted view can be reordered; up needs a previous sibling and down a
    // next one.
    const bool reorder = node->Children() > 0 && !m_tvwRefs->Sorted();
    m_cmdMoveUp->setEnabled(reorder && node->Previous());
    m_cmdMoveDown->setEnabled(reorder && node->Next());
}

void frmSelRef::NodeClick(Node* node)
{
    showInformation(node);
}

void frmSelRef::NodeCheck(Node* node)
{
    // Only checking a library is handled; checking or unchecking a class, and unchecking a
    // library, pass through unchanged.
    if (!node || node->Children() == 0 || !node->Checked())
        return;
    // The tree finishes its own handling of the check first.
    m_deselectKey = node->Key();
    m_timDeselect->start();
}

void frmSelRef::deselectTick()
{
    m_timDeselect->stop();
    Node* library = m_tvwRefs->Nodes().Find(m_deselectKey);
    if (!library)
        return;
    // A library is never left checked: its check moves to its first class, which is also selected
    // and scrolled into view.
    library->SetChecked(false);
    library->SetExpanded(true);
    if (Node* first = library->Child()) {
        m_tvwRefs->SetSelectedItem(first);
        first->EnsureVisible();
        first->SetChecked(true);
    }
}

bool frmSelRef::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        // F3 with no modifier continues the search when Continue is enabled and starts a new one
        // otherwise; F3 with Shift, Ctrl or Alt is swallowed without a search, and auto-repeats
        // reach the base filter.
        if (key->key() == Qt::Key_F3 && !key->isAutoRepeat()) {
            if ((key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0)
                FindReferenceNode(m_cmdContinue->isEnabled());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
