/*
 * Builds one shown frame per test in which a PropertyGridView drives a FlexGrid, a ColorControl
 * strip parented to that grid and a separate ColorCombo, with FakeGridHost answering the main
 * window's calls. SetUp must run in its order: catalogue and value lists first, then the fake
 * windows, the widgets, the view, and only then showing the frame. Tests normally call
 * selectControl, which adds a control and refills the grid through refill, then find rows with
 * rowOf and move between them with goToRow. TearDown closes the colour list and drops the view
 * before the fake windows go.
 */
#pragma once
// A property grid in a shown frame over a fake report window: a small
// catalogue with one property of each editor kind, the grid view with its
// editors and colour list, and a main window that refills the grid as the
// real one does.

#include "editor/properties/tests/PropertyTestSupport.h"

#include "common/controls/ColorCombo.h"
#include "common/controls/ColorInput.h"
#include "common/controls/FlexGrid.h"
#include "common/controls/zcCombo.h"
#include "common/controls/zcXPButton.h"
#include "common/utility/UtilityRegistry.h"
#include "common/vb/Variant.h"
#include "editor/properties/TablProperties.h"
#include "editor/propertygrid/ColorControl.h"
#include "editor/propertygrid/PropertyGridHost.h"
#include "editor/propertygrid/PropertyGridView.h"
#include "editor/foundation/EditorOptions.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace gridtest {

// Entries starting with "#" in the proplists match the propgroup items below and split the rows
// into four groups. Fixed has access="ro" and no type. The "report" list holds only three of the
// entries.
inline const char* const Catalog = R"(
<item itemtype="proplist" name="all" props="#Data;Caption;Code;Kind;Format;Fixed;ValueSource;#Font;ForeColor;#FontExtra;BackColor;BackStyle;BorderColor;Picture;Rtf;#More;ConnType;Section;DecimalPlaces;RecordSource;Left;FontName;PaperBin;Description;Notes"/>
<item itemtype="proplist" name="ctltype_109" props="#Data;Caption;Code;Kind;Format;Fixed;ValueSource;#Font;ForeColor;#FontExtra;BackColor;BackStyle;BorderColor;Picture;Rtf;#More;ConnType;Section;DecimalPlaces;RecordSource;Left;FontName;PaperBin;Description;Notes"/>
<item itemtype="proplist" name="report" props="#Data;Caption;Fixed"/>
<item itemtype="propgroup" name="Data" desc="Data"/>
<item itemtype="propgroup" name="Font" desc="Font"/>
<item itemtype="propgroup" name="FontExtra" desc="Font extra"/>
<item itemtype="propgroup" name="More" desc="More"/>
<item itemtype="property" name="Caption" prop="caption" desc="Caption" type="text" helpid="17"/>
<item itemtype="property" name="Code" prop="code" desc="Password" type="code"/>
<item itemtype="property" name="Kind" prop="kind" desc="Kind" type="list" list="kind"/>
<item itemtype="property" name="Format" prop="format" desc="Format" type="combo" list="format"/>
<item itemtype="property" name="Fixed" prop="fixed" desc="Fixed" access="ro" helpid="23"/>
<item itemtype="property" name="ValueSource" prop="valuesource" desc="Source" type="text"/>
<item itemtype="property" name="ForeColor" prop="forecolor" desc="Fore colour" type="color"/>
<item itemtype="property" name="BackColor" prop="backcolor" desc="Back colour" type="color"/>
<item itemtype="property" name="BackStyle" prop="backstyle" desc="Back style" type="list" list="backstyle"/>
<item itemtype="property" name="BorderColor" prop="bordercolor" desc="Border colour" type="color"/>
<item itemtype="property" name="Picture" prop="picture" desc="Picture" type="image"/>
<item itemtype="property" name="Rtf" prop="rtf" desc="Rich text" type="treeview" format="RTFTEXT"/>
<item itemtype="property" name="ConnType" prop="conntype" desc="Connection type" type="conntype"/>
<item itemtype="property" name="Section" prop="section" desc="Band" type="sectionlist" list="sections"/>
<item itemtype="property" name="DecimalPlaces" prop="decimalplaces" desc="Decimals" type="combo" list="decimals"/>
<item itemtype="property" name="RecordSource" prop="recordsource" desc="Record source" type="combo"/>
<item itemtype="property" name="Left" prop="left" desc="Left" type="integer"/>
<item itemtype="property" name="FontName" prop="fontname" desc="Font name" type="fontname"/>
<item itemtype="property" name="PaperBin" prop="paperbin" desc="Paper bin" type="paperbin"/>
<item itemtype="property" name="Description" prop="description" desc="Description" type="text"/>
<item itemtype="property" name="Notes" prop="notes" desc="Notes" type="references"/>
)";

