// The sub-report links dialog and the operation that runs it.

#include "editor/propertygrid/frmLinkReports.h"

#include "editor/foundation/UiTexts.h"

#include "common/controls/ListView.h"
#include "common/controls/zcXPButton.h"
#include "common/engine/Report.h"
#include "common/engine/ReportEngine.h"
#include "common/utility/UtilityRegistry.h"
#include "common/utility/UtilityWindows.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/session/ReportWindowInterface.h"
#include "editor/document/ReportDocument.h"
#include "editor/foundation/EditorOptions.h"
#include "editor/shell/Resources.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QHeaderView>

#include <cmath>

namespace {

// LinkMark fills the middle column of each link row. MiddleColumnTwips is the width of that column
// in all three lists.
const QString LinkMark = QStringLiteral("<->");
constexpr int MiddleColumnTwips = 1429;

// Splits a ";" list and trims each entry. An empty list gives no entries, while "a;;b" keeps an
// empty middle entry.
QStringList entries(const QString& list)
{
    QStringList result;
    if (list.isEmpty())
        return result;
    for (const QString& entry : list.split(QLatin1Char(';')))
        result << entry.trimmed();
    return result;
}

// Field names compare without regard to case, both in selection and in addAllowed's test for
// fields already linked.
bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Selects the row of the field named name (any case); none when missing.
void selectField(ListView* list, const QString& name)
{
    ListItem* match = nullptr;
    // List items count from 1 to Count(), and the loop stops at the first match.
    for (int i = 1; i <= list->ListItems().Count() && !match; ++i)
        if (sameName(list->ListItems().Item(i)->Text(), name))
            match = list->ListItems().Item(i);
    list->SetSelectedItem(match);
}

} // namespace

