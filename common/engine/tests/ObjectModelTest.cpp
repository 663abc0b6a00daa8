// Names, geometry, groups, property access and the engine's settings.

#include "common/engine/tests/EngineTestSupport.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/PropertyBag.h"
#include "common/engine/PropertyTable.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportSection.h"
#include "common/registry/Registry.h"
#include "common/testsupport/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string_view>

using namespace engine;
using namespace enginetest;

namespace {

// Fixture whose tests each start from a report freshly opened by the engine, reached through the
// report field.
class ObjectModel : public ::testing::Test {
protected:
    // Opened when the fixture is built, so each test sees a new report with no controls and no
    // group bands. Tests that need more reports, or one to close themselves, open their own.
    ScopedReport report{ReportEngine::instance()->OpenReport()};
};

TEST_F(ObjectModel, NewReportHasTheFixedBandsAndIsUnchanged)
{
    // Collects the band indices in the order the sections collection yields them.
    std::vector<int> bands;
    for (ReportSection* s : *report->Sections())
        bands.push_back(s->index());
    // A new report has six bands: two at the top, 12 in the middle and three at the end. The
    // indices 2 to 11 and 13 to 22 are left for group headers and footers.
    EXPECT_EQ(bands, (std::vector<int>{0, 1, 12, 23, 24, 25}));
    // Index 2 is empty until a group is added, and 26 lies past the last band; both read as null
    // rather than failing.
    EXPECT_EQ(report->Sections()->Item(2), nullptr);
    EXPECT_EQ(report->Sections()->Item(26), nullptr);
    EXPECT_EQ(report->FileName(), "");
    EXPECT_FALSE(report->Changed());
    // The engine's collection finds the report by its ID, and the report's own "ReportID" property
    // reads the same number.
    EXPECT_EQ(ReportEngine::instance()->Reports().Item(report->ReportID()), report.report);
    EXPECT_EQ(report->GetProperty("ReportID").toInt(), report->ReportID());
}

TEST_F(ObjectModel, NamesAreUniqueWithoutRegardToCase)
{
    // The name is only proposed: NewControlName adds nothing, so asking twice gives the same
    // answer until a control takes it.
    EXPECT_EQ(report->NewControlName(ControlTypeLabel), "Label1");
    ReportControl* first = report->AddControl(SectionDetail, ControlTypeLabel);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name(), "Label1");
    // Each type has its own prefix, so the label taking 1 leaves "Text1" free for a text box.
    EXPECT_EQ(report->NewControlName(ControlTypeLabel), "Label2");
    EXPECT_EQ(report->NewControlName(ControlTypeTextBox), "Text1");

    bool unique = true;
    // Uniqueness ignores case, so "LABEL1" collides with "Label1"; this form writes its answer
    // into the flag.
    report->IsUniqueName("LABEL1", unique);
    EXPECT_FALSE(unique);
    report->IsUniqueName("Label2", unique);
    EXPECT_TRUE(unique);

    ReportControl* second = report->AddControl(SectionDetail, ControlTypeTextBox, "Amount");
    ASSERT_NE(second, nullptr);
    ErrorRecorder errors;
    errors.watch(report.report);
    // A name differing only in case is refused: AddControl returns null and raises exactly one
    // error through the report, which the recorder counts.
    EXPECT_EQ(report->AddControl(SectionDetail, ControlTypeLabel, "amount"), nullptr);
    EXPECT_EQ(errors.errors().size(), 1u);

