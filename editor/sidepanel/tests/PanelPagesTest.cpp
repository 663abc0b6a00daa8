// The side panel's page bits: merging, the pages shown, and what is saved.

#include "common/utility/UtilityRegistry.h"
#include "editor/foundation/EditorOptions.h"
#include "editor/sidepanel/PanelPages.h"
#include "editor/sidepanel/SidePanel.h"

#include <QTabBar>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

// The panel's tabs as the language texts define them.
const pugi::xml_document& tabTexts()
{
    static pugi::xml_document texts;
    if (!texts.first_child())
        texts.load_string(R"(<resources>
  <item name="idPropWindow" number="1" text="Programm" tooltip="P"/>
  <item name="idPropWindow" number="2" text="Eigenschaften" tooltip="E"/>
  <item name="idPropWindow" number="4" text="Gruppen" tooltip="G"/>
  <item name="idPropWindow" number="8" text="Objekte" tooltip="O"/>
  <item name="idPropWindow" number="16" text="Felder" tooltip="F"/>
  <item name="idPropWindow" number="32" text="Struktur" tooltip="S"/>
</resources>)");
    return texts;
}

struct MergeCase {
    int current, pages;
    bool add, replace;
    int expected;
};

TEST(PanelPagesTest, MergeRules)
{
    const MergeCase cases[] = {
        {0, 9, true, false, 9},    // the start-up default: program options and object library
        {9, 2, true, false, 10},   // a properties bit replaces its group only
        {9, 32, true, false, 33},  // an objects bit replaces its group only
        {10, 2, false, false, 8 | 2}, // removing the only properties page brings back the default 2
        {9, 8, false, false, 9},   // removing the only objects page brings back the default 8
        {9, 36, false, true, 38},  // replace takes the bits, the empty group gets its default
        {0, 0, true, false, 10},   // nothing at all: both defaults
    };
    for (const MergeCase& c : cases)
        EXPECT_EQ(PanelPages::Merge(c.current, c.pages, c.add, c.replace), c.expected)
            << c.current << " " << c.pages << " add " << c.add << " replace " << c.replace;
}

TEST(PanelPagesTest, EffectivePagesWithoutReportShowProgramOptions)
{
    EXPECT_EQ(PanelPages::Effective(10, false), 9);  // no report: properties of nothing -> program options
    EXPECT_EQ(PanelPages::Effective(10, true), 10);  // a report is active: selection properties stay
    EXPECT_EQ(PanelPages::Effective(9, false), 9);
    EXPECT_EQ(PanelPages::Effective(0, false), 0);
}

TEST(PanelPagesTest, SetPanelPagesSavesAndShowsTheChosenPage)
{
    const QString key = foundation::ProductRegistryKey(true) + QStringLiteral("\\OpenAuto");
    SidePanel panel;
    panel.LoadPanelTabs(tabTexts());
    bool add = true, force = false, replace = false;
    panel.SetPanelPages(9, add, force, replace);
    EXPECT_EQ(panel.GetPanelPages(0), 9);
    EXPECT_EQ(UtilityGlobal::ReadRegistryLong(UtilityGlobal::HKEY_CURRENT_USER, key, QStringLiteral("Properties"), -1), 9);
    EXPECT_FALSE(panel.tvwObjectList()->isHidden());
    EXPECT_TRUE(panel.lvwFieldList()->isHidden());
    EXPECT_EQ(panel.tbsObjects()->tabData(panel.tbsObjects()->currentIndex()).toString(), "T8");

    // The same pages again change nothing and write nothing.
    UtilityGlobal::WriteRegistryValue(UtilityGlobal::HKEY_CURRENT_USER, key, QStringLiteral("Properties"), qint32(0));
    panel.SetPanelPages(9, add, force, replace);
    EXPECT_EQ(UtilityGlobal::ReadRegistryLong(UtilityGlobal::HKEY_CURRENT_USER, key, QStringLiteral("Properties"), -1), 0);

    panel.SetPanelPages(16, add, force, replace);
    EXPECT_EQ(panel.GetPanelPages(), 17);
    EXPECT_FALSE(panel.lvwFieldList()->isHidden());
    EXPECT_TRUE(panel.tvwObjectList()->isHidden());
}

} // namespace
