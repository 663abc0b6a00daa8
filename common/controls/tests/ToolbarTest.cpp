// The maker's toolbar: buttons by key, toggles and their values, a busy
// toolbar that takes no click, placeholders, docking edges and the drag
// that carries a toolbar; and the combo and colour controls beside it.

#include "common/controls/ColorCombo.h"
#include "common/controls/ColorInput.h"
#include "common/controls/zcCombo.h"
#include "common/controls/zcToolbar.h"
#include "common/vb/Variant.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Returns the QToolButton behind a toolbar button, or null when the button's widget is of another
// kind, since qobject_cast fails on a mismatch.
QToolButton* toolButton(ToolbarButton* button)
{
    return qobject_cast<QToolButton*>(button->Widget());
}

} // namespace

TEST(Toolbar, ButtonsKeepOrderKeysAndSettings)
{
    zcToolbar bar;
    QList<int> images;
    bar.SetPicture([&](int index) {
        images << index;
        return QIcon();
    });
    // Add takes the key, style and image index first. The fourth argument is true for the buttons
    // that act as toggles, and the fifth is the enabled state. Of the later ones, the eighth shows
    // up as a placeholder's maximum width and the last as the help context ID.
    bar.Buttons().Add(QStringLiteral("NEW"), ToolbarButtonStyle::Button, 0, false, true, {}, true, -1, {}, 0);
    bar.Buttons().Add(QStringLiteral("SEP"), ToolbarButtonStyle::Separator, 0, false, true, {}, true, 9, {}, 0);
    ToolbarButton* bold = bar.Buttons().Add(QStringLiteral("FONTBOLD"), ToolbarButtonStyle::Button, 3, true, false, {}, true, -1, {}, 765);
    bar.Buttons().Add(QStringLiteral("FONT"), ToolbarButtonStyle::Placeholder, 0, false, true, {}, true, 244, {}, 0);

    ASSERT_EQ(bar.Buttons().Count(), 4);
    QStringList keys;
    for (const auto& button : bar.Buttons())
        keys << button->Key();
    EXPECT_EQ(keys, (QStringList{"NEW", "SEP", "FONTBOLD", "FONT"}));
    // Only the two Button-style entries asked for an image, 0 and 3; the separator and the
    // placeholder asked for none.
    EXPECT_EQ(images, (QList<int>{0, 3}));
    EXPECT_EQ(&bar.Buttons().Item(QStringLiteral("FONTBOLD")), bold);
    EXPECT_EQ(bold->HelpContextID(), 765);
    EXPECT_FALSE(bold->Enabled());
    EXPECT_FALSE(toolButton(bold)->isEnabled());
    // A toggle that is not pressed reads Value 2, and a pressed one reads 1, as the click test
    // below shows.
    EXPECT_EQ(bold->Value(), 2);
    EXPECT_EQ(bar.Buttons().Item(QStringLiteral("FONT")).Widget()->maximumWidth(), 244);
    // A lookup by a key that is not present throws vb::Error rather than returning a null button.
    try {
        bar.Buttons().Item(QStringLiteral("fontbold"));
        ADD_FAILURE() << "keys compare exactly";
    } catch (const vb::Error& error) {
        EXPECT_EQ(error.number(), 5);
    }
}

TEST(Toolbar, ToggleClicksSetTheValueAndABusyToolbarTakesNone)
{
    zcToolbar bar;
    ToolbarButton* toggle = bar.Buttons().Add(QStringLiteral("PREVIEW"), ToolbarButtonStyle::Button, 4, true, true);
    ToolbarButton* plain = bar.Buttons().Add(QStringLiteral("NEW"), ToolbarButtonStyle::Button, 0, false, true);
    QList<QPair<QString, int>> clicks;
    QObject::connect(&bar, &zcToolbar::ButtonClick, [&](ToolbarButton* b) { clicks.append({b->Key(), b->Value()}); });
    bar.show();

    // ButtonClick sees Value after the click has taken effect: the toggle's first click gives 1,
    // the plain button gives 2, and the toggle's second click gives 2.
    toolButton(toggle)->click();
    toolButton(plain)->click();
    toolButton(toggle)->click();
    EXPECT_EQ(clicks, (QList<QPair<QString, int>>{{"PREVIEW", 1}, {"NEW", 2}, {"PREVIEW", 2}}));

    // While busy the toolbar takes no click, and a toggle keeps its state.
    bar.SetEnabled(false);
    // The click while disabled neither raises ButtonClick nor checks the button, so Value stays 2.
    toolButton(toggle)->click();
    EXPECT_EQ(clicks.size(), 3);
    EXPECT_EQ(toggle->Value(), 2);
    EXPECT_FALSE(toolButton(toggle)->isChecked());
    bar.SetEnabled(true);

    // Setting the value does not click.
    toggle->SetValue(1);
    // Value 1 maps to the checked state of the QToolButton.
    EXPECT_TRUE(toolButton(toggle)->isChecked());
    EXPECT_EQ(clicks.size(), 3);
}

