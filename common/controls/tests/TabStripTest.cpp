// The tab strip: tabs by key and index, captions and tooltips, the
// selection and its Click (raised by the user and by code, not by adding or
// removing), places in twips and the mouse press it reports.

#include "common/controls/TabStrip.h"
#include "common/vb/Units.h"
#include "common/vb/Variant.h"

#include <QSignalSpy>
#include <functional>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Fixture placing the strip 4 pixels down in a 600 by 60 container, with tabs R1 to R3 captioned
// "Bericht " plus the key. The 4-pixel offset reappears later in ClientTop and Top.
class TabStripTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_area.resize(600, 60);
        m_strip = new TabStrip(&m_area);
        m_strip->setGeometry(0, 4, 600, 40);
        for (const char* key : {"R1", "R2", "R3"})
            m_strip->Tabs().Add(QLatin1String(key), QStringLiteral("Bericht ") + QLatin1String(key));
        m_area.show();
    }

    QWidget m_area;
    TabStrip* m_strip = nullptr;
};

TEST_F(TabStripTest, TabsByKeyAndIndex)
{
    TabStripTabs& tabs = m_strip->Tabs();
    ASSERT_EQ(tabs.Count(), 3);
    // Item takes a 1-based index, so Item(2) is R2, and Index() reports the same 1-based position.
    EXPECT_EQ(tabs.Item(2).Key(), QStringLiteral("R2"));
    EXPECT_EQ(tabs.Item(QStringLiteral("R3")).Index(), 3);
    EXPECT_EQ(tabs.Item(QStringLiteral("R1")).Caption(), QStringLiteral("Bericht R1"));
    tabs.Item(QStringLiteral("R1")).SetToolTipText(QStringLiteral("c:\\a.tlp"));
    EXPECT_EQ(tabs.Item(1).ToolTipText(), QStringLiteral("c:\\a.tlp"));
    EXPECT_FALSE(tabs.Find(QStringLiteral("R9")));
    // Each entry runs one bad call and expects vb::Error with the given number: 35600 for a bad
    // index or an unknown key, and 35602 for a key already in use.
    const struct {
        const char* what;
        std::function<void()> act;
        int number;
    } failures[] = {
        {"index 0", [&] { tabs.Item(0); }, 35600},
        {"index past the end", [&] { tabs.Item(4); }, 35600},
        {"unknown key", [&] { tabs.Item(QStringLiteral("R9")); }, 35600},
        {"key taken", [&] { tabs.Add(QStringLiteral("R2"), QString()); }, 35602},
        {"remove past the end", [&] { tabs.Remove(4); }, 35600},
    };
    for (const auto& failure : failures) {
        try {
            failure.act();
            // Reaching this line means nothing was thrown, which fails that case.
            ADD_FAILURE() << failure.what;
        } catch (const vb::Error& error) {
            EXPECT_EQ(error.number(), failure.number) << failure.what;
        }
    }
    // A tab that went answers no more.
    TabStripTab second = tabs.Item(2);
    tabs.Remove(QStringLiteral("R2"));
    EXPECT_THROW(second.Index(), vb::Error);
    EXPECT_EQ(tabs.Item(2).Key(), QStringLiteral("R3")) << "the next tab moves up";
}

TEST_F(TabStripTest, ClickFollowsSelectionsByUserAndCodeButNotAddOrRemove)
{
    QSignalSpy clicks(m_strip, &TabStrip::Click);
    // The steps run in order on the same strip. Each step counts its own Click signals and checks
    // the selected key afterwards, and a null selected skips the key check. R1 is selected before
    // the first step.
    const struct {
        const char* step;
        std::function<void()> act;
        int clicks;
        const char* selected;
    } steps[] = {
        {"added", [&] { m_strip->Tabs().Add(QStringLiteral("R4"), QStringLiteral("Vier")); }, 0, "R1"},
        {"selected in code", [&] { m_strip->SetSelectedItem(m_strip->Tabs().Item(3)); }, 1, "R3"},
        {"the selected one again", [&] { m_strip->Tabs().Item(QStringLiteral("R3")).SetSelected(true); }, 1, "R3"},
        {"deselecting does nothing", [&] { m_strip->Tabs().Item(QStringLiteral("R3")).SetSelected(false); }, 0, "R3"},
        {"user's click",
         [&] { QTest::mouseClick(m_strip, Qt::LeftButton, {}, m_strip->tabRect(1).center()); }, 1, "R2"},
        {"right button selects nothing",
         [&] { QTest::mouseClick(m_strip, Qt::RightButton, {}, m_strip->tabRect(0).center()); }, 0, "R2"},
        {"selected one removed", [&] { m_strip->Tabs().Remove(QStringLiteral("R2")); }, 0, nullptr},
        {"all removed", [&] { m_strip->Tabs().Clear(); }, 0, nullptr},
    };
    for (const auto& step : steps) {
        clicks.clear();
        step.act();
        EXPECT_EQ(clicks.count(), step.clicks) << step.step;
        if (step.selected) {
            EXPECT_EQ(m_strip->SelectedItem()->Key(), QLatin1String(step.selected)) << step.step;
        }
    }
    EXPECT_FALSE(m_strip->SelectedItem());
}

TEST_F(TabStripTest, PlacesInTwipsAndTheMousePress)
{
    // Places are pixels times vb::TwipsPerPixel, and tabRect(1) is the second tab, because QTabBar
    // counts from 0 while Item counts from 1.
    constexpr int tpp = vb::TwipsPerPixel;
    const TabStripTab second = m_strip->Tabs().Item(2);
    const QRect rect = m_strip->tabRect(1);
    EXPECT_EQ(second.Left(), rect.x() * tpp);
    EXPECT_EQ(second.Top(), rect.y() * tpp);
    EXPECT_EQ(second.Width(), rect.width() * tpp);
    EXPECT_EQ(second.Height(), rect.height() * tpp);
    EXPECT_EQ(m_strip->ClientTop(), (4 + rect.bottom() + 1) * tpp) << "below the row, in the container";

    // At 15 twips per pixel, 60 twips is the 4 pixels the fixture already used, so Top stays where
    // it was while width and height take the new twip values.
    m_strip->SetTop(60);
    m_strip->SetWidth(300 * tpp);
    m_strip->SetHeight(20 * tpp);
    EXPECT_EQ(m_strip->Top(), 4 * tpp);
    EXPECT_EQ(m_strip->Width(), 300 * tpp);
    EXPECT_EQ(m_strip->Height(), 20 * tpp);

    QSignalSpy presses(m_strip, &TabStrip::MouseDown);
    // The press is expected as button 2 for the right button and shift 3 for Shift plus Ctrl, with
    // the point (7, 9) converted to twips.
    QTest::mousePress(m_strip, Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier, QPoint(7, 9));
    ASSERT_EQ(presses.count(), 1);
    EXPECT_EQ(presses.at(0), (QVariantList{2, 3, 7 * tpp, 9 * tpp}));
}

} // namespace
