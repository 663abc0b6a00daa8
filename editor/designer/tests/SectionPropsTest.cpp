/*
 * Checks how the design window applies band properties through SetSectionProps. The properties
 * cover switching grouping levels on and off, with the question and control removal that may need,
 * band names, value sources, heights and other follow-ups. Each change is checked in the report,
 * in the window's band controls and in the records of the current undo group. A fixture builds a
 * new report with a chosen number of grouping levels, lets the host listen to the document, and
 * starts a fresh undo group with an empty call log, so each test sees only its own records and
 * calls. The last test works on a sample report instead.
 */
#include "DesignerTestSupport.h"

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportSection.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"
#include "editor/design/SectionControl.h"
#include "editor/design/TablControl.h"
#include "editor/interaction/DesignerTools.h"
#include "editor/interaction/SelectionTool.h"
#include "editor/catalog/PropertyCatalog.h"
#include "editor/foundation/UiTexts.h"
#include "editor/shell/WindowServices.h"

#include <gtest/gtest.h>

namespace {

// The catalog description of a band number. A band gets it as its name when its group is switched
// on.
QString description(int band)
{
    return catalog::GetCatalogAttribute(QStringLiteral("proplist"), QStringLiteral("section_%1").arg(band), QStringLiteral("desc"));
}

// A new report with `levels` grouping levels (header bands 2, 3, ...).
struct SectionDoor {
    EditorFixture f;
    frmReportEditor* e = nullptr;
    engine::Report* r = nullptr;
    explicit SectionDoor(int levels = 3)
    {
        f.editor = new frmReportEditor(&f.host);
        f.editor->resize(800, 600);
        f.editor->NewReport();
        e = f.editor;
        r = e->Document().Report();
        // Level i gets header band 2 + i and the name "level" followed by that band number, so two
        // levels use bands 2 and 3.
        for (int i = 0; i < levels; ++i)
            r->AddGroup(2 + i, QStringLiteral("level%1").arg(i + 2));
        e->ReorgSections(-1);
        f.host.listenTo(e->Document());
        // The fresh undo group and the cleared call log keep the setup out of records() and out of
        // the host's calls.
        e->InitNewUndoGroup();
        f.host.calls.clear();
    }
    engine::ReportSection* section(int band) const { return r->Sections()->Item(band); }
    QVariant value(int band, const char* name) const { return section(band)->GetProperty(QString::fromLatin1(name)); }
    engine::ReportControl* add(int band, int type = 100)
    {
        engine::ReportControl* control = r->AddControl(band, type);
        e->CreateDesignControl(control);
        return control;
    }
    const std::vector<UndoRecord>& records() const
    {
        return e->Document().Undo().Records(e->Document().Undo().CurrentGroup());
    }
    // Walks every design index up to the upper bound, skipping empty slots, and counts the design
    // controls whose band matches.
    int designControlsIn(int band) const
    {
        int count = 0;
        for (int i = 1; i <= e->TablCtlUBound(); ++i)
            if (const TablControl* c = e->TablCtl(i); c && c->SectionType() == band)
                ++count;
        return count;
    }
};

} // namespace

