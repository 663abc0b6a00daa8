// The main window as the property model's main window: it installs itself
// while it lives and enables the property grid at every build of the set.

#include "editor/mainwindow/frmMainFrame.h"
#include "editor/properties/TablProperties.h"

#include <gtest/gtest.h>

namespace {

TEST(MainFrameHost, MainWindowServesThePropertyModel)
{
    MainWindowInterface* before = MainFrame();
    SetMainFrame(nullptr);
    {
        frmMainFrame main;
        ASSERT_EQ(MainFrame(), &main);
        ASSERT_TRUE(main.fraProps());
        main.fraProps()->setEnabled(false);
        // The set the main window's grid follows, built and shown.
        TablProperties& set = TheProperties();
        set.CheckProperties();
        set.FillPropertyGrid();
        EXPECT_TRUE(main.fraProps()->isEnabled());
        EXPECT_EQ(set.CurrentType(), ""); // no page of the side panel open yet
    }
    EXPECT_EQ(MainFrame(), nullptr);
    SetMainFrame(before);
}

} // namespace
