// The property grid on 300 rows: recolouring every caption when a cell is
// entered, opening every category at once, and opening a combo of 200
// entries.

#include "common/controls/ColorCombo.h"
#include "common/controls/FlexGrid.h"
#include "common/controls/zcCombo.h"
#include "common/testsupport/BenchMain.h"
#include "common/utility/UtilityInput.h"
#include "editor/catalog/PropertyCatalog.h"
#include "editor/properties/TablProperties.h"
#include "editor/properties/tests/PropertyTestSupport.h"
#include "editor/propertygrid/ColorControl.h"
#include "editor/propertygrid/PropertyGridHost.h"
#include "editor/propertygrid/PropertyGridView.h"
#include "editor/foundation/UiTexts.h"

#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

namespace {

// Each category becomes one group row followed by its PerCategory property rows, and every
// property is a combo on the value list "big".
constexpr int Categories = 30;
constexpr int PerCategory = 9; // 30 category rows + 270 property rows
constexpr int ListEntries = 200;

// A host with nothing behind it: there is no owner window, and the record-source, paper-bin and
// printer-font combos stay empty.
class BenchHost : public PropertyGridHost {
public:
    QWidget* OwnerWindow() override { return nullptr; }
    void FillRecordSourceList(zcCombo*) override {}
    void FillPaperBins(zcCombo*) override {}
    void FillPrinterFontList(zcCombo*) override {}
    void ShowTypedText(const QString&, bool) override {}
    void DropTypedText() override {}
    void ResetPanelPointer() override {}
};

struct Bench {
    Bench()
    {
        qputenv("TABULON_REGISTRY_DIR", dir.filePath(QStringLiteral("registry")).toUtf8());
        QString catalog;
        QString props;
        // catalog declares each group and its properties. props lists every group as "#G<n>;"
        // followed by its properties, in the order the grid shows them.
        for (int c = 0; c < Categories; ++c) {
            catalog += QStringLiteral("<item itemtype=\"propgroup\" name=\"G%1\" desc=\"Group %1\"/>").arg(c);
            props += QStringLiteral("#G%1;").arg(c);
            for (int p = 0; p < PerCategory; ++p) {
                const QString name = QStringLiteral("P%1_%2").arg(c).arg(p);
                catalog += QStringLiteral("<item itemtype=\"property\" name=\"%1\" prop=\"%1\" desc=\"%1\" type=\"combo\" list=\"big\"/>").arg(name);
                props += name + QLatin1Char(';');
            }
        }
        // The same property order goes under "all" and under "ctltype_109", the second matching
        // the type number 109 of the control added below.
        for (const char* list : {"all", "ctltype_109"})
            catalog += QStringLiteral("<item itemtype=\"proplist\" name=\"%1\" props=\"%2\"/>").arg(QLatin1String(list), props);
        catalog::ThePropertyCatalog().LoadText(QStringLiteral("<properties>") + catalog + QStringLiteral("</properties>"));
        QString lists;
        for (int i = 0; i < ListEntries; ++i)
            lists += QStringLiteral("<item name=\"big\" text=\"Entry %1\" value=\"%1\"/>").arg(i);
        // The single value list "big" holds 200 entries, and every property's combo names it.
        foundation::TheValueLists().LoadText(QStringLiteral("<lists>") + lists + QStringLiteral("</lists>"));

        // Each property holds its index within its category, 0 to 8.
        proptest::FakeControl& control = editor.AddControl(109, QStringLiteral("Text1"), true);
        for (int c = 0; c < Categories; ++c)
            for (int p = 0; p < PerCategory; ++p)
                control.Set(QStringLiteral("P%1_%2").arg(c).arg(p), p);
        auto* layout = new QVBoxLayout(&frame);
        grid = new FlexGrid(&frame);
        layout->addWidget(grid);
        strip = new ColorControl(grid);
        view = std::make_unique<PropertyGridView>(*grid, *strip, set, host, dropDown);
        view->InitPropertyGrid();
        frame.resize(400, 600);
        frame.show();
        // The properties are checked and read from the report window before FillPropertyGrid
        // builds the rows from them.
        set.CheckProperties();
        set.ReadProperties();
        view->FillPropertyGrid(set);
    }

