// What the grid's rows take and show, typed and read as a user does in the
// running main window: a colour row takes only colours, in every selection
// kind, and a colour stored before that never paints the grid black; the
// grid's font-name row and the toolbar's font-name box follow one rule; a
// control prints with, and shows, the report's font name when it has none
// of its own; and a position or size reads the same in the grid and in the
// read-out.

#include "DesignWindowFixture.h"

#include "common/controls/ColorInput.h"
#include "common/controls/FlexGrid.h"
#include "common/controls/zcCombo.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportSection.h"
#include "common/utility/UtilityRegistry.h"
#include "common/vb/Colors.h"
#include "common/vb/Variant.h"
#include "editor/foundation/EditorOptions.h"
#include "editor/interaction/EditingRules.h"
#include "editor/session/EditorSession.h"
#include "editor/propertygrid/PropertyGridView.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

#include <functional>

namespace {

class ValueRowsTest : public DesignWindowFixture {
protected:
    int indexOf(const QString& name) const { return DesignWindowFixture::indexOf(*m_editor, name); }
    engine::ReportControl* engineControl(const QString& name) const
    {
        return m_editor->Document().Report()->Controls()->Item(name);
    }
    void clickBesideReport()
    {
        QWidget* surface = m_editor->TablSectionCtrl(24)->parentWidget();
        const QRect last = m_editor->TablSectionCtrl(24)->geometry();
        clickInWindow(surface->mapTo(m_main.get(), QPoint(40, last.bottom() + 12)));
        settle();
    }
    // The program page shown alone, or the properties page.
    void showProgramPage(bool program)
    {
        bool add = false, force = true, replace = true;
        m_main->SetPanelPages(program ? PanelProgramPage : 2, add, force, replace);
        settle();
        QApplication::processEvents();
    }
    // The grid's rows that show a colour ("&H...&" after the swatch's gap).
    QStringList colourRows()
    {
        QStringList names;
        FlexGrid* grid = m_main->flxProperties();
        for (int row = 1; row < grid->Rows(); ++row) {
            const QString shown = grid->TextMatrix(row, 3).trimmed();
            if (grid->RowHeight(row) > 0 && shown.startsWith(QLatin1String("&H")) && shown.endsWith(QLatin1Char('&'))
                && grid->TextMatrix(row, 4) == QLatin1String("RW"))
                names << grid->TextMatrix(row, 5);
        }
        return names;
    }
    // Types a text into a colour row and ends it with Enter: the message
    // told ("" none); a refused text is then given up with Esc.
    QString typeColour(const QString& row, const QString& text)
    {
        EXPECT_TRUE(clickGridValue(row)) << row.toStdString();
        ColorInput* input = m_main->PropertyGrid()->cliProperty();
        EXPECT_TRUE(input->isVisible()) << row.toStdString();
        if (!input->isVisible())
            return QStringLiteral("no editor");
        QLineEdit* box = input->Edit();
        const QString message = typeOver(box, text, Qt::Key_Return);
        if (!message.isEmpty() && input->isVisible())
            QTest::keyClick(box, Qt::Key_Escape);
        QApplication::processEvents();
        return message;
    }
    // Types a text over a box's own and leaves it by a key: the message
    // told, "" none.
    QString typeOver(QLineEdit* box, const QString& text, Qt::Key leave)
    {
        const size_t before = m_dialogs.callsOf(QStringLiteral("MessageBox")).size();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, leave);
        QApplication::processEvents();
        const auto told = m_dialogs.callsOf(QStringLiteral("MessageBox"));
        return told.size() > before ? told.back().args.value(0).toString() : QString();
    }
    // A text typed into the grid's font-name row, ended with Enter: the
    // message told, "" none.
    QString typeFontNameIntoGrid(const QString& text)
    {
        EXPECT_TRUE(clickGridValue(QStringLiteral("FONTNAME")));
        zcCombo* combo = m_main->PropertyGrid()->cboProperty();
        EXPECT_TRUE(combo->isVisible());
        QLineEdit* box = combo->lineEdit();
        if (!box)
            return QStringLiteral("no editor");
        const QString message = typeOver(box, text, Qt::Key_Return);
        if (combo->isVisible())
            QTest::keyClick(box, Qt::Key_Escape);
        m_main->PropertyGrid()->HidePropertyEditors(false);
        QApplication::processEvents();
        return message;
    }
    // The same into the toolbar's font-name box, left with Tab.
    QString typeFontNameIntoToolbar(const QString& text)
    {
        QComboBox* combo = m_main->cboFontName();
        QTest::mouseClick(combo->lineEdit(), Qt::LeftButton);
        return typeOver(combo->lineEdit(), text, Qt::Key_Tab);
    }
    // A message with the typed text taken out, to compare the words.
    static QString withoutTyped(QString message, const QString& typed)
    {
        return typed.isEmpty() ? message : message.replace(typed, QStringLiteral("%s"));
    }
};