// Value lists are keyed by name, and each item pairs a shown text with a stored value. The format
// texts carry a second part after ";". selectControl's KIND 2, SECTION 1 and DECIMALPLACES -1
// match "Two", "Page header" and "Auto".
inline const char* const Lists = R"(<item name="kind" text="One" value="1"/>)"
                                 R"(<item name="kind" text="Two" value="2"/>)"
                                 R"(<item name="kind" text="Three" value="3"/>)"
                                 R"(<item name="format" text="General;1234.5" value="0"/>)"
                                 R"(<item name="format" text="Fixed;1234.50" value="0.00"/>)"
                                 R"(<item name="backstyle" text="Transparent" value="0"/>)"
                                 R"(<item name="backstyle" text="Opaque" value="1"/>)"
                                 R"(<item name="sections" text="Detail" value="12"/>)"
                                 R"(<item name="sections" text="Page header" value="1"/>)"
                                 R"(<item name="decimals" text="Auto" value="-1"/>)"
                                 R"(<item name="decimals" text="0" value="0"/>)"
                                 R"(<item name="decimals" text="1" value="1"/>)";

// The main window's side of the grid, recorded.
class FakeGridHost : public PropertyGridHost {
public:
    // owner stays null until SetUp points it at the frame.
    QWidget* OwnerWindow() override { return owner; }
    // "Orders" is among the names filled in, matching the RECORDSOURCE value selectControl sets.
    void FillRecordSourceList(zcCombo* combo) override { combo->AddItems({QStringLiteral("Orders"), QStringLiteral("Customers")}); }
    void FillPaperBins(zcCombo* combo) override { combo->AddItem(QStringLiteral("Automatic")); }
    void FillPrinterFontList(zcCombo* combo) override { combo->AddItems({QStringLiteral("Arial"), QStringLiteral("Tahoma")}); }
    void ShowTypedText(const QString& text, bool valueSource) override
    {
        // Each call is recorded with a "source:" or "caption:" prefix, chosen by valueSource, so
        // tests can tell which property the typed text was shown for.
        typed << (valueSource ? QStringLiteral("source:") : QStringLiteral("caption:")) + text;
    }
    // Records "stored" in the same list, so the order of showing and dropping typed text can be
    // checked.
    void DropTypedText() override { typed << QStringLiteral("stored"); }
    void ResetPanelPointer() override { ++pointerResets; }

    QWidget* owner = nullptr;
    int pointerResets = 0;
    QStringList typed;
};


class GridFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // One selected control of type 109 with a value for every property.
    proptest::FakeControl& selectControl();
    // Rebuilds the set from the selection and fills the grid.
    void refill();
    // Scans column 5, which holds the property name, from row 0 onward; returns -1 when no row
    // matches.
    int rowOf(const QString& name) const;
    // Makes the row current without raising the grid's handlers.
    void goToRow(int row);
    // The name must be in the set, because the pointer returned by Item is dereferenced directly.
    TablProperty& record(const QString& name) { return *set.Item(name); }

    // The frame owns grid, dropDown and, through grid, strip via Qt parenting, so those raw
    // pointers are never deleted on their own.
    QWidget frame;
    FlexGrid* grid = nullptr;
    ColorControl* strip = nullptr;
    ColorCombo* dropDown = nullptr;
    FakeGridHost host;
    proptest::FakeReportWindow editor;
    // Held in unique_ptr so they are created in SetUp, after the catalogue loads, and ended in
    // TearDown in a chosen order.
    std::unique_ptr<proptest::FakeMainWindow> main;
    std::unique_ptr<proptest::ScopedWindows> windows;
    TablProperties set;
    std::unique_ptr<PropertyGridView> view;
};