    QTemporaryDir dir;
    proptest::FakeReportWindow editor;
    proptest::FakeMainWindow main;
    proptest::ScopedWindows windows{&editor, &main};
    TablProperties set;
    QWidget frame;
    FlexGrid* grid = nullptr;
    ColorControl* strip = nullptr;
    ColorCombo dropDown;
    BenchHost host;
    std::unique_ptr<PropertyGridView> view;
};

// The rows the grid shows: a closed category's rows have no height.
int shownRows(const FlexGrid& grid)
{
    int shown = 0;
    for (int row = 0; row < grid.Rows(); ++row)
        shown += grid.RowHeight(row) > 0;
    return shown;
}

Bench& bench()
{
    // Built on first use and never deleted, so all three benchmarks share one grid and only the
    // first pays for building it.
    static Bench* b = new Bench; // lives to the end of the process
    return *b;
}

void BM_EnterCellRecolours300Rows(benchmark::State& state)
{
    Bench& b = bench();
    int row = 1;
    for (auto _ : state) {
        // Rows 1 and 2 alternate so every SetRow really changes the current row.
        row = row == 1 ? 2 : 1;
        b.grid->SetRow(row); // raises EnterCell, which colours every caption
    }
    state.counters["rows"] = double(b.grid->Rows());
    // Every caption is coloured: the current one in the selection colour,
    // each category row in one colour and each property row in another.
    b.view->SetPropertyGridBusy(true);
    b.grid->SetCol(2);
    const auto captionColour = [&b](int r) {
        b.grid->SetRow(r);
        return b.grid->CellBackColor();
    };
    // Row 0 is the first category row and row 3 a property row that is never current, so their
    // colours serve as references. row is the last row the loop made current.
    const qint32 category = captionColour(0);
    const qint32 property = captionColour(3);
    int current = 0, categories = 0, properties = 0;
    for (int r = 0; r < b.grid->Rows(); ++r) {
        const qint32 colour = captionColour(r);
        current += colour == b.grid->BackColorSel() && r == row;
        categories += colour == category && r != row;
        properties += colour == property && r != row;
    }
    b.grid->SetRow(row);
    b.view->SetPropertyGridBusy(false);
    // Passing needs exactly one row in the selection colour, 30 in the category colour and the
    // remaining 269 in the property colour: 1 + 30 + 269 = 300 rows.
    if (current != 1)
        state.SkipWithError("the current row was not coloured");
    else if (category == property || categories != Categories || categories + properties + 1 != b.grid->Rows())
        state.SkipWithError("not every caption was coloured");
}
BENCHMARK(BM_EnterCellRecolours300Rows)->Unit(benchmark::kMillisecond);

void BM_CtrlPlusExpandsEveryCategory(benchmark::State& state)
{
    Bench& b = bench();
    int collapsed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Timing pauses while Ctrl+Minus closes every category, so only Ctrl+Plus is measured. The
        // key codes sit in variables because KeyDown takes them by reference.
        int minus = 109;
        b.view->KeyDown(minus, UtilityGlobal::CtrlMask);
        collapsed = shownRows(*b.grid);
        state.ResumeTiming();
        int plus = 107;
        b.view->KeyDown(plus, UtilityGlobal::CtrlMask);
    }
    // Every property row came back.
    state.counters["rows"] = shownRows(*b.grid);
    // Opening must bring back exactly the 30 × 9 = 270 property rows that closing hid.
    if (shownRows(*b.grid) - collapsed != Categories * PerCategory)
        state.SkipWithError("Ctrl+Plus did not open every category");
}
BENCHMARK(BM_CtrlPlusExpandsEveryCategory)->Unit(benchmark::kMillisecond);

void BM_ShowPropertyEditorCombo200(benchmark::State& state)
{
    Bench& b = bench();
    b.view->SetPropertyGridBusy(true);
    // Row 1, the first property row, is made current with the grid marked busy. The timed loop
    // then only shows its editor.
    b.grid->SetRow(1);
    b.view->SetPropertyGridBusy(false);
    for (auto _ : state)
        b.view->ShowPropertyEditor(true, false);
    state.counters["entries"] = double(b.view->cboProperty()->ListCount());
    // The combo must hold every one of the 200 entries of "big".
    if (b.view->cboProperty()->ListCount() != ListEntries)
        state.SkipWithError("the combo does not hold every entry of the list");
}
BENCHMARK(BM_ShowPropertyEditorCombo200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return testsupport::RunWidgetBenchmarks(argc, argv);
}
