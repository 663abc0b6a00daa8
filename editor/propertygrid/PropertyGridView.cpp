// The property grid's set-up, layout, categories, cell entry, current row,
// colour strip and category pictures.

#include "editor/propertygrid/PropertyGridView.h"

#include "common/controls/ColorCombo.h"
#include "common/controls/ColorInput.h"
#include "common/controls/FlexGrid.h"
#include "common/controls/KeyCodes.h"
#include "common/controls/zcCombo.h"
#include "common/controls/zcXPButton.h"
#include "common/utility/UtilityInput.h"
#include "common/utility/UtilityValues.h"
#include "common/utility/UtilityWindows.h"
#include "common/engine/ReportXml.h"
#include "common/vb/Colors.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"
#include "editor/session/EditorSession.h"
#include "editor/properties/TablProperties.h"
#include "editor/propertygrid/ColorControl.h"
#include "editor/propertygrid/PropertyGridHost.h"
#include "editor/shell/Application.h"
#include "editor/foundation/EditorLog.h"
#include "editor/foundation/EditorOptions.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QStyleHints>

PropertyGridView::PropertyGridView(FlexGrid& grid, ColorControl& strip, TablProperties& model, PropertyGridHost& host,
                                   ColorCombo& dropDown)
    : m_grid(grid), m_strip(strip), m_model(model), m_host(host), m_dropDown(dropDown)
{
    createEditors();
    connectEvents();
    m_grid.viewport()->installEventFilter(this);
    m_grid.installEventFilter(this);
}

PropertyGridView::~PropertyGridView() = default;

void PropertyGridView::ListenToModel()
{
    connect(&m_model, &TablProperties::PropertiesChanged, this, &PropertyGridView::showProperties);
    // Asked for, the grid takes the keyboard too.
    connect(&m_model, &TablProperties::CurrentPropertyChanged, this, [this](bool asked) {
        const vb::ResumeNext goOn(QStringLiteral("frmMainFrame.SelectCurrentProp"));
        goOn([&] { SelectCurrentProp(m_model); });
        if (asked)
            goOn([&] { UtilityGlobal::SetFocusTo(&m_grid); });
    });
}

void PropertyGridView::showProperties()
{
    // The set stands anew: the grid takes input again and shows it, its
    // colour squares and the row of the current property. Its handlers do
    // nothing meanwhile; what fails is logged and the next part is shown.
    const vb::ResumeNext goOn(QStringLiteral("frmMainFrame.ShowProperties"));
    goOn([&] {
        if (QWidget* frame = m_grid.parentWidget())
            frame->setEnabled(true);
    });
    SetPropertyGridBusy(true);
    goOn([&] { FillPropertyGrid(m_model); });
    SetPropertyGridBusy(false);
    goOn([&] { ShowColorStrip(); });
    goOn([&] { SelectCurrentProp(m_model); });
}

void PropertyGridView::createEditors()
{
    QWidget* frame = m_grid.parentWidget();
    m_txtProperty = new QLineEdit(frame);
    m_txtProperty->setObjectName(QStringLiteral("txtProperty"));
    m_txtProperty->setFrame(false);
    // A line box holds 32,767 characters unless told: a longer caption or
    // value source would be cut to that by the first key typed into it.
    m_txtProperty->setMaxLength(int(engine::MaxAttributeBytes));
    m_txtProperty->resize(1965 / vb::TwipsPerPixel, 225 / vb::TwipsPerPixel);
    m_cboProperty = new zcCombo(frame);
    m_cboProperty->setObjectName(QStringLiteral("cboProperty"));
    m_cboProperty->setFrame(false);
    // The text rows with a list ("Format", the record source) hold as much.
    if (QLineEdit* line = m_cboProperty->lineEdit())
        line->setMaxLength(int(engine::MaxAttributeBytes));
    m_cliProperty = new ColorInput(frame);
    m_cliProperty->setObjectName(QStringLiteral("cliProperty"));
    m_cmdDialog = new zcXPButton(frame);
    m_cmdDialog->setObjectName(QStringLiteral("cmdDialog"));
    m_cmdDialog->SetButtonStyle(zcXPButton::Ellipsis);
    m_cmdArrow = new zcXPButton(frame);
    m_cmdArrow->setObjectName(QStringLiteral("cmdArrow"));
    m_cmdArrow->SetButtonStyle(zcXPButton::DropArrow);
    for (zcXPButton* button : {m_cmdDialog, m_cmdArrow})
        button->resize(225 / vb::TwipsPerPixel, 225 / vb::TwipsPerPixel);
    followGridFont();
    for (QWidget* editor : std::initializer_list<QWidget*>{m_txtProperty, m_cboProperty, m_cliProperty, m_cmdDialog, m_cmdArrow})
        editor->hide();
}