    bool ok = true;
    // Renaming onto a taken name, in any case, fails through the flag and leaves the control's
    // name as it was. Setting "Name" goes through the same check and returns false.
    report->RenameControl("Amount", "label1", ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(second->name(), "Amount");
    EXPECT_FALSE(second->SetProperty("Name", "Label1"));
    report->RenameControl("Amount", "AMOUNT", ok); // only the case changes
    EXPECT_TRUE(ok);
    // The case-only rename above did not collide with the control itself, and a later rename finds
    // it under its new spelling.
    report->RenameControl("AMOUNT", "Total", ok);
    EXPECT_TRUE(ok);
    // After the rename, the new name is found in lower case, while the old one finds nothing and
    // is free again.
    EXPECT_EQ(report->Controls()->Item("total"), second);
    EXPECT_EQ(report->Controls()->Item("Amount"), nullptr);
    EXPECT_TRUE(report->IsUniqueName("Amount"));
    // Renaming a name that no control bears fails rather than creating a control.
    report->RenameControl("Missing", "Other", ok);
    EXPECT_FALSE(ok);

    // Removal is by name. A second removal of the same name finds nothing and returns false,
    // leaving only the first label.
    EXPECT_TRUE(report->RemoveControl("Total"));
    EXPECT_FALSE(report->RemoveControl("Total"));
    EXPECT_EQ(report->Controls()->Count(), 1);
}

// A control is found by its name in any spelling, as a search of all the
// controls comparing lower-case names finds it, through adds, renames (of
// the case only too), removes, a reorder and a load: the spellings a
// control no longer bears find nothing.
TEST_F(ObjectModel, ControlsAreFoundByNameInAnySpellingThroughEveryChange)
{
    // Reference model: a plain scan of all controls comparing QString lower-case forms. The
    // collection's name lookup is checked against it after every step.
    const auto searched = [&](const QString& name) -> ReportControl* {
        for (ReportControl* control : *report->Controls())
            if (control->name().toLower() == name.toLower())
                return control;
        return nullptr;
    };
    // Spellings asked after every step, including names beyond ASCII and one that no control ever
    // bears. Each must agree with the scan, null or not.
    const QStringList asked = {"Amount", "amount", "AMOUNT", "Total", "total", "Größe", "GRÖSSE", "größe",
                               "ÄRGER", "ärger", "Label1", "label1", "Kelvin\u212A", "KelvinK", "Missing"};
    // Checks every asked spelling and tags any failure with the step's label, so the failing stage
    // shows in the output.
    const auto agree = [&](const char* step) {
        for (const QString& name : asked)
            EXPECT_EQ(report->Controls()->Item(name), searched(name)) << step << " " << name.toStdString();
    };
    bool ok = true;
    // The first control takes the proposed name "Label1"; the others are named explicitly.
    report->AddControl(SectionDetail, ControlTypeLabel);
    report->AddControl(SectionDetail, ControlTypeTextBox, "Amount");
    report->AddControl(SectionDetail, ControlTypeTextBox, "Größe");
    report->AddControl(SectionDetail, ControlTypeTextBox, "Ärger");
    report->AddControl(SectionDetail, ControlTypeTextBox, QStringLiteral("Kelvin\u212A"));
    agree("added");
    // A case-only rename, asked for by a lower-case spelling of the old name.
    report->RenameControl("amount", "AMOUNT", ok);
    ASSERT_TRUE(ok);
    agree("case renamed");
    report->RenameControl("AMOUNT", "Total", ok);
    ASSERT_TRUE(ok);
    agree("renamed");
    EXPECT_EQ(report->Controls()->Item("Amount"), nullptr);
    // Only agreement with the scan is checked after this rename, not its flag.
    report->RenameControl("ärger", "ÄRGER", ok);
    agree("renamed beyond ASCII");
    EXPECT_TRUE(report->RemoveControl("Label1"));
    agree("removed");
    EXPECT_EQ(report->Controls()->Item("Label1"), nullptr);
    // ZOrder changes the collection's order, which name lookups must not depend on.
    report->Controls()->Item("Total")->ZOrder(1);
    agree("reordered");
    QTemporaryDir dir;
    const QString path = dir.filePath("names.tlp");
    ASSERT_TRUE(report->Save(path));
    // After a save and reload, every spelling must find in the loaded report a control with the
    // same name the scan finds in the original. Names are compared because the loaded controls are
    // other objects.
    ScopedReport loaded{ReportEngine::instance()->OpenReport(path)};
    ASSERT_TRUE(loaded.report);
    for (const QString& name : asked) {
        const ReportControl* found = loaded->Controls()->Item(name);
        const ReportControl* original = searched(name);
        EXPECT_EQ(found ? found->name() : QString(), original ? original->name() : QString()) << "loaded " << name.toStdString();
    }
}

// The name a new control of the type gets is the first free number after
// its prefix, whatever was added, removed or renamed before.
QString firstFreeByTrying(Report& report, int type)
{
    // Tries 1, 2, 3 and so on until IsUniqueName accepts the name, so the loop ends at the first
    // free number. Uniqueness spans all controls, so a text box named like a label blocks that
    // number too.
    for (int n = 1;; ++n)
        if (const QString name = controlNamePrefix(type) + QString::number(n); report.IsUniqueName(name))
            return name;
}

TEST_F(ObjectModel, NewNamesTakeTheFirstFreeNumberAfterRemovesAndRenames)
{
    // One step of the scenario: a change applied to the report and the label name expected
    // afterwards. Steps run in order on the same report, so each expectation depends on all
    // earlier steps.
    struct Step {
        const char* what;
        std::function<void(Report&)> change;
        const char* label; // the next label's name afterwards
    };
    // Captured by reference in the rename lambdas; its result is not checked here.
    bool ok = false;
    // Trace: six labels leave 7 next. Removing 4 and 2 frees both, and the next add takes the
    // lower, 2, leaving 4. Renaming Label6 to Label4 leaves 1 to 5 taken, so 6 is next. "Label06"
    // does not count as 6, and a text box named "Label5" blocks 5 for labels too.
    const Step steps[] = {
        {"six labels", [](Report& r) { for (int i = 0; i < 6; ++i) r.AddControl(SectionDetail, ControlTypeLabel); },
         "Label7"},
        {"the fourth removed", [](Report& r) { r.RemoveControl("Label4"); }, "Label4"},
        {"the second removed too", [](Report& r) { r.RemoveControl("label2"); }, "Label2"},
        {"one added takes the lower", [](Report& r) { r.AddControl(SectionDetail, ControlTypeLabel); }, "Label4"},
        {"a rename frees a number",
         [&](Report& r) { r.RenameControl("Label1", "Heading", ok); }, "Label1"},
        {"a rename takes it again", [&](Report& r) { r.RenameControl("Heading", "LABEL1", ok); }, "Label4"},
        {"a rename takes the next", [&](Report& r) { r.RenameControl("Label6", "Label4", ok); }, "Label6"},
        {"a name with a leading zero is another name",
         [](Report& r) { r.AddControl(SectionDetail, ControlTypeLabel, "Label06"); r.RemoveControl("Label5"); },
         "Label5"},
        {"an untyped name takes no label's number",
         [](Report& r) { r.AddControl(SectionDetail, ControlTypeTextBox, "Label5"); }, "Label6"},
        {"a move to the front keeps the names",
         [](Report& r) { r.PlaceControl("Label3", 0); }, "Label6"},
        {"labels up to the highest", [](Report& r) { r.AddControl(SectionDetail, ControlTypeLabel); r.AddControl(SectionDetail, ControlTypeLabel); },
         "Label8"},
        {"every control removed",
         [](Report& r) {
             // Removes from the front until none are left; the numbering then starts again at 1.
             while (r.Controls()->Count() > 0)
                 r.RemoveControl(r.Controls()->Item(0)->name());
         },
         "Label1"},
    };
    // After each step the proposed label name is checked, and for three types the proposed name
    // must equal the brute-force search.
    for (const Step& step : steps) {
        // Names the step in any failure message.
        SCOPED_TRACE(step.what);
        step.change(*report.report);
        EXPECT_EQ(report->NewControlName(ControlTypeLabel), step.label);
        for (int type : {ControlTypeLabel, ControlTypeTextBox, ControlTypeLine})
            EXPECT_EQ(report->NewControlName(type), firstFreeByTrying(*report.report, type));
    }

    // A long mixed run of adds, removes and renames agrees with trying each
    // number in turn.
    unsigned seed = 7;
    // Fixed-seed linear congruential generator, so every run takes the same steps. Dividing by
    // 65536 drops the low bits before the modulo picks a value below bound.
    auto next = [&](unsigned bound) { return (seed = seed * 1103515245u + 12345u) / 65536u % bound; };
    const int types[] = {ControlTypeLabel, ControlTypeTextBox};
    // Half the steps add a control, a quarter remove a random one, and a quarter rename a random
    // one to a prefix plus a number from 1 to 60. These renames often collide with existing names
    // or land on the number the next name would take.
    for (int i = 0; i < 3000; ++i) {
        const int type = types[next(2)];
        const int count = report->Controls()->Count();
        switch (next(4)) {
        case 0:
        case 1: report->AddControl(SectionDetail, type); break;
        case 2:
            if (count > 0)
                report->RemoveControl(report->Controls()->Item(int(next(unsigned(count))))->name());
            break;
        default:
            if (count > 0)
                report->RenameControl(report->Controls()->Item(int(next(unsigned(count))))->name(),
                                      controlNamePrefix(type) + QString::number(next(60) + 1), ok);
        }
        // ASSERT stops at the first disagreement and reports the step, since later steps would
        // build on a wrong state.
        ASSERT_EQ(report->NewControlName(type), firstFreeByTrying(*report.report, type)) << "step " << i;
    }
}

TEST_F(ObjectModel, NewNamesCostTheSameHoweverManyControlsThereAre)
{
    // Each new name once tried every number from 1: 5,000 controls tried a
    // million names.
    const double ratio = testsupport::fourfoldCostRatio(500, [](int n) {
        // Each timed run opens its own report, builds n controls alternating text boxes and
        // labels, and asks for one more label name.
        ScopedReport fresh{ReportEngine::instance()->OpenReport()};
        for (int i = 0; i < n; ++i)
            fresh->AddControl(SectionDetail, i % 2 ? ControlTypeLabel : ControlTypeTextBox);
        ASSERT_EQ(fresh->Controls()->Count(), n);
        // Labels are the odd i, so for even n there are n/2 labels numbered 1 to n/2 and the next
        // is n/2+1: Label251 for n = 500.
        ASSERT_EQ(fresh->NewControlName(ControlTypeLabel), controlNamePrefix(ControlTypeLabel) + QString::number(n / 2 + 1));
    });
    // Going by the message, the ratio is the time for four times the controls over the time for
    // the base count. Proportional growth gives about 4 and growth with the square about 16; 8
    // separates the two with room for noise.
    EXPECT_LT(ratio, 8.0) << "four times the controls cost " << ratio << " times the time";
}

TEST_F(ObjectModel, ControlsLeaveWithoutASearchOfTheReportsChildrenAndGoWithTheReport)
{
    // A control that were a child of its report would be looked for among
    // all of the report's children as it goes: taking out half of 8,000
    // controls searched the children 4,000 times. The report hears of every
    // child that comes or goes: of none as controls come and go.
    class ChildNews : public QObject {
    public:
        // Counts the child-added and child-removed events the report receives.
        int heard = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved)
                ++heard;
            // Returning false lets each event go on to the report unchanged; the filter only
            // observes.
            return false;
        }
    };
    // A report of its own rather than the fixture's, because it is closed below to watch its
    // controls go.
    Report* fresh = ReportEngine::instance()->OpenReport();
    ChildNews news;
    fresh->installEventFilter(&news);
    // 30 controls go in the detail band and 10 in the page header, so the removals below act on
    // one band while others hold controls.
    for (int i = 0; i < 40; ++i)
        fresh->AddControl(i < 30 ? SectionDetail : SectionPageHeader, ControlTypeLabel);
    std::vector<ReportControl*> half;
    // Every second one of the first 30, 15 in all, removed in one batch call that returns how many
    // it took out.
    for (int i = 0; i < 30; i += 2)
        half.push_back(fresh->Controls()->Item(i));
    EXPECT_EQ(fresh->RemoveControls(half), 15);
    // One more removal by name, leaving 40 - 15 - 1 = 24.
    EXPECT_TRUE(fresh->RemoveControl(fresh->Controls()->Item(0)->name()));
    EXPECT_EQ(news.heard, 0) << "controls came to or left the report's children";
    // Removed before the close, so only the adds and removes above were counted.
    fresh->removeEventFilter(&news);

    // Those still held go with the report.
    int gone = 0;
    const int held = fresh->Controls()->Count();
    ASSERT_EQ(held, 24);
    // Each remaining control counts its own destruction; closing the report must destroy all 24.
    for (ReportControl* control : *fresh->Controls())
        QObject::connect(control, &QObject::destroyed, [&gone] { ++gone; });
    ReportEngine::instance()->CloseReport(fresh);
    EXPECT_EQ(gone, held);
}

