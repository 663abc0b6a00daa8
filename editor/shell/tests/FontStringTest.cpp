/*
 * Tests the "FONT;family;points;bold;italic" string in both directions, the display text made from
 * it, the number normalising beside it, and the filling of a font list while a status text shows.
 * QFont values go to FontToString, and strings are applied onto an existing font with
 * ApplyFontString; the round-trip test chains the two. Every ApplyFontString case starts from the
 * same font, so fields the string leaves out or cannot supply show as unchanged. The font list
 * test changes the global status hooks and UI texts and puts both back at its end.
 */
#include "editor/shell/FontList.h"
#include "editor/shell/FontString.h"
#include "editor/shell/StatusText.h"
#include "editor/foundation/UiTexts.h"

#include "common/vb/Variant.h"

#include <QComboBox>
#include <QFont>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Gives every field a value that no successful case sets together (family "Start", 12 points,
// bold), so a case that skips a field is seen to keep it.
QFont startFont()
{
    QFont font(QStringLiteral("Start"));
    font.setPointSize(12);
    font.setBold(true);
    font.setItalic(false);
    return font;
}

TEST(FontStringTest, FontToString)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    EXPECT_EQ(shell::FontToString(font), QStringLiteral("FONT;Tahoma;8;0;0"));
    font.setFamily(QStringLiteral("Arial"));
    font.setPointSizeF(9.5);
    font.setBold(true);
    font.setItalic(true);
    EXPECT_EQ(shell::FontToString(font), QStringLiteral("FONT;Arial;9.5;1;1"));

    // A default-constructed QLocale is the current default, kept here so it can be set back and
    // later tests keep their locale.
    const QLocale previous;
    // German writes 9.5 as "9,5", so an unchanged result shows the size is written with a dot
    // whatever the locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); // written the same in any locale
    EXPECT_EQ(shell::FontToString(font), QStringLiteral("FONT;Arial;9.5;1;1"));
    QLocale::setDefault(previous);
}

TEST(FontStringTest, ApplyFontString)
{
    struct Case {
        const char* text;
        const char* family;
        int points;
        bool bold;
        bool italic;
    } const cases[] = {
        {"FONT;Tahoma;8;0;0", "Tahoma", 8, false, false},
        {"FONT;Arial;10;1;1", "Arial", 10, true, true},
        {"FONT;Arial;9.5;0;0", "Arial", 10, false, false},   // whole points, halves to even
        {"FONT;Arial;8.5;0;0", "Arial", 8, false, false},
        {"FONT;Arial;9,5;0;0", "Arial", 10, false, false},   // written with a comma
        {"FONT;Arial;10;2;0", "Arial", 10, false, false},    // bold 2 is not bold
        {"FONT;Courier", "Courier", 12, true, false},        // truncated: the rest stays
        {"FONT;Courier;x;abc;1", "Courier", 12, true, true}, // unusable fields are skipped
        {"FONT;Arial;10;0;0;extra", "Arial", 10, false, false},
        {"font;Arial;10;0;1", "Start", 12, true, false},     // lower case: no font string
        {"Arial", "Start", 12, true, false},
        {"", "Start", 12, true, false},
    };
    // Sizes are rounded to whole points, halves to even: 9.5 gives 10 and 8.5 gives 8. Bold and
    // italic are true only for 1. Only an upper-case "FONT" prefix is read, and fields past the
    // fifth are ignored.
    for (const Case& c : cases) {
        QFont font = startFont();
        shell::ApplyFontString(font, QString::fromUtf8(c.text));
        EXPECT_EQ(font.family(), QString::fromUtf8(c.family)) << c.text;
        EXPECT_EQ(font.pointSize(), c.points) << c.text;
        EXPECT_EQ(font.bold(), c.bold) << c.text;
        EXPECT_EQ(font.italic(), c.italic) << c.text;
    }
}

TEST(FontStringTest, RoundTripThroughFontObject)
{
    QFont font = startFont();
    shell::ApplyFontString(font, QStringLiteral("FONT;DejaVu Sans;11;0;1"));
    EXPECT_EQ(shell::FontToString(font), QStringLiteral("FONT;DejaVu Sans;11;0;1"));
}