frmLinkReports::frmLinkReports(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(foundation::ResTextOr("idLinkTitle", "Berichte verknüpfen"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    // Sizes and places are given in twips and converted to pixels.
    setFixedSize(vb::twipsToPixels(7335), vb::twipsToPixels(6675));
    // The two field lists sit side by side at the top, the main report's at index 0 and the
    // sub-report's at index 1. The link list runs across the bottom.
    const std::array<QRect, 3> places{vb::twipsToPixels(QRect(90, 120, 3525, 4230)),
                                      vb::twipsToPixels(QRect(3720, 120, 3525, 4230)),
                                      vb::twipsToPixels(QRect(90, 4830, 7155, 1350))};
    for (int i = 0; i < 3; ++i) {
        auto* list = new ListView(this);
        list->setObjectName(QStringLiteral("lvwFieldList%1").arg(i));
        list->setGeometry(places[size_t(i)]);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        // Field lists show name and type, with the type in SubItems(1). The link list shows the
        // main field, the mark and the sub field, so a link's sub-report field is SubItems(2).
        if (i < 2) {
            list->AddColumnHeader(foundation::ResTextOr("idLinkFieldName", "Feldname"), 2540);
            list->AddColumnHeader(foundation::ResTextOr("idLinkType", "Typ"), MiddleColumnTwips);
        } else {
            list->AddColumnHeader(foundation::ResTextOr("idLinkMain", "Hauptbericht"), 2540);
            list->AddColumnHeader(QString(), MiddleColumnTwips);
            list->AddColumnHeader(foundation::ResTextOr("idLinkSub", "Unterbericht"), 2540);
            list->headerItem()->setTextAlignment(1, Qt::AlignCenter);
        }
        m_lists[size_t(i)] = list;
        // A click in the link list (index 2) also selects both fields of that link. A click in a
        // field list only refreshes the buttons.
        connect(list, &ListView::ItemClick, this, [this, i](ListItem*) { UpdateLinkButtons(i == 2); });
        connect(list, &ListView::KeyDown, this, [this, i](int& keyCode, int shift) { listKeyDown(i, keyCode, shift); });
    }
    auto makeButton = [this](const char* name, const QString& text, QRect place) {
        auto* b = new zcXPButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setGeometry(place);
        return b;
    };
    m_cmdAdd = makeButton("cmdAdd", foundation::ResTextOr("idLinkAdd", "&Hinzufügen"),
                          vb::twipsToPixels(QRect(2310, 4440, 1305, 315)));
    m_cmdRemove = makeButton("cmdRemove", foundation::ResTextOr("idLinkRemove", "&Entfernen"),
                             vb::twipsToPixels(QRect(3720, 4440, 1305, 315)));
    m_cmdOK = makeButton("cmdOK", QStringLiteral("OK"), vb::twipsToPixels(QRect(4530, 6270, 1305, 315)));
    m_cmdCancel = makeButton("cmdCancel", foundation::ResTextOr("idLinkCancel", "Abbrechen"),
                             vb::twipsToPixels(QRect(5940, 6270, 1305, 315)));
    connect(m_cmdAdd, &QToolButton::clicked, this, &frmLinkReports::AddClick);
    connect(m_cmdRemove, &QToolButton::clicked, this, &frmLinkReports::RemoveClick);
    // A result of 1 means OK and 2 means Cancel. EditSubreportLinks writes the links back only on
    // 1.
    connect(m_cmdOK, &QToolButton::clicked, this, [this] {
        m_linkResult = 1;
        accept();
    });
    connect(m_cmdCancel, &QToolButton::clicked, this, [this] {
        m_linkResult = 2;
        reject();
    });

    // Loading: the form's preparation, its place, full-row selection.
    const vb::ResumeNext goOn(QStringLiteral("frmLinkReports.Form_Load"));
    goOn([&] { shell::PrepareForm(this); });
    goOn([&] {
        UtilityGlobal::RestoreWindowPlacement(this, QLatin1String(PlacementName), UtilityGlobal::HKEY_CURRENT_USER,
                                              foundation::ProductRegistryKey(true), true);
    });
    for (ListView* list : m_lists)
        UtilityGlobal::SetListViewStyle(list, UtilityGlobal::lvsFullRowSelect, true);
    // The result starts at 2, so any way of leaving other than OK counts as cancelled.
    m_linkResult = 2;
    UpdateLinkButtons(false);
}

frmLinkReports::~frmLinkReports() = default;

// Row n of the link list gives entry n of both results. For example, rows "ID <-> ParentID" and
// "Year <-> Year" give "ID;Year" here and "ParentID;Year" from LinkChildFields.
QString frmLinkReports::LinkMasterFields() const
{
    QStringList names;
    for (int i = 1; i <= m_lists[2]->ListItems().Count(); ++i)
        names << m_lists[2]->ListItems().Item(i)->Text();
    return names.join(QLatin1Char(';'));
}

QString frmLinkReports::LinkChildFields() const
{
    QStringList names;
    for (int i = 1; i <= m_lists[2]->ListItems().Count(); ++i)
        names << m_lists[2]->ListItems().Item(i)->SubItems(2);
    return names.join(QLatin1Char(';'));
}

void frmLinkReports::SetLinks(const QString& masterFields, const QString& childFields)
{
    // The lists pair up by position, and the longer one decides the row count. "A;B" with "X"
    // gives rows "A <-> X" and "B"; a child without a master gets an empty main field.
    const QStringList master = entries(masterFields);
    const QStringList child = entries(childFields);
    ListItemCollection& rows = m_lists[2]->ListItems();
    rows.Clear();
    for (qsizetype n = 0; n < std::max(master.size(), child.size()); ++n) {
        ListItem* row = rows.Add(QString(), n < master.size() ? master[n] : QString());
        if (n < child.size()) {
            row->SetSubItems(1, LinkMark);
            row->SetSubItems(2, child[n]);
        }
        row->setTextAlignment(1, Qt::AlignCenter);
    }
    // When there is at least one row, the first is selected so its link can be removed at once.
    if (ListItem* first = rows.Item(1))
        m_lists[2]->SetSelectedItem(first);
}

void frmLinkReports::SizeLinkColumns()
{
    ListView* links = m_lists[2];
    // Main and sub columns share the width left beside the middle column. For a width of 7155
    // twips that is (7155 - 1429) / 2 = 2863 twips each, which at 15 twips a pixel rounds to 191
    // pixels.
    const int half = int((links->WidthTwips() - MiddleColumnTwips) / 2);
    links->SetColumnWidthPixels(0, int(std::lround(half / (vb::pixelsToTwips(1)))));
    // The width a cell holding the mark takes, margins and all, as the
    // view measures it: the rows are added later too, after the dialog
    // opened without links.
    QStyleOptionViewItem cell;
    cell.initFrom(links);
    cell.font = links->font();
    cell.fontMetrics = QFontMetrics(cell.font);
    cell.features = QStyleOptionViewItem::HasDisplay;
    cell.text = LinkMark;
    cell.displayAlignment = Qt::AlignCenter;
    const int markWidth = links->style()->sizeFromContents(QStyle::CT_ItemViewItem, &cell, QSize(), links).width();
    // The middle column is sized to its contents but never narrower than the mark's cell, so a
    // link list opened empty still has room for links added later.
    links->resizeColumnToContents(1);
    links->SetColumnWidthPixels(1, std::max(links->ColumnWidthPixels(1), markWidth));
    // The sub-field column takes the width of the sub-report field list.
    links->SetColumnWidthPixels(2, m_lists[1]->width());
}

// A link needs a selected field on each side with equal type text, and neither field may already
// appear in a link. So each main field and each sub field is in at most one link.
bool frmLinkReports::addAllowed() const
{
    const ListItem* main = m_lists[0]->SelectedItem();
    const ListItem* sub = m_lists[1]->SelectedItem();
    if (!main || !sub || main->SubItems(1) != sub->SubItems(1))
        return false;
    const ListItemCollection& rows = m_lists[2]->ListItems();
    for (int i = 1; i <= rows.Count(); ++i) {
        if (sameName(rows.Item(i)->Text(), main->Text()) || sameName(rows.Item(i)->SubItems(2), sub->Text()))
            return false;
    }
    return true;
}

void frmLinkReports::UpdateLinkButtons(bool selectPartners)
{
    ListItem* link = m_lists[2]->SelectedItem();
    if (selectPartners && link) {
        selectField(m_lists[0], link->Text());
        selectField(m_lists[1], link->SubItems(2));
    }
    m_cmdAdd->setEnabled(false);
    m_cmdRemove->setEnabled(link != nullptr);
    m_cmdAdd->setEnabled(addAllowed());
}

// The new row goes at the end and becomes selected. After the refresh, Add is off, because both of
// its fields are now linked.
void frmLinkReports::AddClick()
{
    if (!addAllowed())
        return;
    ListItem* row = m_lists[2]->ListItems().Add(QString(), m_lists[0]->SelectedItem()->Text());
    row->SetSubItems(1, LinkMark);
    row->SetSubItems(2, m_lists[1]->SelectedItem()->Text());
    row->setTextAlignment(1, Qt::AlignCenter);
    m_lists[2]->SetSelectedItem(row);
    UpdateLinkButtons(false);
    UtilityGlobal::SetFocusTo(m_lists[2]);
}

void frmLinkReports::RemoveClick()
{
    ListItem* row = m_lists[2]->SelectedItem();
    if (!row)
        return;
    // The collection counts from 1 while indexOfTopLevelItem counts from 0, hence the + 1.
    m_lists[2]->ListItems().Remove(m_lists[2]->indexOfTopLevelItem(row) + 1);
    m_lists[2]->SetSelectedItem(nullptr);
    UpdateLinkButtons(false);
    UtilityGlobal::SetFocusTo(m_lists[2]);
}

// Insert in a field list adds a link and Delete in the link list removes one. Both act only with
// no modifier and only when the matching button is enabled, and setting keyCode to 0 marks the key
// as handled.
void frmLinkReports::listKeyDown(int index, int& keyCode, int shift)
{
    constexpr int vkInsert = 45;
    constexpr int vkDelete = 46;
    if (shift != 0)
        return;
    if (keyCode == vkInsert && index < 2 && m_cmdAdd->isEnabled()) {
        AddClick();
        keyCode = 0;
    } else if (keyCode == vkDelete && index == 2 && m_cmdRemove->isEnabled()) {
        RemoveClick();
        keyCode = 0;
    }
}

void frmLinkReports::closeEvent(QCloseEvent* event)
{
    // The close box: hidden, as cancelled.
    m_linkResult = 2;
    QDialog::closeEvent(event);
}

// OK, Cancel and the close box all end in done, because QDialog's close handling rejects. So the
// window placement is saved however the dialog ends.
void frmLinkReports::done(int result)
{
    const vb::ResumeNext goOn(QStringLiteral("frmLinkReports.Form_QueryUnload"));
    goOn([&] {
        UtilityGlobal::SaveWindowPlacement(this, QLatin1String(PlacementName), UtilityGlobal::HKEY_CURRENT_USER,
                                           foundation::ProductRegistryKey(true));
    });
    QDialog::done(result);
}

void frmLinkReports::paintEvent(QPaintEvent* event)
{
    UtilityGlobal::AutoSizeColumn(m_lists[0], 1, true);
    UtilityGlobal::AutoSizeColumn(m_lists[1], 1, true);
    UtilityGlobal::AutoSizeColumn(m_lists[2], 3, true);
    QDialog::paintEvent(event);
}

// Returns without a dialog when there is no active report window, no SourceObject, no such file,
// or the sub-report does not open. Otherwise it opens the sub-report, fills both lists and the
// links, and always closes the sub-report at the end.
void EditSubreportLinks(SubreportLinksHost& host)
{
    const vb::ResumeNext goOn(QStringLiteral("frmMainFrame.EditSubreportLinks"));
    ReportWindowInterface* editor = host.ActiveReportWindow();
    ReportDocument* document = editor ? &editor->Document() : nullptr;
    engine::Report* mainReport = document ? document->Report() : nullptr;
    if (!mainReport)
        return;
    // A relative file name stands beside the main report.
    QString fileName;
    goOn([&] { fileName = vb::DisplayText(document->ControlProps(QStringLiteral("SourceObject"), false, QString())); });
    if (fileName.isEmpty())
        return;
    fileName = mainReport->ResolvePath(fileName);
    if (!QFileInfo(fileName).isFile())
        return;
    engine::ReportEngine* engine = engine::ReportEngine::instance();
    engine::Report* subReport = engine->OpenReport(fileName);
    if (!subReport)
        return;
    {
        // The dialog lives in its own block, so it is destroyed before the sub-report is closed.
        frmLinkReports dialog(host.OwnerWindow());
        goOn([&] {
            // PassToSubProps is a ";" list of main-report property names. Each named value is
            // copied to the sub-report in its own step.
            const QString names = vb::DisplayText(mainReport->GetProperty(QStringLiteral("PassToSubProps")));
            if (names.isEmpty())
                return;
            for (const QString& name : names.split(QLatin1Char(';')))
                goOn([&] { subReport->SetProperty(name, mainReport->GetProperty(name)); });
        });
        goOn([&] {
            // The sub-report connects and opens its data only after the passed properties are set,
            // and before its fields are listed.
            bool connected = false;
            subReport->Connect(false, connected);
            subReport->Data();
        });
        goOn([&] { host.FillFieldList(dialog.lvwFieldList(0), mainReport); });
        goOn([&] { host.FillFieldList(dialog.lvwFieldList(1), subReport); });
        goOn([&] {
            dialog.SetLinks(vb::DisplayText(document->ControlProps(QStringLiteral("LinkMasterFields"), false, QString())),
                            vb::DisplayText(document->ControlProps(QStringLiteral("LinkChildFields"), false, QString())));
        });
        goOn([&] { dialog.SizeLinkColumns(); });
        // With selectPartners true, both field lists select the fields of the link that SetLinks
        // selected.
        dialog.UpdateLinkButtons(true);
        dialog.exec();
        if (dialog.LinkResult() == 1) {
            goOn([&] {
                // Starting a new undo group before both writes lets one undo revert the master and
                // child lists together.
                document->InitNewUndoGroup();
                document->SetControlProps(QStringLiteral("LinkMasterFields"), false, QString(), dialog.LinkMasterFields());
                document->SetControlProps(QStringLiteral("LinkChildFields"), false, QString(), dialog.LinkChildFields());
            });
        }
    }
    // The sub-report is closed whether or not the dialog was accepted.
    engine->CloseReport(subReport);
}