TEST(Toolbar, PlaceholderHoldsAnAttachedFrame)
{
    zcToolbar bar;
    // The eighth argument, 240, sizes the placeholder, the slot that the attached frame goes into.
    bar.Buttons().Add(QStringLiteral("SHOWPOS"), ToolbarButtonStyle::Placeholder, 0, false, true, {}, true, 240);
    bar.Buttons().Add(QStringLiteral("NEW"), ToolbarButtonStyle::Button, 0, false, true);
    auto* frame = new QFrame;
    // The frame is reparented into the placeholder's widget, which then owns it through Qt's
    // parent chain, so the test does not delete it.
    bar.AttachControl(frame, QStringLiteral("SHOWPOS"));
    EXPECT_EQ(frame->parentWidget(), bar.Buttons().Item(QStringLiteral("SHOWPOS")).Widget());
    // Attaching to a plain button, or to a key that names nothing, is expected to throw error
    // number 5.
    for (const char* key : {"NEW", "MISSING"}) {
        QFrame other;
        try {
            bar.AttachControl(&other, QString::fromLatin1(key));
            ADD_FAILURE() << key;
        } catch (const vb::Error& error) {
            EXPECT_EQ(error.number(), 5);
        }
    }
}

TEST(Toolbar, DocksAtTheEdgeOfItsMainWindow)
{
    QMainWindow window;
    auto* bar = new zcToolbar(&window);
    window.addToolBar(Qt::TopToolBarArea, bar);
    window.show();
    // Align reads 1 in the top area. The loop sets 3, 4, 2 and then 1 again, checking that each
    // edge reads back and that the bar stays visible after each move.
    EXPECT_EQ(bar->Align(), 1);
    for (int edge : {3, 4, 2, 1}) {
        bar->SetAlign(edge);
        EXPECT_EQ(bar->Align(), edge);
        EXPECT_TRUE(bar->isVisible());
    }
}

TEST(Toolbar, RightClickAndTheDragThatCarriesIt)
{
    zcToolbar bar;
    ToolbarButton* button = bar.Buttons().Add(QStringLiteral("NEW"), ToolbarButtonStyle::Button, 0, false, true);
    bar.show();
    QSignalSpy downs(&bar, &zcToolbar::MouseDown);
    // The right press with Shift lands on a button's widget, yet the toolbar reports it as button
    // 2 and shift 1.
    QTest::mousePress(button->Widget(), Qt::RightButton, Qt::ShiftModifier, QPoint(3, 3));
    ASSERT_EQ(downs.size(), 1);
    EXPECT_EQ(downs.at(0).at(0).toInt(), 2);
    EXPECT_EQ(downs.at(0).at(1).toInt(), 1);

    // DraggedToolbar returns null for data without the toolbar MIME type, for an arbitrary payload
    // under that type, and for a null pointer.
    QMimeData data;
    EXPECT_EQ(zcToolbar::DraggedToolbar(&data), nullptr);
    data.setData(zcToolbar::MimeType(), "999999");
    EXPECT_EQ(zcToolbar::DraggedToolbar(&data), nullptr);
    data.setText(QStringLiteral("not a toolbar"));
    EXPECT_EQ(zcToolbar::DraggedToolbar(nullptr), nullptr);
}

TEST(Combo, ColumnsItemDataAndText)
{
    zcCombo combo;
    // With two columns, each entry splits at ';' into a first-column text and a second-column
    // text, and an entry without ';' has an empty second column.
    combo.SetColumnCount(2);
    combo.AddItem(QStringLiteral("Arial;sans"));
    combo.SetItemData(combo.NewIndex(), 7);
    combo.AddItems({QStringLiteral("Times;serif"), QStringLiteral("Mono")});
    // The second argument inserts at position 0, so NewIndex reports 0 and the earlier entries
    // move down by one.
    combo.AddItem(QStringLiteral("First;x"), 0);
    EXPECT_EQ(combo.NewIndex(), 0);
    EXPECT_EQ(combo.ListCount(), 4);
    EXPECT_EQ(combo.List(0), QStringLiteral("First"));
    EXPECT_EQ(combo.List(1), QStringLiteral("Arial"));
    EXPECT_EQ(combo.List(1, 1), QStringLiteral("sans"));
    EXPECT_EQ(combo.List(3, 1), QString());
    // ItemData is 0 for an entry never given data and for an index past the end.
    EXPECT_EQ(combo.ItemData(1), 7);
    EXPECT_EQ(combo.ItemData(2), 0);
    EXPECT_EQ(combo.ItemData(99), 0);
    EXPECT_EQ(combo.ListIndex(), -1); // filling chooses no entry
    EXPECT_EQ(combo.Text(), QString());

    // Choosing index 2 puts only its first column, "Times", into the text.
    combo.SetListIndex(2);
    EXPECT_EQ(combo.Text(), QStringLiteral("Times"));
    // The text may hold a value that matches no entry.
    combo.SetText(QStringLiteral("Not listed"));
    EXPECT_EQ(combo.Text(), QStringLiteral("Not listed"));
    // Clear resets NewIndex to -1 as well as emptying the list.
    combo.Clear();
    EXPECT_EQ(combo.ListCount(), 0);
    EXPECT_EQ(combo.NewIndex(), -1);
}