TEST_F(ObjectModel, AddControlRefusesUnknownBandsAndTypes)
{
    ErrorRecorder errors;
    errors.watch(report.report);
    // Band 5 is a group header index, but no group exists at that level, so it is refused with an
    // error, as the two unknown types are.
    EXPECT_EQ(report->AddControl(5, ControlTypeLabel), nullptr);  // no such group band
    EXPECT_EQ(report->AddControl(SectionDetail, 99), nullptr);
    EXPECT_EQ(report->AddControl(SectionDetail, 200), nullptr);
    EXPECT_EQ(errors.errors().size(), 3u);
    // The untyped kind is accepted and named with the generic prefix.
    ReportControl* untyped = report->AddControl(SectionDetail, ControlTypeNone);
    ASSERT_NE(untyped, nullptr);
    EXPECT_EQ(untyped->name(), "Control1");
}

TEST_F(ObjectModel, MissingPropertiesReadAsName)
{
    ReportControl* label = report->AddControl(SectionDetail, ControlTypeLabel);
    // Reports, sections and controls all read an unknown name as the text "#NAME", not as an
    // invalid value. The section's read takes an extra flag, as its other reads do.
    EXPECT_EQ(report->GetProperty("NoSuchThing"), QVariant(QStringLiteral("#NAME")));
    EXPECT_EQ(report->Sections()->Item(12)->GetProperty("NoSuchThing", false), QVariant(QStringLiteral("#NAME")));
    EXPECT_EQ(label->GetProperty("NoSuchThing"), QVariant(QStringLiteral("#NAME")));
    // Table properties read their defaults with the Variant types.
    EXPECT_EQ(label->GetProperty("BorderWidth").typeId(), QMetaType::Short);
    EXPECT_EQ(label->GetProperty("BackColor").typeId(), QMetaType::Int);
    EXPECT_EQ(label->GetProperty("VisibleInEditor"), QVariant(true));
    // A control's font name defaults to empty text, while the report has a default of its own.
    EXPECT_EQ(label->GetProperty("FontName").toString(), "");
    EXPECT_EQ(report->GetProperty("FontName").toString(), "Tahoma");
    // Raw attributes: "!" reads and writes past the table.
    EXPECT_FALSE(report->GetProperty("!ConnType").isValid());
    report->SetProperty("!ConnType", 3);
    EXPECT_EQ(report->GetProperty("!conntype").toInt(), 3);
    // A name the caller invents is kept.
    label->SetProperty("MyNote", "x");
    // A name that is not in the table is stored as given and read back without regard to case.
    EXPECT_EQ(label->GetProperty("mynote").toString(), "x");
}

