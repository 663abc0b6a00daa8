// Opening an in-place editor over the value cell of the current row: the
// editor of the property's type, filled, with the current value chosen, and
// placed over the cell.

#include "editor/propertygrid/PropertyGridView.h"

#include "common/controls/ColorInput.h"
#include "common/controls/FlexGrid.h"
#include "common/controls/zcCombo.h"
#include "common/controls/zcXPButton.h"
#include "common/utility/UtilityRegistry.h"
#include "common/utility/UtilityValues.h"
#include "common/utility/UtilityWindows.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/session/EditorSession.h"
#include "editor/properties/TablProperties.h"
#include "editor/propertygrid/PropertyGridHost.h"
#include "editor/foundation/EditorLog.h"
#include "editor/foundation/EditorOptions.h"
#include "editor/foundation/ProgramInfo.h"
#include "editor/shell/WindowServices.h"

#include <QCoreApplication>
#include <QLineEdit>

namespace {

// Whole text selected, or the caret at the end.
void placeCaret(QLineEdit* edit, bool selectAll)
{
    // QLineEdit::end(false) moves the caret to the end without selecting, so typing adds to the
    // value rather than replacing it.
    if (selectAll)
        edit->selectAll();
    else
        edit->end(false);
}

} // namespace

// Each property kind maps to the one editor that opens over its value cell. None, and any kind
// without a case, falls out of the switch to EditorKind::None, so such rows open nothing. DblClick
// also asks this to pick the rows that go straight to their dialog.
PropertyGridView::EditorKind PropertyGridView::editorOf(PropertyKind kind)
{
    switch (kind) {
    case PropertyKind::Text:
    case PropertyKind::Real:
    case PropertyKind::Integer:
    case PropertyKind::Code:
        return EditorKind::TextBox;
    case PropertyKind::Combo:
    case PropertyKind::FontSize:
    case PropertyKind::List:
    case PropertyKind::Boolean:
    case PropertyKind::FontName:
    case PropertyKind::PaperBin:
    case PropertyKind::SectionList:
    case PropertyKind::ConnectionType:
        return EditorKind::Combo;
    case PropertyKind::Font:
    case PropertyKind::Picture:
    case PropertyKind::Object:
    case PropertyKind::File:
    case PropertyKind::Connection:
    case PropertyKind::Link:
        return EditorKind::DialogButton;
    case PropertyKind::Colour:
        return EditorKind::Color;
    case PropertyKind::TreeView:
    case PropertyKind::References:
        return EditorKind::TextAndButton;
    case PropertyKind::None:
        break;
    }
    return EditorKind::None;
}

// Returns twips, the unit of ColWidth, or 0 while the vertical bar is hidden. Callers take it off
// because column 3 reaches under the scroll bar.
int PropertyGridView::GridScrollBarWidth() const
{
    return m_grid.VerticalScrollBarShown() ? m_grid.ScrollBarWidth() : 0;
}

// selectAll decides whether a text editor opens with the whole value selected or with the caret at
// the end. setFocus decides whether the grid, then the editor, take the keyboard. A current row
// out of range only clears the dirty flag.
void PropertyGridView::ShowPropertyEditor(bool selectAll, bool setFocus)
{
    try {
        const int r = m_grid.Row();
        if (r < 0 || r >= m_grid.Rows()) {
            m_propertyEditDirty = false;
            return;
        }
        // The row is scrolled into view first, so the cell positions read by placeEditors lie over
        // a visible row.
        if (!m_grid.RowIsVisible(r))
            m_grid.SetTopRow(r);
        try {
            // Column 5 holds the property's name. A failure to hand it over is logged, and the
            // editor still opens.
            m_model.SetExpressionProperty(m_grid.TextMatrix(r, 5));
        } catch (const vb::Error& error) {
            foundation::LogProcError(QStringLiteral("frmMainFrame.ShowPropertyEditor"), error);
        }
        if (m_grid.Col() != 2)
            m_grid.SetCol(2);
        if (!isCategoryRow(r)) {
            if (setFocus)
                UtilityGlobal::SetFocusTo(&m_grid);
            // The editor that lost the focus finishes its commit first.
            QCoreApplication::processEvents();
            // A text refused there waits to be put right only while its row
            // is the one edited: opening this row gives it up, as any other
            // command does, and no row keeps showing a text the report does
            // not hold.
            giveUpRefusedText();
            // The model finds properties by lower-case name; column 5 keeps the name as the record
            // carries it.
            const QString editProp = m_grid.TextMatrix(r, 5).toLower();
            m_model.SetEditProp(editProp);
            TablProperty* p = m_model.Item(editProp);
            if (p && !p->ReadOnly) {
                // OldValue holds the value as shown at the moment the editor opens, before
                // anything is typed.
                p->OldValue = p->FormattedValue();
                placeEditors(r, *p, selectAll, setFocus);
            }
        }
        // Filling raised change events; every editor opens clean.
        m_propertyEditDirty = false;
        m_refusedEditor = nullptr;
    } catch (const vb::Error& error) {
        foundation::LogProcError(QStringLiteral("frmMainFrame.ShowPropertyEditor"), error);
    }
}