TEST(Combo, ChangeOnlyWhenTypedAndKeysCanBeSwallowed)
{
    zcCombo combo;
    combo.show();
    combo.setFocus();
    QSignalSpy changes(&combo, &zcCombo::Change);
    // Adding an entry and setting the text in code raise no Change.
    combo.AddItem(QStringLiteral("8"));
    combo.SetText(QStringLiteral("10"));
    EXPECT_EQ(changes.size(), 0);
    // KeyPress passes the character by reference, and setting it to 0 swallows the key, so the 'x'
    // never reaches the text.
    QObject::connect(&combo, &zcCombo::KeyPress, [](int& ascii) {
        if (ascii == 'x')
            ascii = 0;
    });
    // Typing 1, x and 2 after "10" gives "1012" and two Change signals, one for each key that got
    // through.
    QTest::keyClicks(&combo, QStringLiteral("1x2"));
    EXPECT_EQ(combo.Text(), QStringLiteral("1012"));
    EXPECT_EQ(changes.size(), 2);
}

TEST(Combo, OpeningItsListIsNoFocusLoss)
{
    QWidget window;
    zcCombo combo(&window);
    QLineEdit other(&window);
    other.move(0, 40);
    combo.AddItems({QStringLiteral("Normal"), QStringLiteral("Transparent")});
    window.show();
    // Activating the window lets setFocus give the combo real keyboard focus, so the focus changes
    // the spy counts are delivered.
    QApplication::setActiveWindow(&window);
    combo.setFocus();
    QSignalSpy lost(&combo, &zcCombo::LostFocus);

    // The open list takes the keyboard; the box is still the control in use.
    combo.showPopup();
    ASSERT_TRUE(combo.view()->isVisible());
    EXPECT_EQ(lost.size(), 0);
    combo.hidePopup();
    EXPECT_EQ(lost.size(), 0);

    // Moving focus to the line edit is the single loss, counted once.
    other.setFocus();
    EXPECT_EQ(lost.size(), 1);
}

TEST(ColorInputText, ParsesTheColourForms)
{
    // Each case gives a text and the colour it parses to, or nullopt where ParseColor refuses it.
    // &H forms are accepted with or without the closing & and in either case. A decimal may be the
    // signed form of a system colour: 0x8000000F read as signed is -2147483648 + 15 = -2147483633.
    // #RRGGBB comes back with its bytes reversed, so #0000FF gives 0xFF0000.
    struct Case {
        const char* text;
        std::optional<qint32> color;
    } const cases[] = {
        {"255", 255},
        {"&HFF&", 255},
        {"&H8000000F&", qint32(0x8000000F)},
        {"&h8000000f", qint32(0x8000000F)},
        {"-2147483633", qint32(0x8000000F)},
        {"#0000FF", 0xFF0000},
        {"", std::nullopt},
        {"red", std::nullopt},
        {"1e999", std::nullopt},
        {"&H1FFFFFFFF&", std::nullopt},
        {"#12345", std::nullopt},
        // Numbers that are no colour: -1, beyond white, a high byte of
        // another kind, a system colour the palette has no entry for.
        {"-1", std::nullopt},
        {"&HFFFFFFFF&", std::nullopt},
        {"16777216", std::nullopt},
        {"&H01000000&", std::nullopt},
        {"&H800000FF&", std::nullopt},
        {"-2147483648", qint32(0x80000000)},
        {"16777215", 0xFFFFFF},
        {"0", 0},
    };
    // ParseColor returns std::optional<qint32>, so a refused text compares equal to nullopt.
    for (const Case& c : cases)
        EXPECT_EQ(ColorInput::ParseColor(QString::fromLatin1(c.text)), c.color) << c.text;
    // FormatColor writes the 32-bit pattern in upper-case hex between &H and &, so a system colour
    // keeps its high bit.
    EXPECT_EQ(ColorInput::FormatColor(qint32(0x8000000F)), QStringLiteral("&H8000000F&"));
    // Always eight digits, as the property grid shows a colour.
    EXPECT_EQ(ColorInput::FormatColor(255), QStringLiteral("&H000000FF&"));
    EXPECT_EQ(ColorInput::FormatColor(0), QStringLiteral("&H00000000&"));

    ColorInput input;
    // SetColor fills the text in the same eight-digit form.
    input.SetColor(0x00FF00);
    EXPECT_EQ(input.Text(), QStringLiteral("&H0000FF00&"));
    input.SetText(QStringLiteral("not yet"));
    EXPECT_EQ(input.Color(), 0x00FF00); // the last valid colour stays
    EXPECT_FALSE(input.HoldsColor());   // but it is not what the text says
    input.SetText(QStringLiteral("128"));
    EXPECT_EQ(input.Color(), 128);
    EXPECT_TRUE(input.HoldsColor());
    input.SetText(QString());
    // Empty text gives Color -1, unlike other unparsable text, which keeps the last valid colour.
    EXPECT_EQ(input.Color(), -1);
    EXPECT_FALSE(input.HoldsColor());
}