// Every colour row of the program page, a band and a control (the report
// has none)
// refuses -1 as it refuses "abc", with the same words, and keeps its value;
// a colour is written.
TEST_F(ValueRowsTest, AColourRowTakesOnlyColoursInEverySelectionKind)
{
    const QStringList refused = {QStringLiteral("-1"), QStringLiteral("&HFFFFFFFF&"), QStringLiteral("16777216"),
                                 QStringLiteral("&H800000FF&"), QStringLiteral("1e999")};
    const struct {
        const char* kind;
        std::function<void()> select;
        std::function<QString()> stored; // all values the selection keeps
    } kinds[] = {
        {"program",
         [&] { showProgramPage(true); },
         [&] {
             QStringList values;
             for (const OptionRow& row : EditorOptionTable())
                 values << GetEditorOption(m_app->Options(), row).toString();
             return values.join(QLatin1Char('|'));
         }},
        {"band",
         [&] {
             showProgramPage(false);
             // An opaque band: its back colour row is writable.
             m_editor->Document().InitNewUndoGroup();
             m_editor->Document().SetSectionProps(12, QStringLiteral("BackStyle"), 1);
             clickInWindow(inBand(*m_editor, 12, QPoint(590, 2)));
             settle();
         },
         [&] { return m_editor->Document().SectionProps(12, QStringLiteral("BackColor")).toString(); }},
        {"control",
         [&] {
             showProgramPage(false);
             clickControl(indexOf(QStringLiteral("Titel")));
         },
         [&] { return engineControl(QStringLiteral("Titel"))->GetProperty(QStringLiteral("XMLStream")).toString(); }},
    };
    int rowsSeen = 0;
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.kind);
        kind.select();
        const QStringList rows = colourRows();
        ASSERT_FALSE(rows.isEmpty());
        const QString before = kind.stored();
        const QString abcWords = withoutTyped(typeColour(rows.value(0), QStringLiteral("abc")), QStringLiteral("abc"));
        EXPECT_FALSE(abcWords.isEmpty());
        for (const QString& row : rows) {
            for (const QString& text : refused) {
                SCOPED_TRACE(row.toStdString() + " " + text.toStdString());
                EXPECT_EQ(withoutTyped(typeColour(row, text), text), abcWords);
                EXPECT_TRUE(m_main->flxProperties()->TextMatrix(gridRowOf(row), 3).contains(QLatin1String("&H")));
                ++rowsSeen;
            }
        }
        EXPECT_EQ(kind.stored(), before);
        // A colour is taken without a word.
        if (!rows.isEmpty()) {
            EXPECT_EQ(typeColour(rows.value(0), QStringLiteral("&H000000FF&")), QString());
            EXPECT_NE(kind.stored(), before);
            EXPECT_TRUE(m_main->flxProperties()->TextMatrix(gridRowOf(rows.value(0)), 3).trimmed() == QLatin1String("&H000000FF&"));
        }
    }
    EXPECT_GT(rowsSeen, 20 * refused.size());
}

// A back colour of -1 stored by an earlier version reads as the default:
// the grid is not painted black, and the read leaves the stored value.
TEST_F(ValueRowsTest, AStoredColourThatIsNoColourReadsAsTheDefault)
{
    const QString key = foundation::ProductRegistryKey(true);
    for (const char* name : {"PropertyBackColor", "PropertyGroupBackColor", "GridColor"})
        UtilityGlobal::WriteRegistryValue(UtilityGlobal::HKEY_CURRENT_USER, key, QLatin1String(name), qint32(-1));
    m_app->LoadOptions();
    const EditorOptions defaults = EditorOptions::Defaults();
    EXPECT_EQ(m_app->Options().PropertyBackColor, defaults.PropertyBackColor);
    EXPECT_EQ(m_app->Options().PropertyGroupBackColor, defaults.PropertyGroupBackColor);
    EXPECT_EQ(m_app->Options().GridColor, defaults.GridColor);
    EXPECT_EQ(UtilityGlobal::ReadRegistryLong(UtilityGlobal::HKEY_CURRENT_USER, key, QStringLiteral("PropertyBackColor"), 0), -1);

    showProgramPage(true);
    FlexGrid* grid = m_main->flxProperties();
    const QImage picture = grid->grab().toImage();
    int black = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            black += qGray(picture.pixel(x, y)) < 40 ? 1 : 0;
    EXPECT_LT(black, picture.width() * picture.height() / 4);
}