inline void GridFixture::SetUp()
{
    proptest::LoadCatalog(QString::fromUtf8(Catalog));
    proptest::LoadValueLists(QString::fromUtf8(Lists));
    // Deletes the Groups key under the product's HKEY_CURRENT_USER registry key, so each test
    // starts without group settings stored by an earlier run.
    UtilityGlobal::DeleteRegistryKey(UtilityGlobal::HKEY_CURRENT_USER, foundation::ProductRegistryKey(true) + QStringLiteral("\\Groups"));
    main = std::make_unique<proptest::FakeMainWindow>();
    // Created after main, because it takes main's address.
    windows = std::make_unique<proptest::ScopedWindows>(&editor, main.get());
    auto* layout = new QVBoxLayout(&frame);
    layout->setContentsMargins(0, 0, 0, 0);
    grid = new FlexGrid(&frame);
    grid->setObjectName(QStringLiteral("flxProperties"));
    layout->addWidget(grid);
    // The strip is a child of the grid rather than of the frame or the layout.
    strip = new ColorControl(grid);
    dropDown = new ColorCombo(&frame);
    host.owner = &frame;
    frame.resize(420, 300);
    // The view keeps references to grid, strip, set, host and dropDown, all of which outlive it,
    // since the view is reset first in TearDown.
    view = std::make_unique<PropertyGridView>(*grid, *strip, set, host, *dropDown);
    view->InitPropertyGrid();
    // The grid follows the model, as the main window's does.
    view->ListenToModel();
    // The frame is shown and made the active window, and pending events are processed before any
    // test code runs.
    frame.show();
    QApplication::setActiveWindow(&frame);
    QApplication::processEvents();
}

inline void GridFixture::TearDown()
{
    // The colour list is closed and its events processed while the view still exists.
    dropDown->CloseList();
    QApplication::processEvents();
    // The view goes before the scoped windows, while the fake windows it was built over are still
    // registered.
    view.reset();
    windows.reset();
}

// Adds one value for each of the 21 catalogue properties, and each value fits its list or host
// fill. For example, PAPERBIN "Automatic" is the only bin FillPaperBins offers, and FONTNAME
// "Arial" is one of the printer fonts.
inline proptest::FakeControl& GridFixture::selectControl()
{
    proptest::FakeControl& control = editor.AddControl(109, QStringLiteral("Text1"), true);
    const std::pair<const char*, QVariant> values[] = {
        {"CAPTION", QStringLiteral("Hello")}, {"CODE", QStringLiteral("secret")}, {"KIND", 2},
        {"FORMAT", QStringLiteral("General")}, {"FIXED", QStringLiteral("f")}, {"VALUESOURCE", QStringLiteral("[Name]")},
        {"FORECOLOR", 0}, {"BACKCOLOR", 255}, {"BACKSTYLE", 0}, {"BORDERCOLOR", 0}, {"PICTURE", QStringLiteral("a.png")},
        {"RTF", QStringLiteral("{\\rtf1 x}")}, {"CONNTYPE", QStringLiteral("SQLITE")}, {"SECTION", 1},
        {"DECIMALPLACES", -1}, {"RECORDSOURCE", QStringLiteral("Orders")}, {"LEFT", 10},
        {"FONTNAME", QStringLiteral("Arial")}, {"PAPERBIN", QStringLiteral("Automatic")}, {"DESCRIPTION", QStringLiteral("d")},
        {"NOTES", QStringLiteral("n")},
    };
    for (const auto& [name, value] : values)
        control.Set(QString::fromLatin1(name), value);
    refill();
    return control;
}

// Same order as in ExpressionEditorLinkTest: CheckProperties, then ReadProperties, then filling
// the grid. Events are processed at the end so queued updates land before the test continues.
inline void GridFixture::refill()
{
    set.CheckProperties();
    set.ReadProperties();
    view->FillPropertyGrid(set);
    QApplication::processEvents();
}

inline int GridFixture::rowOf(const QString& name) const
{
    for (int row = 0; row < grid->Rows(); ++row)
        if (grid->TextMatrix(row, 5) == name)
            return row;
    return -1;
}

// The busy flag is set around moving both the row and column 2 and cleared right after, so later
// moves raise the handlers again.
inline void GridFixture::goToRow(int row)
{
    view->SetPropertyGridBusy(true);
    grid->SetRow(row);
    grid->SetCol(2);
    view->SetPropertyGridBusy(false);
}

} // namespace gridtest