// Names are read in any case; the control's own keys too. A name too long
// or spelt beyond ASCII is lowered the slow way and reads the same.
TEST_F(ObjectModel, PropertyNamesReadInAnyCase)
{
    ReportControl* box = report->AddControl(SectionDetail, ControlTypeTextBox, "Amount");
    ASSERT_NE(box, nullptr);
    box->SetProperty("caption", "Betrag");
    box->SetProperty("FONTSIZE", 12);
    // Stored in lower case and asked for in upper case, so the match depends on folding the case
    // of all 60 characters.
    const QString longName = QString(60, QLatin1Char('X'));
    box->SetProperty(longName.toLower(), "long");
    box->SetProperty(QStringLiteral("\u00C4nderung"), "umlaut");
    // Each case pairs a spelling with the expected value. Values are compared as text, so a stored
    // 12 and an expected 12.0 agree.
    const struct {
        QString name;
        QVariant expected;
    } cases[] = {
        {"Caption", "Betrag"},
        {"CAPTION", "Betrag"},
        {"cApTiOn", "Betrag"},
        {"FontSize", 12.0},
        {"fontsize", 12.0},
        {"Name", "Amount"},
        {"NAME", "Amount"},
        {"controlType", ControlTypeTextBox},
        {"SECTIONTYPE", SectionDetail},
        {longName, "long"},
        {QStringLiteral("\u00E4NDERUNG"), "umlaut"},
        {QStringLiteral("Capti\u00F3n"), QStringLiteral("#NAME")},
    };
    // The last case differs from "Caption" in a letter beyond ASCII, not only in case, so it is
    // another name and reads as "#NAME".
    for (const auto& c : cases)
        EXPECT_EQ(box->GetProperty(c.name).toString(), c.expected.toString()) << c.name.toStdString();
    ReportSection* detail = report->Sections()->Item(SectionDetail);
    // Sections take a flag between name and value on writes as on reads; the case of the name is
    // ignored both ways.
    detail->SetProperty("height", false, 777);
    EXPECT_EQ(detail->GetProperty("HEIGHT", false).toInt(), 777);
    EXPECT_EQ(detail->GetProperty("sectionTYPE", false).toInt(), SectionDetail);
    report->SetProperty("RECORDSOURCE", "sales");
    EXPECT_EQ(report->GetProperty("recordsource").toString(), "sales");
}

// File texts read as numbers: the plain ones the files write are read in
// place, every text gives what the general conversion gives.
TEST(PropertyText, NumbersReadAsTheGeneralConversionReadsThem)
{
    // Plain digits, signs, exponents, surrounding spaces, separators, overflow and underflow,
    // special words, hex, malformed forms, a 70-digit run and characters beyond ASCII.
    const QString texts[] = {
        "1440", "-1", "0", "-0", "0.5", ".5", "1.", "00012", "1e5", "1E+20", "2.5e-3", "0.1", "123456789.123456789",
        "1797693134862315708145274237317043567981e269", "4.9e-324", " 12 ", "\t7\n", "+3", "1,5", "1 000", "abc", "",
        "1e999", "1e-400", "inf", "-inf", "nan", "0x10", "1-2", "--1", "-", ".", "e5", "1e", "1.2.3",
        QString(70, QLatin1Char('9')), QStringLiteral("\u0663"), QStringLiteral("\uFF11"),
    };
    for (const QString& text : texts) {
        bool ok = false, expectedOk = false;
        const double value = numberFromText(text, &ok);
        const double expected = text.trimmed().toDouble(&expectedOk);
        EXPECT_EQ(ok, expectedOk) << text.toStdString();
        if (ok && expectedOk) {
            // Signs are compared separately because -0 and 0 are equal as doubles: "-0" must read
            // as negative zero when the reference does.
            EXPECT_EQ(std::signbit(value), std::signbit(expected)) << text.toStdString();
        }
        // NaN never equals itself, so for "nan" only the flag and the sign are compared.
        if (ok && expectedOk && !std::isnan(expected)) {
            EXPECT_EQ(value, expected) << text.toStdString();
        }
    }
    // Whole numbers: plain digits, and texts that only the conversion reads.
    const struct {
        QString text;
        ValueKind kind;
        QVariant expected; // invalid: not a number of that kind
    } wholes[] = {
        {"4294967295", ValueKind::Long, QVariant::fromValue<qint32>(-1)},
        {"-2147483648", ValueKind::Long, QVariant::fromValue<qint32>(-2147483647 - 1)},
        {"4294967296", ValueKind::Long, QVariant()},
        {"99999999999999999999", ValueKind::Long, QVariant()},
        {"12.5", ValueKind::Integer, QVariant::fromValue<qint16>(12)},
        {"13.5", ValueKind::Integer, QVariant::fromValue<qint16>(14)},
        {" +7 ", ValueKind::Integer, QVariant::fromValue<qint16>(7)},
        {"-32769", ValueKind::Integer, QVariant()},
        {"-", ValueKind::Integer, QVariant()},
        {"0", ValueKind::Boolean, QVariant(false)},
        {"-1", ValueKind::Boolean, QVariant(true)},
        {"1e3", ValueKind::Long, QVariant::fromValue<qint32>(1000)},
    };
    // Long takes texts up to 4294967295 and wraps them into the signed range, so that text reads
    // as -1 and 4294967296 is refused. Integer rounds halves to even, 12.5 to 12 and 13.5 to 14,
    // and refuses -32769, below 16 bits. Boolean reads 0 as false and -1 as true. "1e3" gives a
    // Long of 1000 because the general conversion reads it.
    for (const auto& c : wholes) {
        bool ok = false;
        const QVariant value = valueFromText(c.kind, c.text, &ok);
        // A case must succeed exactly when its expected value is valid.
        EXPECT_EQ(ok, c.expected.isValid()) << c.text.toStdString();
        if (ok && c.expected.isValid()) {
            EXPECT_EQ(value, c.expected) << c.text.toStdString();
        }
    }
}

TEST_F(ObjectModel, ColumnCountIsTheNumberOfPageColumns)
{
    // The design view asks for "ColumnCount"; the file keeps one attribute.
    EXPECT_EQ(report->GetProperty("ColumnCount").toInt(), 1);
    // Writing either name changes the one stored attribute, so each reads back what the other
    // wrote.
    report->SetProperty("ColumnCount", 3);
    EXPECT_EQ(report->GetProperty("PageColumns").toInt(), 3);
    report->SetProperty("PageColumns", 2);
    EXPECT_EQ(report->GetProperty("ColumnCount").toInt(), 2);
}

TEST_F(ObjectModel, PositionsAreWholeTwipsAndNeverNegative)
{
    ReportControl* c = report->AddControl(SectionDetail, ControlTypeLabel);
    const struct {
        QVariant written;
        int read;
    } cases[] = {{-120, 0}, {100.5f, 100}, {101.5, 102}, {QStringLiteral("1440"), 1440}, {QVariant(true), 0}};
    for (const auto& c2 : cases) {
        ASSERT_TRUE(c->SetProperty("Top", c2.written));
        EXPECT_EQ(c->GetProperty("Top").toInt(), c2.read) << c2.written.toString().toStdString();
    }
    // Text that is not a number is refused, and the last good value stays: 0, from the boolean
    // write.
    EXPECT_FALSE(c->SetProperty("Top", "high"));
    EXPECT_EQ(c->GetProperty("Top").toInt(), 0);
}