// The grid's font-name row and the toolbar's box take the same names: a
// font the boxes list, in any letter case, written as the list spells it;
// any other text is refused by both with the same words.
TEST_F(ValueRowsTest, TheGridAndTheToolbarTakeTheSameFontNames)
{
    const QString installed = QStringLiteral("DejaVu Sans");
    ASSERT_TRUE(m_main->cboFontName()->findText(installed) >= 0);
    const struct {
        const char* typed;
        const char* stored; // nullptr: refused
    } cases[] = {
        {"abc", nullptr}, {"0,6", nullptr}, {"   ", nullptr}, {"Arial Black Narrow Nonexistent", nullptr},
        {"DejaVu Sans", "DejaVu Sans"}, {"dejavu sans", "DejaVu Sans"}, {" DejaVu Serif ", "DejaVu Serif"},
    };
    const int label = indexOf(QStringLiteral("KopfArtikel"));
    ASSERT_GT(label, 0);
    engine::ReportControl* control = engineControl(QStringLiteral("KopfArtikel"));
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        SCOPED_TRACE(c.typed);
        QString words[2];
        QString result[2];
        for (int way = 0; way < 2; ++way) {
            SCOPED_TRACE(way == 0 ? "grid" : "toolbar");
            m_editor->Document().InitNewUndoGroup();
            m_editor->Document().SetControlProps(QStringLiteral("FontName"), true, QStringLiteral("KopfArtikel"),
                                                 QStringLiteral("DejaVu Sans Mono"));
            clickBesideReport();
            clickControl(label);
            words[way] = way == 0 ? typeFontNameIntoGrid(typed) : typeFontNameIntoToolbar(typed);
            result[way] = control->GetProperty(QStringLiteral("FontName")).toString();
            if (c.stored) {
                EXPECT_EQ(words[way], QString());
                EXPECT_EQ(result[way], QString::fromUtf8(c.stored));
            } else {
                EXPECT_FALSE(words[way].isEmpty());
                EXPECT_EQ(result[way], QStringLiteral("DejaVu Sans Mono"));
            }
        }
        EXPECT_EQ(words[0], words[1]);
        EXPECT_EQ(result[0], result[1]);
    }
}

// A control without a font name of its own prints with the report's; the
// grid and the toolbar's boxes show that name beside its own size, one
// control selected or several, as the design control draws it; the read
// writes nothing.
TEST_F(ValueRowsTest, AControlWithoutItsOwnFontShowsTheFontItPrintsWith)
{
    engine::Report* report = m_editor->Document().Report();
    const QString reportFont = report->GetProperty(QStringLiteral("FontName")).toString();
    ASSERT_FALSE(reportFont.isEmpty());
    QStringList plain; // labels and text boxes without a font name
    for (int i = 1; i <= m_editor->TablCtlUBound(); ++i) {
        const TablControl* c = m_editor->TablCtl(i);
        if (c && (c->ControlType() == 100 || c->ControlType() == 109)
            && engineControl(c->Tag())->GetProperty(QStringLiteral("FontName")).toString().isEmpty())
            plain << c->Tag();
    }
    ASSERT_GE(plain.size(), 2);
    const QString xml = report->GetProperty(QStringLiteral("XMLStream")).toString();
    for (const QString& name : plain) {
        SCOPED_TRACE(name.toStdString());
        clickControl(indexOf(name));
        const TablControl* drawn = m_editor->TablCtl(indexOf(name));
        EXPECT_EQ(drawn->FontName(), reportFont);
        EXPECT_EQ(gridValue(QStringLiteral("FONTNAME")), reportFont);
        EXPECT_EQ(m_main->cboFontName()->currentText(), reportFont);
        EXPECT_EQ(gridValue(QStringLiteral("FONTSIZE")).toDouble(), drawn->FontSize().toDouble());
    }
    // Two of them at once agree on the name they print with.
    clickControl(indexOf(plain.value(0)));
    clickControl(indexOf(plain.value(1)), Qt::ShiftModifier);
    ASSERT_EQ(m_editor->SelCount(), 2);
    EXPECT_EQ(gridValue(QStringLiteral("FONTNAME")), reportFont);
    EXPECT_EQ(report->GetProperty(QStringLiteral("XMLStream")).toString(), xml);
}