void PropertyGridView::followGridFont()
{
    const QFont& font = m_grid.font();
    m_txtProperty->setFont(font);
    m_cboProperty->setFont(font);
    m_cliProperty->SetFont(font);
}

void PropertyGridView::connectEvents()
{
    connect(&m_grid, &FlexGrid::EnterCell, this, &PropertyGridView::EnterCell);
    connect(&m_grid, &FlexGrid::MouseDown, this, &PropertyGridView::MouseDown);
    connect(&m_grid, &FlexGrid::MouseMove, this, &PropertyGridView::MouseMove);
    connect(&m_grid, &FlexGrid::MouseUp, this, &PropertyGridView::MouseUp);
    connect(&m_grid, &FlexGrid::DblClick, this, &PropertyGridView::DblClick);
    connect(&m_grid, &FlexGrid::KeyDown, this, &PropertyGridView::KeyDown);
    connect(&m_grid, &FlexGrid::KeyPress, this, &PropertyGridView::KeyPress);
    connect(&m_grid, &FlexGrid::Scroll, this, &PropertyGridView::Scroll);
    // Focus notifications arrive after the routine that moved the focus
    // has returned or processed pending events, as the editors' commits and
    // the Tab move rely on.
    const auto queued = Qt::QueuedConnection;
    connect(&m_grid, &FlexGrid::LostFocus, this, &PropertyGridView::LostFocus, queued);
    connect(m_txtProperty, &QLineEdit::textEdited, this, &PropertyGridView::textChanged);
    connect(m_cboProperty, &zcCombo::Change, this, [this] { m_propertyEditDirty = true; });
    connect(m_cliProperty, &ColorInput::Change, this, [this] { m_propertyEditDirty = true; });
    connect(m_cboProperty, &zcCombo::Click, this, &PropertyGridView::comboClick);
    connect(m_cboProperty, &zcCombo::KeyDown, this, &PropertyGridView::comboKeyDown);
    connect(m_cboProperty, &zcCombo::KeyPress, this, &PropertyGridView::editorKeyPress);
    connect(m_cliProperty, &ColorInput::KeyDown, this, &PropertyGridView::colorKeyDown);
    connect(m_cliProperty, &ColorInput::KeyPress, this, &PropertyGridView::editorKeyPress);
    connect(m_cliProperty, &ColorInput::DropDownClick, this, &PropertyGridView::DropDownClick);
    connect(m_cboProperty, &zcCombo::LostFocus, this, &PropertyGridView::comboLostFocus, queued);
    connect(m_cliProperty, &ColorInput::LostFocus, this, &PropertyGridView::colorLostFocus, queued);
    connect(m_cmdDialog, &zcXPButton::LostFocus, this, &PropertyGridView::dialogLostFocus, queued);
    connect(&m_dropDown, &ColorCombo::ColorSelected, this, &PropertyGridView::ColorSelected);
    connect(&m_dropDown, &ColorCombo::CloseUp, this, &PropertyGridView::CloseUp);
    connect(&m_model.Session(), &EditorSession::ActiveWindowChanged, this,
            [this] { closeColorListForOtherTarget(false); });
    // The text box's keys and focus come through its event filter.
    m_txtProperty->installEventFilter(this);
    // The second click of a double-click on a value lands on the editor
    // the first click opened; the filter hands it back to the grid.
    m_cboProperty->lineEdit()->installEventFilter(this);
    m_cliProperty->Edit()->installEventFilter(this);
    // Text typed at the "..." button of a row that only its dialog sets.
    m_cmdDialog->installEventFilter(this);
    // Each editor's showing and hiding is told, however it comes about.
    m_cboProperty->installEventFilter(this);
    m_cliProperty->installEventFilter(this);
}