TEST(ColorList, AChoiceReportsColourAndNameThenCloses)
{
    QWidget owner;
    owner.show();
    ColorCombo list(&owner);
    QStringList events;
    // The name reported is the last argument given to DropDown, such as BackColor here.
    QObject::connect(&list, &ColorCombo::ColorSelected, [&](qint32 color, QString& name) {
        events << QStringLiteral("selected %1 %2").arg(color).arg(name);
    });
    QObject::connect(&list, &ColorCombo::CloseUp, [&] { events << QStringLiteral("closed"); });

    list.DropDown(&owner, 255, &owner, true, QStringLiteral("BackColor"));
    EXPECT_TRUE(list.IsDroppedDown());
    // Choosing a palette entry raises ColorSelected with that colour, then CloseUp, and leaves the
    // list closed.
    list.Choose(ColorCombo::PaletteColors().at(8));
    EXPECT_EQ(events, (QStringList{QStringLiteral("selected %1 BackColor").arg(ColorCombo::PaletteColors().at(8)),
                                   QStringLiteral("closed")}));
    EXPECT_FALSE(list.IsDroppedDown());

    events.clear();
    list.DropDown(&owner, 0, &owner, false, QStringLiteral("ForeColor"));
    // Escape closes the list with CloseUp alone and no ColorSelected.
    QTest::keyClick(&list, Qt::Key_Escape);
    EXPECT_EQ(events, QStringList{QStringLiteral("closed")});

    // The other-colour dialog answers through a replaceable hook.
    events.clear();
    // The hook receives a colour and a widget and returns the chosen colour; an empty optional
    // counts as a cancel.
    list.SetColorDialog([](qint32, QWidget*) { return std::optional<qint32>(0x123456); });
    list.DropDown(&owner, 0, &owner, false, QStringLiteral("BorderColor"));
    // invokeMethod calls the button's click slot by name, without any mouse event.
    list.findChild<QWidget*>(QStringLiteral("cmdOther"))->metaObject()->invokeMethod(
        list.findChild<QWidget*>(QStringLiteral("cmdOther")), "click");
    EXPECT_EQ(events.first(), QStringLiteral("selected %1 BorderColor").arg(0x123456));

    // While the dialog is open the list is out of its way (it would stay on
    // top and take the dialog's first click); it closes up once the dialog
    // is answered, chosen or cancelled.
    for (const std::optional<qint32> answer : {std::optional<qint32>(0x654321), std::optional<qint32>()}) {
        SCOPED_TRACE(answer.has_value());
        events.clear();
        bool shownDuringDialog = true;
        // The hook records whether the list was visible while it ran, and the test expects that it
        // was not.
        list.SetColorDialog([&](qint32, QWidget*) {
            shownDuringDialog = list.isVisible();
            events << QStringLiteral("dialog");
            return answer;
        });
        list.DropDown(&owner, 0, &owner, false, QStringLiteral("ForeColor"));
        // A real mouse click on the cmdOther child is what opens the dialog hook here.
        QTest::mouseClick(list.findChild<QWidget*>(QStringLiteral("cmdOther")), Qt::LeftButton);
        EXPECT_FALSE(shownDuringDialog);
        QStringList expected{QStringLiteral("dialog")};
        // A cancelled dialog leaves out ColorSelected but still ends with CloseUp.
        if (answer)
            expected << QStringLiteral("selected %1 ForeColor").arg(*answer);
        expected << QStringLiteral("closed");
        EXPECT_EQ(events, expected);
        EXPECT_FALSE(list.IsDroppedDown());
    }
}