TEST(SectionDoor, SwitchingAGroupOffAsksOnlyWhenItsBandsHoldControls)
{
    struct Case {
        const char* name;
        const char* property;
        QList<int> bandsWithControls;
        bool answer;
        int asked;
        QList<int> emptiedBands;
        bool written;
    };
    // Band 22 is the footer of the level whose header is band 2. IsGroup off concerns both bands,
    // GroupFooter only the footer, and GroupHeader the header. A question comes only when a
    // concerned band holds controls. No leaves everything as it was, while Yes first empties
    // exactly the concerned bands. Band 3 belongs to another level, so it never causes a question.
    const Case cases[] = {
        {"IsGroup off, only the footer filled, No", "IsGroup", {22}, false, 1, {}, false},
        {"IsGroup off, only the footer filled, Yes", "IsGroup", {22}, true, 1, {22}, true},
        {"IsGroup off, both filled, Yes", "IsGroup", {2, 22}, true, 1, {2, 22}, true},
        {"IsGroup off, nothing to lose", "IsGroup", {3}, true, 0, {}, true},
        {"GroupFooter off asks only for the footer", "GroupFooter", {2, 22}, true, 1, {22}, true},
        {"GroupFooter off, only the header filled", "GroupFooter", {2}, true, 0, {}, true},
        {"GroupHeader off, No", "GroupHeader", {2, 22}, false, 1, {}, false},
    };
    for (const Case& c : cases) {
        SectionDoor d(2);
        for (int band : c.bandsWithControls)
            d.add(band);
        d.f.dialogs.answer(c.answer);
        d.e->SetSectionProps(2, QString::fromLatin1(c.property), false);
        const auto asked = d.f.dialogs.callsOf(QStringLiteral("AskYesNo"));
        ASSERT_EQ(int(asked.size()), c.asked) << c.name;
        if (c.asked) {
            EXPECT_EQ(asked.front().args.at(0).toString(), foundation::ResText(QStringLiteral("idAskSecNotEmpty"))) << c.name;
        }
        // The property is read in both header and footer. When it was written both read false;
        // otherwise both keep true.
        EXPECT_EQ(vb::CBool(d.value(2, c.property)), !c.written) << c.name;
        EXPECT_EQ(vb::CBool(d.value(22, c.property)), !c.written) << c.name;
        for (int band : c.bandsWithControls) {
            const bool emptied = c.emptiedBands.contains(band);
            EXPECT_EQ(d.r->controlCountIn(band), emptied ? 0 : 1) << c.name << " band " << band;
            EXPECT_EQ(d.designControlsIn(band), emptied ? 0 : 1) << c.name << " band " << band;
        }
        if (!c.written) {
            EXPECT_TRUE(d.records().empty()) << c.name;
            continue;
        }
        // One type-3 record per removed control, then the group record.
        const auto& records = d.records();
        ASSERT_EQ(int(records.size()), int(c.emptiedBands.size()) + 1) << c.name;
        for (size_t i = 0; i + 1 < records.size(); ++i) {
            EXPECT_EQ(records[i].CommandType, UndoControlDeleted) << c.name;
            // The old value of each deletion record holds the removed control as XML text starting
            // with "<control".
            EXPECT_TRUE(records[i].OldValue.toString().contains(QStringLiteral("<control"))) << c.name;
        }
        // The group record comes last and is filed under the header band 2, whichever band the
        // property concerns.
        EXPECT_EQ(records.back().PropertyName, QString::fromLatin1(c.property));
        EXPECT_EQ(records.back().SectionType, 2);
        EXPECT_TRUE(d.f.host.called(QStringLiteral("GroupLevelChanged 2 %1").arg(QLatin1String(c.property)))) << c.name;
    }
}

// A selected header band whose group is switched off stays the selection's
// band in the document, but the window names no hidden band as the
// selected one.
TEST(SectionDoor, AGroupSwitchedOffTakesItsHeaderOutOfTheSelectedBand)
{
    SectionDoor d(1);
    d.e->Tools().Selection().SelectSectionBand(false, 2);
    ASSERT_EQ(d.e->SelectedSection(), 2);
    d.e->SetSectionProps(2, QStringLiteral("IsGroup"), false);
    ASSERT_FALSE(d.e->TablSectionCtrl(2)->Visible());
    EXPECT_EQ(d.e->Document().Selection().Band(), 2);
    // -1 means the window names no band as selected.
    EXPECT_EQ(d.e->SelectedSection(), -1);
}

TEST(SectionDoor, SwitchingAGroupOnRenamesBothBands)
{
    SectionDoor d(2);
    ASSERT_FALSE(description(3).isEmpty());
    d.section(3)->SetProperty(QStringLiteral("Name"), false, QStringLiteral("Mine"));
    d.section(21)->SetProperty(QStringLiteral("Name"), false, QStringLiteral("Also mine"));
    // Band 3 is switched off in its own undo group, so the one undo below reverts only the
    // switching on. That switching on went through band 21, which pairs with band 3, as the
    // renaming of both shows.
    d.e->SetSectionProps(3, QStringLiteral("IsGroup"), false);
    d.e->InitNewUndoGroup();
    d.e->SetSectionProps(21, QStringLiteral("IsGroup"), true);
    EXPECT_EQ(d.value(3, "Name").toString(), description(3));
    EXPECT_EQ(d.value(21, "Name").toString(), description(21));
    EXPECT_EQ(d.e->TablSectionCtrl(21)->SectionName(), description(21));
    EXPECT_TRUE(d.e->TablSectionCtrl(3)->IsVisible());
    d.e->Document().RunUndoAction(UndoActionUndo);
    // The undone switching on gives back the name Mine, so switching off had not renamed the band.
    EXPECT_EQ(d.value(3, "Name").toString(), QStringLiteral("Mine"));
    EXPECT_FALSE(vb::CBool(d.value(21, "IsGroup")));
}