bool PropertyGridView::valueDoubleClicked(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonDblClick || !m_editorOpenedByClick.isValid()
        || (watched != m_txtProperty && watched != m_cboProperty->lineEdit() && watched != m_cliProperty->Edit()))
        return false;
    const bool soon = m_editorOpenedByClick.elapsed() <= QGuiApplication::styleHints()->mouseDoubleClickInterval();
    m_editorOpenedByClick.invalidate();
    if (!soon)
        return false;
    // As on the names column: the grid's double-click with no editor open.
    HidePropertyEditors(true);
    DblClick();
    return true;
}

bool PropertyGridView::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide)
        && (watched == m_txtProperty || watched == m_cboProperty || watched == m_cmdDialog || watched == m_cliProperty))
        Q_EMIT EditorShownChanged();
    if (valueDoubleClicked(watched, event))
        return true;
    if (m_tabMovePending && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // A held Tab moves one row, on its release; its repeats are
            // swallowed. The release goes on to the key tracker.
            if (event->type() == QEvent::KeyPress)
                return true;
            if (!key->isAutoRepeat())
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        if (m_tabMovePending)
                            moveToNextRow();
                    },
                    Qt::QueuedConnection);
            return false;
        }
    }
    if (watched == &m_grid && event->type() == QEvent::ShortcutOverride
        && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
        // A paste with the keyboard in the grid belongs to the grid, which
        // takes no text without an editor: it never reaches the report.
        event->accept();
        return true;
    }
    if (watched == m_cmdDialog && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Space and Enter are the button's own keys: they open the dialog.
        if (!text.isEmpty() && text.at(0).isPrint() && text.at(0) != QLatin1Char(' ')) {
            tellValueByDialog();
            return true;
        }
    }
    if (watched == &m_grid && event->type() == QEvent::FontChange) {
        // The editors lie over the rows: they write in the rows' font (the
        // grid's font option), not a fixed one of their own.
        followGridFont();
    } else if (watched == m_grid.viewport() && event->type() == QEvent::Resize) {
        LayoutPropertyGrid();
    } else if (watched == m_txtProperty) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            int code = UtilityGlobal::virtualKeyFromQt(key->key());
            if (key->key() == Qt::Key_Backtab)
                code = UtilityGlobal::vkTab;
            const int shift = (key->modifiers() & Qt::ShiftModifier ? UtilityGlobal::ShiftMask : 0)
                | (key->modifiers() & Qt::ControlModifier ? UtilityGlobal::CtrlMask : 0)
                | (key->modifiers() & Qt::AltModifier ? UtilityGlobal::AltMask : 0);
            if (code != 0) {
                textBoxKeyDown(code, shift);
                if (code == 0)
                    return true;
            }
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                int ascii = 13;
                textBoxKeyPress(ascii);
                if (ascii == 0)
                    return true;
            }
            break;
        }
        case QEvent::FocusOut:
            if (Controls::ControlFocusChange(static_cast<QFocusEvent*>(event)))
                QMetaObject::invokeMethod(this, &PropertyGridView::textBoxLostFocus, Qt::QueuedConnection);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void PropertyGridView::InitPropertyGrid()
{
    m_grid.SetRedraw(false);
    m_grid.SetFixedRows(0);
    m_grid.SetFixedCols(0);
    m_grid.SetCols(PropertyGridColumns);
    m_grid.SetRows(0);
    m_grid.SetColAlignment(-1, flexAlignLeftTop);
    // The value column reaches under the vertical scroll bar; nothing
    // scrolls sideways.
    m_grid.SetScrollBars(flexScrollBarVertical);
    m_grid.SetFocusRect(flexFocusNone);
    m_grid.SetHighLight(flexHighlightNever);
    // Columns 0 to 2 fixed widths, 3 the rest, 4 to 13 carry data only.
    const int widths[] = {0, 300, 2100};
    for (int col = 0; col < PropertyGridColumns; ++col)
        m_grid.SetColWidth(col, col < 3 ? widths[col] : 0);
    m_grid.SetRowHeightMin((m_txtProperty->height() + 2) * vb::TwipsPerPixel);
    m_grid.SetRedraw(true);
    LayoutPropertyGrid();
}