TEST_F(ObjectModel, MinHeightAndMinReportWidthFollowTheControls)
{
    ReportSection* detail = report->Sections()->Item(SectionDetail);
    // An empty band and an empty report both read 0.
    EXPECT_EQ(detail->MinHeight(), 0);
    EXPECT_EQ(report->MinReportWidth(), 0);
    ReportControl* a = report->AddControl(SectionDetail, ControlTypeLabel);
    a->SetProperty("Top", 100);
    a->SetProperty("Height", 300);
    a->SetProperty("Left", 2000);
    a->SetProperty("Width", 1000);
    ReportControl* b = report->AddControl(SectionDetail, ControlTypeLine);
    b->SetProperty("Top", 50);
    b->SetProperty("Height", 600);
    b->SetProperty("Left", 0);
    b->SetProperty("Width", 500);
    ReportControl* layout = report->AddControl(SectionPageLayout, ControlTypeLabel);
    layout->SetProperty("Left", 20000); // the page layout band spans the page, not the report
    // MinHeight is the lowest bottom edge: the line's 50 + 600 = 650 beats the label's 100 + 300 =
    // 400. MinReportWidth is the rightmost edge: the label's 2000 + 1000 = 3000 beats the line's
    // 500, and the layout control at 20000 is not counted.
    EXPECT_EQ(detail->MinHeight(), 650);
    EXPECT_EQ(report->MinReportWidth(), 3000);
    EXPECT_EQ(report->Sections()->Item(SectionPageHeader)->MinHeight(), 0);
    // Moving the line by writing SectionType updates both bands: detail falls to the label's 400
    // and the page header rises to 650.
    b->SetProperty("SectionType", SectionPageHeader);
    EXPECT_EQ(detail->MinHeight(), 400);
    EXPECT_EQ(report->Sections()->Item(SectionPageHeader)->MinHeight(), 650);
    // 7 is a group band with no group, so the write is refused and the line stays in the page
    // header, leaving one control in detail.
    EXPECT_FALSE(b->SetProperty("SectionType", 7));
    EXPECT_EQ(detail->GetProperty("ControlCount", false).toInt(), 1);
}

// A band's lowest edge follows every way a control's top or height is
// written after it was read, and stays through a write of anything else.
TEST(ObjectModelEdge, ABandsLowestEdgeFollowsEveryWriteAfterItWasRead)
{
    // Writes through the table entry found by findAttribute rather than by a name lookup.
    const auto byEntry = [](const char* attribute, QVariant value) {
        return [=](ReportControl& c) { return c.SetProperty(*findAttribute(ObjectKind::Control, attribute), value); };
    };
    // Writes through the name lookup, including the "!" raw form.
    const auto byName = [](const char* name, QVariant value) {
        return [=](ReportControl& c) { return c.SetProperty(QString::fromLatin1(name), value); };
    };
    const struct {
        const char* what;
        std::function<bool(ReportControl&)> write;
        qint32 edge; // top 100 and height 300 before
    } cases[] = {
        {"left by its entry", byEntry("left", 900.0f), 400},
        {"width by its entry", byEntry("width", 900.0f), 400},
        {"caption by its entry", byEntry("caption", QStringLiteral("x")), 400},
        {"top by its entry", byEntry("top", 700.0f), 1000},
        {"height by its entry", byEntry("height", 50.0f), 150},
        {"top reset by its entry", byEntry("top", QVariant()), 300},
        {"top by name", byName("Top", 250), 550},
        {"height as the raw attribute", byName("!height", QVariant::fromValue<qint32>(900)), 1000},
        {"left by name", byName("Left", 250), 400},
        {"top in the bag", [](ReportControl& c) { c.properties().set("top", QVariant::fromValue<qint32>(20)); return true; }, 320},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh report, so a write in one case cannot leak into the next.
        ScopedReport report{ReportEngine::instance()->OpenReport()};
        ReportControl* control = report->AddControl(SectionDetail, ControlTypeLabel);
        control->SetProperty("Top", 100);
        control->SetProperty("Height", 300);
        ReportSection* detail = report->Sections()->Item(SectionDetail);
        // The edge is read before the write, so the check below shows the write reaches a band
        // that has already worked out its edge.
        ASSERT_EQ(detail->MinHeight(), 400);
        ASSERT_TRUE(c.write(*control));
        EXPECT_EQ(detail->MinHeight(), c.edge);
        // The expected edge is top plus height as the control reads them: resetting top to an
        // invalid value gives 0 + 300, and the bag write of 20 gives 320.
        EXPECT_EQ(control->intProperty("top") + control->intProperty("height"), c.edge);
    }
}

TEST_F(ObjectModel, ChangedFollowsEditsButNotSessionLinks)
{
    ReportControl* c = report->AddControl(SectionDetail, ControlTypeLabel);
    // Clears the flag set by the add, so only the writes below count.
    report->SetChanged(false);
    // Session-link properties on the control, the report and a section (edit index, highlight,
    // refresh request, friend-object choice) leave the report unchanged.
    c->SetProperty("EditControlIndex", 4);
    c->SetProperty("HighLighted", true);
    report->SetProperty("NeedRefresh", true);
    report->SetProperty("GetFriendObject", "SortedControls");
    report->Sections()->Item(12)->SetProperty("HighLighted", false, true);
    EXPECT_FALSE(report->Changed());
    // A caption write is an edit and sets the flag; so is a band height write below.
    c->SetProperty("Caption", "x");
    EXPECT_TRUE(report->Changed());
    report->SetChanged(false);
    report->Sections()->Item(12)->SetProperty("Height", false, 900);
    EXPECT_TRUE(report->Changed());
}