TEST(SectionDoor, AValueSourceSetsBothCaptionsAndResetsTheGrouping)
{
    SectionDoor d(2);
    for (int band : {2, 22}) {
        d.section(band)->SetProperty(QStringLiteral("GroupBy"), false, 3);
        d.section(band)->SetProperty(QStringLiteral("GroupInterval"), false, 5);
    }
    QStringList logged; // a text is no switch: nothing fails on the way
    // setErrorSink returns the sink it replaces. That sink is put back right after the call, so
    // the lambda holding a reference to logged is no longer used afterwards.
    const vb::ErrorSink sink = vb::setErrorSink([&](int number, const QString&, const QString& source) {
        logged << QStringLiteral("%1 %2").arg(source).arg(number);
    });
    d.e->SetSectionProps(22, QStringLiteral("ValueSource"), QStringLiteral("city"));
    vb::setErrorSink(sink);
    EXPECT_TRUE(logged.isEmpty()) << logged.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(d.e->TablSectionCtrl(2)->Caption(), WindowServices::SectionDescription(2, QStringLiteral("city")));
    EXPECT_EQ(d.e->TablSectionCtrl(22)->Caption(), WindowServices::SectionDescription(22, QStringLiteral("city")));
    EXPECT_TRUE(d.e->TablSectionCtrl(2)->Caption().startsWith(QStringLiteral("city - ")));
    for (int band : {2, 22}) {
        EXPECT_EQ(d.value(band, "ValueSource").toString(), QStringLiteral("city"));
        EXPECT_EQ(vb::CLng(d.value(band, "GroupBy")), 0) << band;
        EXPECT_EQ(vb::CLng(d.value(band, "GroupInterval")), 1) << band;
    }
    EXPECT_TRUE(d.f.host.called(QStringLiteral("GroupLevelChanged 2 ValueSource city")));
    QStringList names;
    // Although the value source was set through the footer 22, all three records are filed under
    // the header band 2, in the order ValueSource, GroupBy, GroupInterval.
    for (const UndoRecord& r : d.records()) {
        names << r.PropertyName;
        EXPECT_EQ(r.SectionType, 2);
    }
    EXPECT_EQ(names, (QStringList{"ValueSource", "GroupBy", "GroupInterval"}));
}

TEST(SectionDoor, HeightsEndWhereTheBandCanBe)
{
    SectionDoor d(0);
    // The layout band is always the printable page.
    const qint32 printable = d.r->PageHeight() - vb::CLng(d.r->GetProperty(QStringLiteral("TopMargin"))) -
                             vb::CLng(d.r->GetProperty(QStringLiteral("BottomMargin")));
    for (qint32 asked : {100, 99999}) {
        d.e->SetSectionProps(25, QStringLiteral("Height"), asked);
        EXPECT_EQ(vb::CLng(d.value(25, "Height")), printable);
        EXPECT_NEAR(d.e->TablSectionCtrl(25)->SectionHeight(), printable, 15) << "the band shows whole pixels";
    }
    d.e->InitNewUndoGroup();
    const size_t count = d.records().size();
    d.e->SetSectionProps(25, QStringLiteral("Height"), 100);
    // Asking again in a new group writes no record, because the height stays the printable one.
    EXPECT_EQ(d.records().size(), count) << "the layout band never changes";

    // Another band is never lower than its controls need.
    engine::ReportControl* control = d.add(12);
    control->SetProperty(QStringLiteral("Top"), 500);
    control->SetProperty(QStringLiteral("Height"), 300);
    d.e->SetSectionProps(12, QStringLiteral("Height"), 100);
    // The control ends at 500 + 300 = 800, so asking for 100 gives 800. The one record carries 800
    // as its new value, and the preview is marked for rebuilding.
    EXPECT_EQ(vb::CLng(d.value(12, "Height")), 800);
    EXPECT_NEAR(d.e->TablSectionCtrl(12)->SectionHeight(), 800, 15);
    ASSERT_EQ(d.records().size(), 1u);
    EXPECT_EQ(d.records().front().SectionType, 12);
    EXPECT_EQ(vb::CLng(d.records().front().NewValue), 800);
    EXPECT_TRUE(d.e->PreviewRebuildPending());

    // A height above what the controls need is taken as asked.
    d.e->SetSectionProps(12, QStringLiteral("Height"), 2010);
    EXPECT_EQ(vb::CLng(d.value(12, "Height")), 2010);
    EXPECT_EQ(d.e->TablSectionCtrl(12)->SectionHeight(), 2010);
}