void PropertyGridView::LayoutPropertyGrid()
{
    if (m_grid.Cols() < PropertyGridColumns)
        return; // not set up yet
    // The grid's whole width, scroll bar included: the value column lies
    // under the scroll bar, and the mouse handlers ignore that strip.
    const int gridWidth = m_grid.ClientWidth() + GridScrollBarWidth();
    const int room = std::max(vb::TwipsPerPixel, gridWidth - m_grid.ColPos(2) - m_grid.ColWidth(2));
    if (m_grid.ColWidth(3) != room)
        m_grid.SetColWidth(3, room);
    const int left = m_grid.ColPos(3) / vb::TwipsPerPixel;
    const int width = std::max(0, m_grid.ClientWidth() / vb::TwipsPerPixel - left);
    m_strip.setGeometry(left, 0, width, m_strip.height());
    m_strip.Repaint();
    m_strip.show();
    m_strip.raise();
}

bool PropertyGridView::isCategoryRow(int row) const
{
    return m_grid.TextMatrix(row, 7) == QLatin1String("GROUP");
}

TablProperty* PropertyGridView::rowProperty(int row) const
{
    return m_model.Item(m_grid.TextMatrix(row, 5).toLower());
}

void PropertyGridView::ToggleCategory(int row)
{
    toggleCategory(row, true);
}

void PropertyGridView::storeExpandedCategories()
{
    QStringList open;
    for (int r = 0; r < m_grid.Rows(); ++r)
        if (isCategoryRow(r) && m_grid.TextMatrix(r, 13) == QLatin1String("EXPAND"))
            open << m_grid.TextMatrix(r, 5);
    TablProperties::StoreExpandedCategories(m_model.CurrentType(), open);
}

void PropertyGridView::toggleCategory(int row, bool store)
{
    if (m_busy)
        return;
    m_busy = true;
    try {
        const int mouseRow = m_grid.MouseRow();
        if (mouseRow >= 0 && mouseRow < m_grid.Rows() && mouseRow != m_grid.Row())
            m_grid.SetRow(mouseRow);
        if (row >= 0 && row < m_grid.Rows() && isCategoryRow(row)) {
            m_grid.SetRow(row);
            m_grid.SetCol(1);
            const bool expand = m_grid.TextMatrix(row, 13) != QLatin1String("EXPAND");
            m_grid.SetCellPicture(CategoryPicture(expand));
            m_grid.SetTextMatrix(row, 13, expand ? QStringLiteral("EXPAND") : QString());
            const int height = expand ? m_grid.RowHeight(0) : 0;
            for (int member = row + 1; member < m_grid.Rows() && !isCategoryRow(member); ++member)
                m_grid.SetRowHeight(member, height);
            m_strip.Repaint();
            if (store)
                storeExpandedCategories();
        }
    } catch (const vb::Error& error) {
        foundation::LogProcError(QStringLiteral("frmMainFrame.ToggleCategory"), error);
    }
    m_busy = false;
}

void PropertyGridView::paintCaptionColumn(int current)
{
    const Application* app = ServingApplication(m_model.Session());
    const EditorOptions* options = app ? &app->Options() : nullptr;
    const qint32 back = options ? options->PropertyBackColor : qint32(vb::vbWindowBackground);
    const qint32 fore = options ? options->PropertyForeColor : qint32(vb::vbWindowText);
    const qint32 groupBack = options ? options->PropertyGroupBackColor : qint32(vb::vb3DLight);
    const qint32 groupFore = options ? options->PropertyGroupForeColor : qint32(vb::vbWindowText);
    // Each row is made current to take its colours; the moves are this
    // view's own and told to no one (its own EnterCell is busy meanwhile).
    const QSignalBlocker quiet(&m_grid);
    for (int row = 0; row < m_grid.Rows(); ++row) {
        m_grid.SetRow(row);
        const bool category = isCategoryRow(row);
        const bool readOnly = m_grid.TextMatrix(row, 4) == QLatin1String("RO");
        m_grid.SetCellBackColor(row == current ? m_grid.BackColorSel() : (category ? groupBack : back));
        m_grid.SetCellForeColor(readOnly ? qint32(vb::vbGrayText)
                                         : (row == current ? m_grid.ForeColorSel() : (category ? groupFore : fore)));
    }
}

