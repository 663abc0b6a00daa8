// A band's caption bar in the running main window, the editor options
// applied as the program applies them: highlighting a band and moving the
// highlight away leaves its bar looking as it did before, and a full repaint
// of any state looks the same as the paint that state got first.

#include "DesignWindowFixture.h"

#include "editor/design/SectionControl.h"

#include <QImage>

#include <algorithm>

namespace {

class BandBarLook : public DesignWindowFixture {
protected:
    // The band's caption bar as it paints now.
    static QImage bar(SectionControl* band)
    {
        return band->grab(QRect(0, 0, band->width(), SectionControl::kCaptionBarPixels)).toImage();
    }
    void clickHeader(SectionControl* band)
    {
        QWidget* header = band->HeaderSurface();
        clickInWindow(header->mapTo(m_main.get(), QPoint(qMin(header->width() / 2, 150), header->height() / 2)));
        settle();
    }
    // The visible bands of the report window, top to bottom.
    QList<SectionControl*> visibleBands() const
    {
        QList<SectionControl*> bands;
        for (int i = 0; i < 25; ++i)
            if (SectionControl* band = m_editor->TablSectionCtrl(i); band && band->isVisible())
                bands << band;
        std::sort(bands.begin(), bands.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
        return bands;
    }
};

TEST_F(BandBarLook, EveryBarLooksAsBeforeAfterItsHighlightMovedOnAndAfterAFullRepaint)
{
    const QList<SectionControl*> bands = visibleBands();
    ASSERT_GE(bands.size(), 3);
    QList<QImage> before;
    for (SectionControl* band : bands)
        before << bar(band);

    // Every band in turn is highlighted by a click on its bar and loses the
    // highlight to the next band's click; the last hands it back to the first.
    for (int i = 0; i < bands.size(); ++i) {
        clickHeader(bands[i]);
        ASSERT_TRUE(bands[i]->Selected()) << i;
        EXPECT_TRUE(bar(bands[i]) != before[i]) << "band " << i << " shows its highlight";
        clickHeader(bands[(i + 1) % bands.size()]);
        ASSERT_FALSE(bands[i]->Selected()) << i;
        EXPECT_TRUE(bar(bands[i]) == before[i]) << "band " << i << " after its highlight moved on";
    }
    clickHeader(bands[1]);

    // A full repaint of the same state paints what is there.
    m_main->resize(m_main->size() + QSize(30, 20));
    QCoreApplication::processEvents();
    for (int i = 0; i < bands.size(); ++i) {
        if (bands[i]->Selected())
            continue;
        bands[i]->repaint();
        EXPECT_TRUE(bar(bands[i]).copy(0, 0, 200, SectionControl::kCaptionBarPixels)
                    == before[i].copy(0, 0, 200, SectionControl::kCaptionBarPixels))
            << "band " << i << " after a full repaint";
    }
}

// A band flashed to show where it is ends the flash with the bar it had.
TEST_F(BandBarLook, AFlashedBarEndsAsItWas)
{
    SectionControl* band = m_editor->TablSectionCtrl(2);
    SectionControl* partner = m_editor->TablSectionCtrl(22);
    ASSERT_TRUE(band && partner && band->isVisible() && partner->isVisible());
    const QImage before = bar(band);
    clickHeader(partner);
    ASSERT_TRUE(partner->Selected());
    band->Flash();
    ASSERT_TRUE(QTest::qWaitFor([&] { return band->BarColor() == band->SelectedBarColor(); }, testsupport::PatienceMs));
    clickHeader(m_editor->TablSectionCtrl(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar(band) == before; }, testsupport::PatienceMs))
        << "the flash ends on the bar the band had";
}

} // namespace
