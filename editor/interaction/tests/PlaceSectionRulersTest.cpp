/*
 * Checks interaction::PlaceSectionRulers, which places each section's ruler beside its band. The
 * ruler stands at the window's left edge, 15 px wide, from the band's section top down to the
 * bottom of its area. The fixture stacks bands 0, 1, 12 and 23 in a design area offset 15 px from
 * the window corner. It gives all 26 rulers the same geometry, so a ruler still at 300, 300, 5 x 5
 * was not placed. Hidden bands, bands on a hidden surface and a ruler size of 0 or less are
 * checked too.
 */
#include "editor/interaction/PlaceSectionRulers.h"

#include "editor/design/Ruler.h"
#include "editor/design/SectionControl.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

// A window with the rulers at its left edge and the design area beside and
// below them (offset by the ruler size, as the options place it).
class RulerPlacement : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(800, 600);
        designArea->setGeometry(15, 15, 700, 500);
        int top = 0;
        for (int index : {0, 1, 12, 23}) {
            auto band = std::make_unique<SectionControl>(index, designArea);
            band->InitProperties();
            band->SetWidth(9000);
            band->SetSectionWidth(6000);
            // Heights differ per band (600 + 15 * index twips), so each band's area lands in its
            // own place.
            band->SetSectionHeight(600 + 15 * index);
            // Stacked: the pixel height of the bands above, times 15, is this band's top in twips.
            band->SetTop(float(top * 15));
            top += band->height();
            // Indexed by section number; the other slots stay null, meaning no band.
            bands[size_t(index)] = band.get();
            owned.push_back(std::move(band));
        }
        for (int index = 0; index < 26; ++index) {
            auto ruler = std::make_unique<Ruler>(&window);
            // A geometry no placement gives, so an untouched ruler can be told apart.
            ruler->setGeometry(300, 300, 5, 5);
            rulers[size_t(index)] = ruler.get();
            ownedRulers.push_back(std::move(ruler));
        }
        window.show();
    }

    QWidget window;
    QWidget* designArea = new QWidget(&window);
    std::array<SectionControl*, 26> bands{};
    std::array<Ruler*, 26> rulers{};
    // Members are destroyed in reverse order, so these vectors delete bands and rulers before the
    // window; Qt takes a deleted widget out of its parent, so the window does not delete them
    // again.
    std::vector<std::unique_ptr<SectionControl>> owned;
    std::vector<std::unique_ptr<Ruler>> ownedRulers;
};

TEST_F(RulerPlacement, EachRulerStandsBesideItsBandArea)
{
    bands[1]->SetVisible(false);
    interaction::PlaceSectionRulers(227, bands, rulers);

    const SectionControl* detail = bands[12];
    // The band area in window coordinates, through the band's and the design area's positions.
    const QRect area = detail->SectionArea()->geometry().translated(detail->pos()).translated(designArea->pos());
    // From the section's top, under the area's top border, to the area's bottom.
    const int sectionTop = designArea->y() + int(detail->ExternalTopOfSection()) / 15;
    EXPECT_EQ(sectionTop, area.top() + 1);
    EXPECT_EQ(rulers[12]->geometry(), QRect(0, sectionTop, 15, area.bottom() + 1 - sectionTop));
    EXPECT_FALSE(rulers[12]->isHidden());
    EXPECT_EQ(rulers[0]->geometry().top(), 15 + 18 + 1) << "below the first caption bar and the area's border";
    EXPECT_TRUE(rulers[1]->isHidden()) << "the ruler of a hidden band hides";
    EXPECT_EQ(rulers[5]->geometry(), QRect(300, 300, 5, 5)) << "no band, nothing placed";
}

TEST_F(RulerPlacement, TheRulerOfABandOnAHiddenSurfaceHides)
{
    QWidget* otherView = new QWidget(&window);
    otherView->hide();
    auto page = std::make_unique<SectionControl>(25, otherView);
    page->InitProperties();
    page->SetSectionHeight(3000);
    bands[25] = page.get();
    owned.push_back(std::move(page));
    interaction::PlaceSectionRulers(227, bands, rulers);
    EXPECT_TRUE(rulers[25]->isHidden());
    EXPECT_FALSE(rulers[12]->isHidden());
}

TEST_F(RulerPlacement, NoRulerSizeLeavesEverything)
{
    // A ruler size of 0 or less leaves every ruler where it was.
    interaction::PlaceSectionRulers(0, bands, rulers);
    EXPECT_EQ(rulers[12]->geometry(), QRect(300, 300, 5, 5));
    interaction::PlaceSectionRulers(-15, bands, rulers);
    EXPECT_EQ(rulers[0]->geometry(), QRect(300, 300, 5, 5));
}

} // namespace