void PropertyGridView::placeEditors(int row, TablProperty& p, bool selectAll, bool setFocus)
{
    // The value cell in the frame's pixels.
    const QPoint origin = m_grid.viewport()->mapTo(m_grid.parentWidget(), QPoint(0, 0));
    // Column 3 starts where column 2 ends, so this is the value cell's left edge. Example: with
    // widths 0, 300 and 2100 as InitPropertyGrid sets them and 15 twips per pixel, L = origin.x()
    // + (300 + 2100) / 15 = origin.x() + 160.
    const int L = origin.x() + (m_grid.ColPos(2) + m_grid.ColWidth(2)) / vb::TwipsPerPixel;
    const int T = origin.y() + m_grid.RowPos(row) / vb::TwipsPerPixel;
    // The scroll bar's width comes off so an editor never lies under the bar.
    const int W = (m_grid.ColWidth(3) - GridScrollBarWidth()) / vb::TwipsPerPixel;
    const int H = m_grid.RowHeight(row) / vb::TwipsPerPixel;
    const int buttonWidth = m_cmdDialog->width();
    // Buttons pass focus false, so they never take the keyboard here. The text, combo and colour
    // editors take it, but only when setFocus is set.
    const auto show = [&](QWidget* editor, bool focus) {
        editor->setProperty("HelpContextID", p.HelpID);
        editor->raise();
        editor->show();
        if (focus && setFocus)
            editor->setFocus(Qt::OtherFocusReason);
    };

    switch (editorOf(p.Kind())) {
    case EditorKind::TextBox:
        // A Code value is masked in its editor, as the grid shows it only as asterisks.
        m_txtProperty->setEchoMode(p.Kind() == PropertyKind::Code ? QLineEdit::Password : QLineEdit::Normal);
        m_txtProperty->setText(p.FormattedValue());
        // m_openedText keeps the text exactly as the box opened with it.
        m_openedText = m_txtProperty->text();
        m_txtProperty->setGeometry(L + 3, T + 1, W - 3, H - 3);
        show(m_txtProperty, true);
        placeCaret(m_txtProperty, selectAll);
        break;
    case EditorKind::Combo:
        // Filling comes first. Selection looks entries up in the filled list, and the
        // ConnectionType index is found while filling.
        fillCombo(p);
        selectComboValue(p);
        m_cboProperty->setGeometry(L + 1, T, W - 1, H - 1);
        show(m_cboProperty, true);
        break;
    case EditorKind::DialogButton:
        // The "..." button sits at the right end of the value cell, one pixel short of the row's
        // height.
        m_cmdDialog->setGeometry(L + W - buttonWidth, T, buttonWidth, H - 1);
        show(m_cmdDialog, false);
        break;
    case EditorKind::Color:
        // Null or blank: no colour.
        m_cliProperty->SetColor(UtilityGlobal::IsBlank(p.Value()) ? -1 : vb::CLng(UtilityGlobal::ConvertValue(3, p.Value())));
        // From a pixel above the row to its bottom: the input's own height
        // would spill into the next row.
        m_cliProperty->setGeometry(L + 1, T - 1, W - 1, H + 1);
        show(m_cliProperty, true);
        placeCaret(m_cliProperty->Edit(), selectAll);
        break;
    case EditorKind::TextAndButton: {
        m_txtProperty->setEchoMode(QLineEdit::Normal);
        m_txtProperty->setText(p.FormattedValue());
        m_openedText = m_txtProperty->text();
        // The box is narrowed by the button's width, so the button fits at the cell's right end.
        m_txtProperty->setGeometry(L + 3, T + 1, W - buttonWidth - 3, H - 3);
        const ValueFormat format = p.FormatKind();
        // Rich-text and JavaScript values are filled but not shown in the box; for them only the
        // button appears.
        if (format != ValueFormat::RichText && format != ValueFormat::JavaScript)
            show(m_txtProperty, m_txtProperty->isEnabled());
        placeCaret(m_txtProperty, selectAll);
        QCoreApplication::processEvents();
        m_cmdDialog->move(L + W - buttonWidth, T);
        show(m_cmdDialog, false);
        break;
    }
    case EditorKind::None:
        break;
    }
}

