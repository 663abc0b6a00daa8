// The layer stacks the design controls on a container as the report draws
// their report controls, whatever changed the report's order.

#include "TablControlTestSupport.h"

#include "editor/design/DesignControlLayer.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace TablControlTest;

namespace {

struct OrderChange {
    const char* name;
    // Puts `first` (made first, drawn first so far) in front of `second`.
    std::function<void(engine::Report&, engine::ReportControl& first, engine::ReportControl& second)> change;
};

const OrderChange Changes[] = {
    {"the first to the front", [](engine::Report&, engine::ReportControl& first, engine::ReportControl&) { first.ZOrder(0); }},
    {"the second to the back", [](engine::Report&, engine::ReportControl&, engine::ReportControl& second) { second.ZOrder(1); }},
    {"the first to the last place",
     [](engine::Report& report, engine::ReportControl& first, engine::ReportControl&) { report.PlaceControl(first.name(), 1); }},
    {"a new order",
     [](engine::Report& report, engine::ReportControl& first, engine::ReportControl& second) {
         report.ArrangeControls({&second, &first});
     }},
};

} // namespace

// The layer is not told: the next hit test, and the next paint with it,
// takes the order the report has now.
TEST(DesignControlLayer, StacksAsTheReportDrawsWithoutBeingTold)
{
    for (const OrderChange& c : Changes) {
        SCOPED_TRACE(c.name);
        engine::Report* report = engine::ReportEngine::instance()->OpenReport();
        ASSERT_TRUE(report);
        engine::ReportControl* first = report->AddControl(engine::SectionDetail, engine::ControlTypeLabel);
        engine::ReportControl* second = report->AddControl(engine::SectionDetail, engine::ControlTypeLabel);
        ASSERT_TRUE(first && second);
        {
            QWidget container;
            container.resize(400, 200);
            auto back = makeControl(101, 3000, 1500);
            auto front = makeControl(101, 3000, 1500);
            // Made the other way round: the report's order counts, not the
            // order they came in.
            front->setContainer(&container);
            back->setContainer(&container);
            back->setBackStyle(1);
            front->setBackStyle(1);
            back->show();
            front->show();
            container.show();
            DesignControlLayer* layer = DesignControlLayer::existing(&container);
            ASSERT_TRUE(layer);
            layer->link(back.get(), first);
            layer->link(front.get(), second);
            const QPoint middle(100, 50);
            EXPECT_EQ(layer->stack(), (std::vector<TablControl*>{back.get(), front.get()}));
            EXPECT_EQ(DesignControlLayer::taker(layer->hitTest(middle, 1)), front.get());

            c.change(*report, *first, *second);
            EXPECT_EQ(DesignControlLayer::taker(layer->hitTest(middle, 1)), back.get())
                << "the same point of the same event is asked again once the order changed";
            EXPECT_EQ(layer->stack(), (std::vector<TablControl*>{front.get(), back.get()}));
        }
        engine::ReportEngine::instance()->CloseReport(report);
    }
}