TEST_F(ObjectModel, GroupsAddRemoveAndMoveWithTheirControls)
{
    std::vector<int> dropped;
    // Records each band index the report announces as dropped.
    QObject::connect(report.report, &Report::SectionDropped, [&dropped](int index) { dropped.push_back(index); });
    // The first group takes level 2 and brings its footer at 22. A header at level h pairs with
    // the footer at 24 - h, so level 3 pairs with 21 below.
    ReportSection* first = report->AddGroup(2, "[a]");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->index(), 2);
    EXPECT_NE(report->Sections()->Item(22), nullptr);
    ASSERT_NE(report->AddGroup(3, "[b]"), nullptr);
    // With levels 2 and 3 in use, only the next level, 4, or an existing level is accepted.
    EXPECT_EQ(report->AddGroup(5, "[gap]"), nullptr); // only count + 2 or an existing level
    ReportControl* inB = report->AddControl(3, ControlTypeLabel, "InB");
    ReportControl* inBFooter = report->AddControl(21, ControlTypeLabel, "InBFooter");

    // Inserting before level b pushes it (and its controls) one level down.
    ReportSection* inserted = report->AddGroup(3, "[new]");
    ASSERT_NE(inserted, nullptr);
    // There are now three levels. The control in b's header moves from 3 to 4 and its footer
    // control from 21 to 20, and b's value source follows it to level 4.
    EXPECT_EQ(report->GroupLevelCount(), 3);
    EXPECT_EQ(inB->sectionType(), 4);
    EXPECT_EQ(inBFooter->sectionType(), 20);
    EXPECT_EQ(report->Sections()->Item(4)->GetProperty("ValueSource", false).toString(), "[b]");

    // Moving level 4 up swaps it with 3, which brings b and its controls back to 3 and 21.
    ASSERT_TRUE(report->MoveGroup(4, true));
    EXPECT_EQ(inB->sectionType(), 3);
    EXPECT_EQ(inBFooter->sectionType(), 21);
    EXPECT_EQ(report->Sections()->Item(3)->GetProperty("ValueSource", false).toString(), "[b]");
    EXPECT_EQ(report->Sections()->Item(4)->GetProperty("ValueSource", false).toString(), "[new]");
    // The top level cannot move up, and the last level cannot move down.
    EXPECT_FALSE(report->MoveGroup(2, true));
    EXPECT_FALSE(report->MoveGroup(4, false));

    // Removing level 3 drops its header and footer, announced as 3 and 21, takes their controls
    // with them and moves the lower level up into 3.
    ASSERT_TRUE(report->RemoveGroup(3));
    EXPECT_EQ(dropped, (std::vector<int>{3, 21}));
    EXPECT_EQ(report->Controls()->Item("InB"), nullptr);
    EXPECT_EQ(report->GroupLevelCount(), 2);
    EXPECT_EQ(report->Sections()->Item(3)->GetProperty("ValueSource", false).toString(), "[new]");
    EXPECT_EQ(report->Sections()->Item(4), nullptr);
    EXPECT_FALSE(report->RemoveGroup(4));

    // Levels 4 to 11 fill the rest, ten groups in all; level 12 lies past the group range and is
    // refused.
    for (int level = 4; level <= 11; ++level)
        ASSERT_NE(report->AddGroup(level, "[x]"), nullptr);
    EXPECT_EQ(report->AddGroup(12, "[eleventh]"), nullptr);
}

TEST_F(ObjectModel, FriendObjectSortsByBandTopAndLeft)
{
    const struct {
        const char* name;
        int band, top, left;
    } placed[] = {{"D2", 12, 100, 50}, {"H", 1, 500, 0}, {"D1", 12, 100, 10}, {"D0", 12, 0, 900}};
    for (const auto& p : placed) {
        ReportControl* c = report->AddControl(p.band, ControlTypeLabel, p.name);
        c->SetProperty("Top", p.top);
        c->SetProperty("Left", p.left);
    }
    const auto names = [this] {
        QStringList out;
        // FriendObject yields controls in the order chosen by the GetFriendObject property.
        for (ReportControl* c : *report->FriendObject())
            out << c->name();
        return out.join(',');
    };
    report->SetProperty("GetFriendObject", "SortedControls");
    EXPECT_EQ(names(), "H,D0,D1,D2");
    report->SetProperty("GetFriendObject", "BackSortedControls");
    EXPECT_EQ(names(), "D2,D1,D0,H");

    // sortedControls always yields the forward order; it neither reads nor changes the
    // GetFriendObject choice.
    QStringList sorted;
    for (ReportControl* c : report->sortedControls())
        sorted << c->name();
    EXPECT_EQ(sorted.join(','), "H,D0,D1,D2") << "the sorted order whatever GetFriendObject says";
    EXPECT_EQ(report->GetProperty("GetFriendObject").toString(), "BackSortedControls");
    EXPECT_EQ(names(), "D2,D1,D0,H");
}

// Controls at the same place keep the collection's order; a place stored
// below zero or kept only as the file's text sorts as it reads.
TEST_F(ObjectModel, SortedControlsKeepTheCollectionOrderAtTheSamePlace)
{
    const struct {
        const char* name;
        int band;
        QVariant top, left; // invalid: kept as "#NULL#"
    } placed[] = {
        {"A", 12, 100, 10},  {"B", 12, 100, 10}, {"C", 1, 0, 0},          {"Z", 12, 100, 10},
        {"N", 12, -5, 0},    {"K", 12, {}, 20},  {"L", 12, 100, 0x7fffffff}, {"M", 12, 100, int(0x80000000u)},
    };
    for (const auto& p : placed) {
        ReportControl* c = report->AddControl(p.band, ControlTypeLabel, p.name);
        ASSERT_NE(c, nullptr) << p.name;
        // Valid values are set directly; invalid ones are stored as the file's "#NULL#" text.
        for (const auto& [attribute, value] : {std::pair{"top", p.top}, std::pair{"left", p.left}}) {
            if (value.isValid())
                c->properties().set(attribute, value);
            else
                c->properties().setFromFile(ObjectKind::Control, attribute, "#NULL#");
        }
    }
    const auto order = [this] {
        QStringList names;
        for (ReportControl* c : report->sortedControls())
            names << c->name();
        return names.join(',');
    };
    // C leads, from band 1. In band 12, N's top of -5 comes first and K's top, kept as text, sorts
    // before 100. At top 100, M's lowest left comes first, then A, B and Z at the same place in
    // the order added, and L's highest left comes last.
    EXPECT_EQ(order(), "C,N,K,M,A,B,Z,L");
    // ZOrder(0) moves A to the end of the collection, so among the three tied controls it now
    // comes last.
    report->Controls()->Item(QStringLiteral("A"))->ZOrder(0);
    EXPECT_EQ(order(), "C,N,K,M,B,Z,A,L");
}