// The list is chosen by property name first (RECORDSOURCE), then by kind, then from the property's
// ListName. m_connTypeIndex stays -1 unless a ConnectionType subkey matches the current value.
void PropertyGridView::fillCombo(TablProperty& p)
{
    zcCombo* combo = m_cboProperty;
    combo->Clear();
    combo->SetColumnCount(1);
    m_connTypeIndex = -1;
    const PropertyKind kind = p.Kind();
    if (p.Name == QLatin1String("RECORDSOURCE")) {
        m_host.FillRecordSourceList(combo);
    } else if (kind == PropertyKind::FontName) {
        m_host.FillPrinterFontList(combo);
    } else if (kind == PropertyKind::PaperBin) {
        m_host.FillPaperBins(combo);
    } else if (kind == PropertyKind::ConnectionType) {
        // Each subkey under the product's Interfaces key gives one entry. The text for subkey i is
        // read passing Conn followed by i + 1, so Conn1 for the first. The subkey whose name
        // equals the property's value marks the index to select.
        const QString key = foundation::ProductRegistryKey(false) + QStringLiteral("\\Interfaces");
        const QStringList subkeys = UtilityGlobal::GetRegistrySubkeys(UtilityGlobal::HKEY_LOCAL_MACHINE, key);
        const QString current = vb::CStr(p.Value());
        for (int i = 0; i < subkeys.size(); ++i) {
            combo->AddItem(UtilityGlobal::ReadRegistryString(UtilityGlobal::HKEY_LOCAL_MACHINE, key + QLatin1Char('\\') + subkeys.at(i),
                                                             QString(), QStringLiteral("Conn%1").arg(i + 1)));
            if (subkeys.at(i) == current)
                m_connTypeIndex = combo->NewIndex();
        }
    } else {
        // GROUPBY lets the model choose which list the property names before that list fills the
        // combo.
        if (p.Name == QLatin1String("GROUPBY"))
            m_model.ChooseGroupByList(p);
        WindowServices::FillListControl(combo, p.ListName);
    }
    // Only FORMAT gets two columns of set widths; every other list gets the default widths.
    combo->SetColumnWidths(p.Name == QLatin1String("FORMAT") ? QStringLiteral("1800;2400") : QString());
}

// The combo must be filled by fillCombo before this runs.
void PropertyGridView::selectComboValue(TablProperty& p)
{
    zcCombo* combo = m_cboProperty;
    const PropertyKind kind = p.Kind();
    // Section lists match the numeric value against each entry's item data. When no entry matches,
    // the selection stays as filling left it.
    if (kind == PropertyKind::SectionList) {
        const qint32 value = vb::CLng(p.Value());
        for (int i = 0; i < combo->ListCount(); ++i)
            if (combo->ItemData(i) == value) {
                combo->SetListIndex(i);
                break;
            }
    } else if (p.Name == QLatin1String("DECIMALPLACES")) {
        // Entry 0 stands for -1.
        combo->SetListIndex(vb::CLng(p.Value()) + 1);
    } else if (kind == PropertyKind::ConnectionType) {
        // This is the index found while filling, or -1 when no subkey matched the value.
        combo->SetListIndex(m_connTypeIndex);
    } else {
        // Every other list shows the formatted value as the combo's text.
        combo->SetText(p.FormattedValue());
    }
}