TEST(FontStringTest, FontDisplayText)
{
    struct Case {
        QVariant value;
        const char* expected;
    } const cases[] = {
        {QStringLiteral("FONT;Tahoma;8;0;0"), "Tahoma; 8pt"},
        {QStringLiteral("FONT;Arial;10;1;1"), "Arial; 10pt; Bold; Italic"},
        {QStringLiteral("FONT;Arial;10;0;1"), "Arial; 10pt; Italic"},
        {QStringLiteral("FONT;Arial;9.5;2;0"), "Arial; 10pt"},
        {QStringLiteral("font;Arial;10;1;1"), ""},
        {QStringLiteral("Arial"), ""},
        {QVariant(12), ""},
        {vb::Null(), ""},
        {vb::Empty(), ""},
    };
    // Valid strings give "family; Npt" followed by "Bold" and "Italic" only where those fields are
    // 1. A value that is not a font string, including Null, Empty and a number, gives an empty
    // text.
    for (const Case& c : cases)
        EXPECT_EQ(shell::FontDisplayText(c.value), QString::fromUtf8(c.expected)) << c.expected;

    // Unlike ApplyFontString, which skips fields it cannot use, the display text throws vb::Error
    // on too few fields or a size or bold field that is not a number.
    for (const char* bad : {"FONT;Arial", "FONT;Arial;10;1", "FONT;Arial;big;0;0", "FONT;Arial;10;x;0"})
        EXPECT_THROW(shell::FontDisplayText(QString::fromUtf8(bad)), vb::Error) << bad;
}

TEST(FontStringTest, NormalizeNumber)
{
    struct Case {
        QVariant value;
        QVariant expected;
    } const cases[] = {
        {vb::Null(), vb::Empty()},
        {vb::Empty(), vb::Empty()},
        {QStringLiteral("2.0"), QStringLiteral("2.0")},
        {QStringLiteral("2.25"), 2.25},
        {QStringLiteral("1.5"), 1.5},
        {QStringLiteral("12"), QStringLiteral("12")},
        {QStringLiteral("abc"), QStringLiteral("abc")},
        {QString(), QString()},
        {QVariant(7), QVariant(7)},
    };
    // Only a string with a non-zero fraction becomes a double: "2.25" gives 2.25, but "2.0" and
    // "12" stay strings. Null becomes Empty, and other values pass through unchanged.
    for (const Case& c : cases) {
        const QVariant result = shell::NormalizeNumber(c.value);
        EXPECT_EQ(vb::varType(result), vb::varType(c.expected)) << vb::CStr(c.expected).toStdString();
        // An Empty expectation is checked by its variant type alone.
        if (!vb::isEmpty(c.expected)) {
            EXPECT_EQ(result, c.expected);
        }
    }
}

TEST(FontListTest, FillsFamiliesAndShowsStatus)
{
    // Loads a one-item text document so that idMsgReadFonts resolves to a known string for the
    // comparison below.
    ASSERT_TRUE(foundation::TheUiTexts().LoadText(
        QStringLiteral("<resources><item name='idMsgReadFonts' text='Reading fonts...'/></resources>")));
    QStringList shown;
    int restored = 0;
    // The first hook records each text shown and the second counts restores. The previous hooks
    // are kept so that they can be put back at the end.
    const auto previous = shell::SetStatusTextHooks({[&](const QString& text) { shown << text; }, [&] { ++restored; }});

    QComboBox list;
    list.addItem(QStringLiteral("stale"));
    // The fill replaces the items already in the box, so the "stale" entry is gone.
    shell::FillFontList(&list);
    const int first = list.count();
    EXPECT_GT(first, 0);
    EXPECT_EQ(list.findText(QStringLiteral("stale")), -1);
    shell::FillFontList(&list); // a second fill gives the same list
    EXPECT_EQ(list.count(), first);
    // Each fill shows the reading message once and restores the status once: two fills give two of
    // each.
    EXPECT_EQ(shown, QStringList({QStringLiteral("Reading fonts..."), QStringLiteral("Reading fonts...")}));
    EXPECT_EQ(restored, 2);

    QStringList families = shell::FontFamilies();
    // removeDuplicates returns how many entries it removed, so 0 means every family appears once.
    EXPECT_EQ(families.removeDuplicates(), 0);

    shell::SetStatusTextHooks(previous);
    foundation::TheUiTexts().Clear();
}

} // namespace