void PropertyGridView::EnterCell()
{
    if (!m_grid.isVisible() || m_busy)
        return;
    m_busy = true;
    m_grid.SetRedraw(false);
    const int current = m_grid.Row();
    try {
        if (m_grid.Col() != 2)
            m_grid.SetCol(2);
        paintCaptionColumn(current);
        m_grid.SetRow(current);
        try {
            m_model.SetExpressionProperty(m_grid.TextMatrix(current, 5));
        } catch (const vb::Error& error) {
            // The selection lacks what the expression editor would show.
            foundation::LogProcError(QStringLiteral("frmMainFrame.flxProperties_EnterCell"), error);
        }
        // Category rows and properties without a topic carry no help id:
        // they show the general topic.
        const QString helpId = m_grid.TextMatrix(current, 12).trimmed();
        m_grid.SetHelpContextID(helpId.isEmpty() ? 0 : vb::CLng(UtilityGlobal::ConvertValue(3, helpId)));
    } catch (const vb::Error& error) {
        foundation::LogProcError(QStringLiteral("frmMainFrame.flxProperties_EnterCell"), error);
    }
    if (current >= 0 && current < m_grid.Rows() && m_grid.Row() != current)
        m_grid.SetRow(current);
    m_grid.SetRedraw(true);
    m_busy = false;
}

void PropertyGridView::SelectCurrentProp(TablProperties& set)
{
    const QString remembered = set.ExpressionProperty();
    int found = 0;
    // The grid is frozen and its handlers quiet while the row is looked up;
    // both come back on every path.
    SetPropertyGridBusy(true);
    m_grid.SetRedraw(false);
    try {
        m_grid.SetCol(0);
        if (m_grid.Rows() > 0)
            m_grid.SetRow(0);
        // The row as the set lays it out, within what the grid holds.
        const int row = set.GridRowOf(remembered);
        if (row >= 0 && row < m_grid.Rows())
            found = row;
        m_grid.SetCol(2);
    } catch (const vb::Error& error) {
        foundation::LogProcError(QStringLiteral("SelectCurrentProp"), error.number(), error.description());
    }
    m_grid.SetRedraw(true);
    set.StoreExpressionProperty(remembered);
    SetPropertyGridBusy(false);
    // Entering the row hands its property over and colours the captions.
    if (m_grid.Rows() > 0) {
        if (m_grid.Row() == found)
            EnterCell();
        else
            m_grid.SetRow(found);
    }
}

void PropertyGridView::ShowColorStrip()
{
    if (!m_strip.isVisible())
        m_strip.show();
    m_strip.raise();
    m_strip.Repaint();
}

QPixmap PropertyGridView::CategoryPicture(bool open) const
{
    // A box with a minus (open) or a plus (closed), drawn for the screen's
    // pixel ratio so that it stays sharp at both sizes.
    const qreal ratio = m_grid.devicePixelRatioF();
    QPixmap picture(QSize(11, 11) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const QPalette& palette = m_grid.palette();
    painter.fillRect(QRectF(0, 0, 10, 10), palette.color(QPalette::Base));
    painter.setPen(QPen(palette.color(QPalette::Mid), 0));
    painter.drawRect(QRectF(0, 0, 10, 10));
    painter.setPen(QPen(palette.color(QPalette::Text), 0));
    painter.drawLine(QPointF(3, 5), QPointF(7, 5));
    if (!open)
        painter.drawLine(QPointF(5, 3), QPointF(5, 7));
    return picture;
}