// A file's attribute is read from its UTF-8 bytes as from its text: the
// same value of the same type, kept as text or not, taken or refused, for
// every kind of property and the ways a file may write a value.
TEST(PropertyBagReading, BytesReadAsTheirText)
{
    const struct {
        ObjectKind kind;
        const char* attribute;
    } attributes[] = {
        {ObjectKind::Control, "left"},          // whole twips
        {ObjectKind::Report, "pageorientation"}, // Integer
        {ObjectKind::Control, "backcolor"},     // Long, signed or unsigned
        {ObjectKind::Control, "fontsize"},      // Single
        {ObjectKind::Report, "paperwidth"},     // Double
        {ObjectKind::Control, "fontbold"},      // Boolean
        {ObjectKind::Control, "caption"},       // Text
        {ObjectKind::Control, "custom"},        // none of the table's
    };
    const char* texts[] = {"1440", "-1", "0", "-0", "007", "1440.5", "2.5", "-2.5", "1e3", "1E-2", ".5", "5.", "+5",
                           " 12", "12 ", "", "#NULL#", "True", "False", "true", "FALSE", "abc", "1-2", "-", "e5",
                           "99999999999", "4294967295", "4294967296", "-2147483648", "-2147483649", "32767", "32768",
                           "-32769", "31681", "1.5e400", "nan", "inf", "0x10", "Gr\xC3\xBC\xC3\x9F" "e",
                           "123456789012345678901234567890123456789012345678901234567890123456789"};
    for (const auto& a : attributes)
        for (const char* text : texts) {
            SCOPED_TRACE(std::string(a.attribute) + " = \"" + text + "\"");
            PropertyBag fromText, fromBytes;
            // The same text goes once as a decoded string and once as raw UTF-8 bytes into two
            // fresh bags.
            const bool tookText = fromText.setFromFile(a.kind, a.attribute, QString::fromUtf8(text));
            const bool tookBytes = fromBytes.setFromFileUtf8(a.kind, a.attribute, text);
            EXPECT_EQ(tookBytes, tookText);
            // ASSERT keeps the loop below from indexing past the shorter list when the entry
            // counts differ.
            ASSERT_EQ(fromBytes.entries().size(), fromText.entries().size());
            for (size_t i = 0; i < fromText.entries().size(); ++i) {
                const PropertyBag::Entry& t = fromText.entries()[i];
                const PropertyBag::Entry& b = fromBytes.entries()[i];
                EXPECT_EQ(b.attribute, t.attribute);
                EXPECT_EQ(b.keptText, t.keptText);
                EXPECT_EQ(b.value.typeId(), t.value.typeId());
                EXPECT_EQ(b.value, t.value);
            }
        }
}

// Values read together are each the value read alone: stored, kept only
// as the file's text, missing, asked twice, or asked with no name.
TEST(PropertyBagReading, ValuesReadTogetherAsEachAlone)
{
    // Entries in order: caption 0, group 1, visibleineditor 2, left 3; group holds only kept text.
    PropertyBag bag;
    bag.set("caption", QStringLiteral("Betrag"));
    bag.setFromFile(ObjectKind::Control, "group", QStringLiteral("#NULL#"));
    bag.set("visibleineditor", false);
    bag.set("left", 1440);
    const std::array<std::string_view, 6> asked{"left", "group", "picture", "caption", "", "left"};
    // One call looks up all six names and returns one value pointer per name, in the asked order.
    const auto found = bag.find(asked);
    for (size_t i = 0; i < asked.size(); ++i)
        EXPECT_EQ(found[i], asked[i].empty() ? nullptr : bag.find(asked[i])) << asked[i];
    EXPECT_EQ(found[0], &bag.entries()[3].value);
    // A value kept only as the file's text has no value to point to, so it reads as null, like the
    // missing picture.
    EXPECT_EQ(found[1], nullptr);
    EXPECT_EQ(found[3], &bag.entries()[0].value);
    // A name asked twice gives the same pointer both times.
    EXPECT_EQ(found[5], found[0]);
    // The last value stored is found after all the others.
    EXPECT_EQ(bag.find(std::array<std::string_view, 2>{"caption", "left"})[1], &bag.entries()[3].value);
}

TEST_F(ObjectModel, TablePropertiesReadAsByName)
{
    ReportControl* c = report->AddControl(SectionDetail, ControlTypeTextBox, "Amount");
    ASSERT_NE(c, nullptr);
    c->SetProperty("Caption", "Betrag");
    c->SetProperty("VisibleInEditor", false);
    // valuesource is held only as file text, so both reads fall back to the table's default.
    c->properties().setFromFile(ObjectKind::Control, "valuesource", "#NULL#");
    c->SetProperty("!custom", "kept");
    const struct {
        const char* attribute;
        const char* name;
    } cases[] = {
        {"caption", "Caption"}, // stored
        {"visibleineditor", "VisibleInEditor"}, // stored, typed
        {"picture", "Picture"}, // the table's default
        {"sourcedocument", "SourceDocument"},
        {"valuesource", "ValueSource"}, // kept as text: the default
    };
    for (const auto& cs : cases)
        EXPECT_EQ(c->tableProperty(cs.attribute), c->GetProperty(cs.name)) << cs.attribute;
    EXPECT_FALSE(c->tableProperty("visibleineditor").toBool());
    // tableProperty finds a "!" write under the bare name, and an unknown name reads as invalid
    // rather than "#NAME".
    EXPECT_EQ(c->tableProperty("custom").toString(), "kept");
    EXPECT_FALSE(c->tableProperty("nosuchthing").isValid());
}

TEST_F(ObjectModel, ZOrderMovesWithinTheCollection)
{
    ReportControl* a = report->AddControl(12, ControlTypeLabel, "A");
    report->AddControl(12, ControlTypeLabel, "B");
    ReportControl* c = report->AddControl(12, ControlTypeLabel, "C");
    // ZOrder(0) sends a control to the back of the collection, index 2 of three; ZOrder(1) brings
    // one to the front, index 0.
    a->ZOrder(0);
    EXPECT_EQ(report->Controls()->Item(2), a);
    c->ZOrder(1);
    EXPECT_EQ(report->Controls()->Item(0), c);
}

TEST_F(ObjectModel, ReportWidthDefaultsToThePrintableWidth)
{
    // The report width defaults to the page width less 1134 twice, the printable width.
    EXPECT_EQ(report->PageWidth(), 11906);
    EXPECT_EQ(report->PageHeight(), 16838);
    EXPECT_EQ(report->ReportWidth(), 11906 - 2 * 1134);
    // Orientation 2 makes the page width read what the height read before.
    report->SetProperty("PageOrientation", 2);
    EXPECT_EQ(report->PageWidth(), 16838);
    // An explicit width replaces the derived default and reads back through the property too.
    report->SetReportWidth(5000);
    EXPECT_EQ(report->ReportWidth(), 5000);
    EXPECT_EQ(report->GetProperty("ReportWidth").toInt(), 5000);
    // An unknown bin number reads as empty text.
    EXPECT_EQ(report->PaperBinName(99), "");
}

TEST_F(ObjectModel, ResolvePathTriesTheReportFolderThenTheProgramFolder)
{
    QTemporaryDir dir;
    // Saving sets the file name, and relative paths then resolve against the saved file's folder.
    ASSERT_TRUE(report->Save(dir.filePath("main.tlp")));
    EXPECT_EQ(report->FileName(), dir.filePath("main.tlp"));
    EXPECT_EQ(report->ResolvePath("sub.tlp"), dir.filePath("sub.tlp"));
    // Backslashes are read as folder separators.
    EXPECT_EQ(report->ResolvePath("sub\\inner.tlp"), dir.filePath("sub/inner.tlp"));
    // An absolute path comes back unchanged, and so does the empty path.
    EXPECT_EQ(report->ResolvePath("/abs/x.tlp"), "/abs/x.tlp");
    EXPECT_EQ(report->ResolvePath(""), "");
}