// A position or size reads the same in the grid and in the read-out, in
// both locales, over twips that do and do not fall on whole pixels.
TEST_F(ValueRowsTest, TheGridAndTheReadOutShowTheSameCentimetres)
{
    const QLocale before;
    const int subReport = indexOf(QStringLiteral("Kunden"));
    ASSERT_GT(subReport, 0);
    std::vector<int> values = {0, 1, 7, 8, 15, 567, 700, 5638, 5640, 1417, 1418};
    for (int twips = 3; twips < 3000; twips += 41)
        values.push_back(twips);
    const QString cm = QStringLiteral(" cm");
    int compared = 0;
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        for (const int twips : values) {
            SCOPED_TRACE(twips);
            // The top stays within the band, so the control stays in view.
            const struct {
                const char* name;
                qint32 twips;
            } places[] = {{"Left", twips}, {"Top", twips % 500}, {"Width", twips + 15}, {"Height", twips % 900 + 15}};
            m_editor->Document().InitNewUndoGroup();
            for (const auto& place : places)
                m_editor->Document().SetControlProps(QLatin1String(place.name), true, QStringLiteral("Kunden"),
                                                     QVariant::fromValue<qint32>(place.twips));
            clickBesideReport();
            clickControl(subReport);
            const QStringList position = m_main->labShowPos()->text().split(QStringLiteral(" x "));
            const QStringList size = m_main->labShowSize()->text().split(QStringLiteral(" x "));
            ASSERT_EQ(position.size(), 2);
            ASSERT_EQ(size.size(), 2);
            EXPECT_EQ(gridValue(QStringLiteral("LEFT")), position[0] + cm);
            EXPECT_EQ(gridValue(QStringLiteral("TOP")), position[1] + cm);
            EXPECT_EQ(gridValue(QStringLiteral("WIDTH")), size[0] + cm);
            EXPECT_EQ(gridValue(QStringLiteral("HEIGHT")), size[1] + cm);
            ++compared;
        }
    }
    QLocale::setDefault(before);
    EXPECT_EQ(compared, 2 * int(values.size()));
}

} // namespace

namespace {

// The read-out while a band's bottom edge is dragged shows the size the band
// takes when it is let go, as the grid then shows it: the report's stored
// width, and no less height than the band's controls need.
TEST_F(ValueRowsTest, TheReadOutOfABandBeingSizedShowsWhatTheGridShowsAfter)
{
    const int band = 0; // the report header, with its title
    engine::Report* report = m_editor->Document().Report();
    engine::ReportSection* section = report->Sections()->Item(band);
    ASSERT_TRUE(section);
    ASSERT_GT(section->MinHeight(), 3 * 15);
    const struct {
        const char* name;
        int pixels; // where the edge is let go, from the band's top
    } drags[] = {{"lower down", 0}, {"above its controls", 2}};
    for (const auto& drag : drags) {
        SCOPED_TRACE(drag.name);
        QWidget* area = m_editor->TablSectionCtrl(band)->SectionArea();
        // Within the zone above the band's lower edge, where the pointer
        // turns to the sizing arrow.
        const int bottom = area->height() - 4;
        const int to = drag.pixels > 0 ? drag.pixels : bottom + 20;
        QWindow* window = m_main->windowHandle();
        // The press after the last click is no double-click.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        const QPoint from = inBand(*m_editor, band, QPoint(200, bottom));
        QTest::mouseMove(window, from + QPoint(0, -1));
        QTest::mouseMove(window, from);
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        QTest::mouseMove(window, inBand(*m_editor, band, QPoint(200, (bottom + to) / 2)));
        QTest::mouseMove(window, inBand(*m_editor, band, QPoint(200, to)));
        QCoreApplication::processEvents();
        const QString during = m_main->labShowSize()->text();
        QTest::mouseRelease(window, Qt::LeftButton, {}, inBand(*m_editor, band, QPoint(200, to)));
        QCoreApplication::processEvents();
        settle();
        const double height = vb::CDbl(section->GetProperty(QStringLiteral("Height"), false));
        EXPECT_GE(height, section->MinHeight());
        EXPECT_EQ(during.toStdString(), interaction::ReadoutPair(report->ReportWidth(), height).toStdString());
        // The grid of the band agrees.
        clickInWindow(inBand(*m_editor, band, QPoint(200, 1)));
        settle();
        EXPECT_EQ(gridValue(QStringLiteral("HEIGHT")).toStdString(), (during.split(QStringLiteral(" x ")).value(1) + QStringLiteral(" cm")).toStdString());
    }
}

} // namespace