TEST(SectionDoor, BandFollowUps)
{
    SectionDoor d(0);
    d.section(12)->SetProperty(QStringLiteral("BorderStyle"), false, 0);
    // BorderStyle 0 was set directly in the section and left no record. Writing a border color
    // also writes BorderStyle, which is recorded before the color.
    d.e->SetSectionProps(12, QStringLiteral("BorderColor"), 255);
    ASSERT_EQ(d.records().size(), 2u);
    EXPECT_EQ(d.records()[0].PropertyName, QStringLiteral("BorderStyle"));
    EXPECT_EQ(d.records()[1].PropertyName, QStringLiteral("BorderColor"));

    d.e->SetSectionProps(12, QStringLiteral("BackColor"), 255);
    EXPECT_EQ(d.e->TablSectionCtrl(12)->BackColor(), 0xFFFFFF) << "a transparent band shows white";
    d.e->SetSectionProps(12, QStringLiteral("BackStyle"), 1);
    // With BackStyle 1 the band shows the stored back color 255 instead of white.
    EXPECT_EQ(d.e->TablSectionCtrl(12)->BackColor(), 255);

    d.e->SetSectionProps(12, QStringLiteral("Name"), QStringLiteral("Body"));
    EXPECT_EQ(d.e->TablSectionCtrl(12)->SectionName(), QStringLiteral("Body"));
}

TEST(SectionDoor, UndoOfAGroupSwitchedOffBringsItsControlsBackWhole)
{
    EditorFixture f;
    frmReportEditor* e = f.openSample();
    ASSERT_TRUE(e);
    engine::Report* r = e->Document().Report();
    QMap<QString, QString> streams;
    // Each control in header 2 or footer 22 is kept with its full XML stream, to compare after
    // undo. The sample must hold at least three such controls.
    for (const engine::ReportControl* c : *r->Controls())
        if (c->sectionType() == 2 || c->sectionType() == 22)
            streams.insert(c->name(), c->GetProperty(QStringLiteral("XMLStream")).toString());
    ASSERT_GE(streams.size(), 3);

    e->InitNewUndoGroup();
    // The question is preset to Yes, so switching the group off removes all these controls.
    f.dialogs.answer(true);
    e->SetSectionProps(2, QStringLiteral("IsGroup"), false);
    for (const QString& name : streams.keys())
        EXPECT_EQ(r->Controls()->Item(name), nullptr) << name.toStdString();
    EXPECT_FALSE(e->TablSectionCtrl(2)->IsVisible());

    e->Document().RunUndoAction(UndoActionUndo);
    EXPECT_TRUE(vb::CBool(r->Sections()->Item(2)->GetProperty(QStringLiteral("IsGroup"))));
    EXPECT_TRUE(e->TablSectionCtrl(2)->IsVisible());
    for (auto it = streams.begin(); it != streams.end(); ++it) {
        const engine::ReportControl* back = r->Controls()->Item(it.key());
        ASSERT_NE(back, nullptr) << it.key().toStdString();
        EXPECT_EQ(back->GetProperty(QStringLiteral("XMLStream")).toString(), it.value());
        // DesignLink gives the design index of the control that came back. Its design control must
        // exist and carry the control's name as Tag.
        const TablControl* design = e->TablCtl(e->Document().DesignLink(*back));
        ASSERT_NE(design, nullptr);
        EXPECT_EQ(design->Tag(), it.key());
    }

    e->Document().RunUndoAction(UndoActionRedo);
    for (const QString& name : streams.keys())
        EXPECT_EQ(r->Controls()->Item(name), nullptr) << name.toStdString();
    EXPECT_FALSE(vb::CBool(r->Sections()->Item(22)->GetProperty(QStringLiteral("IsGroup"))));
    // The redo removes the controls again and turns the footer's IsGroup off without a second
    // question, so the one recorded question is still the first.
    EXPECT_EQ(f.dialogs.callsOf(QStringLiteral("AskYesNo")).size(), 1u) << "the replay asks nothing";
}