// A file is kept relative to the report's folder only when it lies in that
// folder or below it, and what is kept resolves to the same file.
TEST_F(ObjectModel, StoredPathIsRelativeOnlyInsideTheReportsFolderAndResolvesToTheSameFile)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("Berichte ä");
    // Folder names with spaces and letters beyond ASCII, a sub-folder two levels deep, and a
    // sibling whose name starts like the folder's.
    ASSERT_TRUE(QDir().mkpath(folder + "/Bilder ü/tief"));
    ASSERT_TRUE(QDir().mkpath(folder + "2"));
    // The same folder reached through a link.
    ASSERT_TRUE(QFile::link(folder, dir.filePath("verknüpft")));
    const struct {
        const char* name;
        QString path;
        QString kept;
    } cases[] = {
        {"same folder", folder + "/a b.png", "a b.png"},
        {"sub folder", folder + "/Bilder ü/tief/ß.png", "Bilder ü/tief/ß.png"},
        {"sub folder, not clean", folder + "/Bilder ü/../Bilder ü/x.png", "Bilder ü/x.png"},
        {"through the link", dir.filePath("verknüpft") + "/Bilder ü/y.png", "Bilder ü/y.png"},
        {"parent folder", dir.filePath("p.png"), dir.filePath("p.png")},
        {"folder beside with the same start", folder + "2/s.png", folder + "2/s.png"},
        {"other tree", "/usr/share/x.png", "/usr/share/x.png"},
        {"the folder itself", folder, folder},
        {"relative stays", "Bilder/z.png", "Bilder/z.png"},
        {"relative upwards stays", "../z.png", "../z.png"},
        {"empty", "", ""},
    };
    // Files are written for the cases under the temporary folder, except the folder itself, so
    // canonical resolution has real files to follow.
    for (const auto& c : cases)
        if (c.path.startsWith(dir.path()) && c.path != folder)
            ASSERT_TRUE(testsupport::writeFile(c.path, "x")) << c.name;
    // With no report folder, a path is kept as given.
    EXPECT_EQ(Report::StoredPathIn(QString(), folder + "/a.png"), folder + "/a.png") << "no folder: as given";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Outside the folder, including its parent and the sibling that shares its name's start,
        // the absolute path is kept; relative input is kept as is.
        EXPECT_EQ(Report::StoredPathIn(folder, c.path), c.kept);
    }
    // Saving puts the report in the folder, so StoredPath must give what StoredPathIn gives for
    // that folder.
    ASSERT_TRUE(report->Save(folder + "/r.tlp"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString kept = report->StoredPath(c.path);
        EXPECT_EQ(kept, c.kept);
        // Where the file exists, resolving what is kept leads back to the same file by canonical
        // path.
        if (QFileInfo(c.path).isFile())
            EXPECT_EQ(QFileInfo(report->ResolvePath(kept)).canonicalFilePath(), QFileInfo(c.path).canonicalFilePath())
                << kept.toStdString();
    }
}

TEST(EngineSettings, VersionAndPersistedOptions)
{
    ReportEngine* engine = ReportEngine::instance();
    // "Version" is read only: the write is ignored, and the name is read in any case.
    EXPECT_EQ(engine->GetSetting("Version").toString(), "5.6.0");
    engine->SetSetting("Version", "9"); // read only
    EXPECT_EQ(engine->GetSetting("version").toString(), "5.6.0");

    // ShowErrorMessages reads back once set but is not written under the registry key; it is reset
    // to false afterwards.
    engine->SetSetting("ShowErrorMessages", true);
    EXPECT_EQ(engine->GetSetting("ShowErrorMessages"), QVariant(true));
    EXPECT_FALSE(registry::read(registry::Hive::CurrentUser, ReportEngine::SettingsKey, "ShowErrorMessages").has_value());
    engine->SetSetting("ShowErrorMessages", false);

    // PreviewZoom is stored: the value appears under the engine's settings key for the current
    // user.
    engine->SetSetting("PreviewZoom", 150);
    EXPECT_EQ(engine->GetSetting("previewzoom").toInt(), 150);
    EXPECT_EQ(registry::read(registry::Hive::CurrentUser, ReportEngine::SettingsKey, "PreviewZoom").value_or(QVariant()).toInt(), 150);
    // A setting that was never written reads as invalid.
    EXPECT_FALSE(engine->GetSetting("NeverSet").isValid());
}

TEST(EngineSettings, ShownErrorsGoThroughTheHookOnlyWhenNobodyListens)
{
    ReportEngine* engine = ReportEngine::instance();
    std::vector<qint32> shown;
    // The hook records only the error numbers.
    ReportEngine::setMessageHook([&shown](qint32 number, const QString&) { shown.push_back(number); });
    engine->SetSetting("ShowErrorMessages", true);
    // Shown, with nobody listening: this error goes to the hook.
    EXPECT_EQ(engine->OpenReport("/no/such/file.tlp"), nullptr);
    {
        ErrorRecorder listener;
        // While a recorder listens it takes the error, and the hook hears nothing.
        EXPECT_EQ(engine->OpenReport("/no/such/file.tlp"), nullptr);
    }
    engine->SetSetting("ShowErrorMessages", false);
    // With the setting off, nothing is shown.
    EXPECT_EQ(engine->OpenReport("/no/such/file.tlp"), nullptr);
    // No hook again, as the process started: a later test of the same
    // process expects the front end to hear the messages.
    ReportEngine::setMessageHook({});
    // Only the first of the three failed opens reached the hook.
    EXPECT_EQ(shown, (std::vector<qint32>{errFileNotFound}));
}

TEST(EngineLifecycle, ShutdownClosesEveryReportAndStaysUsable)
{
    ReportEngine* engine = ReportEngine::instance();
    // Shutting down first clears reports left open by earlier tests, so the count below starts
    // from zero.
    engine->Shutdown();
    Report* a = engine->OpenReport();
    Report* b = engine->OpenReport();
    // Each open gets its own ID.
    EXPECT_NE(a->ReportID(), b->ReportID());
    EXPECT_EQ(engine->Reports().Count(), 2);
    engine->Shutdown();
    // Shutdown closes every open report but leaves the engine able to open new ones.
    EXPECT_EQ(engine->Reports().Count(), 0);
    Report* c = engine->OpenReport();
    ASSERT_NE(c, nullptr);
    engine->CloseReport(c);
    engine->CloseReport(c); // a second close of the same report is harmless
}

} // namespace
