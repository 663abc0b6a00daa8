// The maker's button in its styles: which keep a state, which take clicks.

#include "common/controls/zcXPButton.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(zcXPButtonTest, StylesDecideStateAndClicks)
{
    struct Case {
        int style;
        bool checkable;
        bool takesClicks;
        const char* text;
    } cases[] = {
        {zcXPButton::PushButton, false, true, "Start"}, {zcXPButton::ToggleButton, true, true, "Start"},
        {zcXPButton::CheckBox, true, true, "Start"},    {zcXPButton::Frame, false, false, "Start"},
        {zcXPButton::Ellipsis, false, true, "..."},
    };
    // Each style gets a fresh button, so a checked state cannot carry over from the previous case.
    for (const Case& c : cases) {
        zcXPButton button;
        button.setText(QStringLiteral("Start"));
        button.SetButtonStyle(c.style);
        button.resize(120, 40);
        QSignalSpy clicks(&button, &QAbstractButton::clicked);
        // One click in the middle: checkable styles end up checked, Frame emits no clicked signal,
        // and Ellipsis shows "..." in place of the text that was set.
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(60, 20));
        EXPECT_EQ(button.isCheckable(), c.checkable) << c.style;
        EXPECT_EQ(button.isChecked(), c.checkable) << c.style;
        EXPECT_EQ(clicks.count(), c.takesClicks ? 1 : 0) << c.style;
        EXPECT_EQ(button.text(), QLatin1String(c.text)) << c.style;
        // grab paints the button, so every style must produce a non-null picture.
        EXPECT_FALSE(button.grab().isNull());
    }
    EXPECT_STREQ(zcXPButton::KindName, "ZCXPBUTTON");
}

} // namespace
