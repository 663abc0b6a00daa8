/*
 * Writes one section element per report section under the report node, in a fixed order: types 0
 * and 1, a header for each group-level row, type 12, a footer for each row in reverse row order,
 * then 23 and 24. WriteSections walks the group-level rows and passes each section's type and its
 * Access index to WriteSectionElement. WriteSectionElement looks the index up in the sections
 * recordset and fills the attributes from that row, or writes hidden, zero-height defaults when no
 * row matches. Each attribute is set in its own WriterSteps step, so a failed read leaves out only
 * that attribute.
 */
#include "converter/StartSteps.h"

#include "common/vb/Variant.h"

#include <string_view>

namespace Start {

// A Null cell raises an error here, so any step that has to treat Null as a valid value checks
// CellIsNull first, as the CanGrow and KeepSectionTogether steps do.
QString CellText(dao::Recordset& rows, const QString& column)
{
    const QVariant value = rows.Fields(column).Value();
    if (vb::isNull(value))
        throw vb::Error(vb::errInvalidUseOfNull);
    return vb::DisplayText(value);
}

bool CellIsNull(dao::Recordset& rows, const QString& column)
{
    return vb::isNull(rows.Fields(column).Value());
}

// Maps an Access section index to a section type. 0 gives 12, 1 gives 0, 2 gives 24, 3 gives 1 and
// 4 gives 23. Odd indexes 5 to 23 give 2 to 11 (7 gives 3), and even indexes 6 to 24 give 22 down
// to 13 (8 gives 21). Any other index gives 0, the same as index 1.
qint16 MapSectionNumber(qint16 accessSection)
{
    switch (accessSection) {
    case 0: return 12;
    case 1: return 0;
    case 2: return 24;
    case 3: return 1;
    case 4: return 23;
    default: break;
    }
    if (accessSection >= 5 && accessSection <= 23 && accessSection % 2 == 1)
        return qint16((accessSection - 5) / 2 + 2);
    if (accessSection >= 6 && accessSection <= 24 && accessSection % 2 == 0)
        return qint16(22 - (accessSection - 6) / 2);
    return 0;
}

namespace {

// The "off" value of a section attribute in its own type: ForceNewPage and
// NewRowOrCol are numbers (0 to 3), the others Booleans.
void setNone(pugi::xml_node element, const char* name)
{
    const std::string_view attribute(name);
    if (attribute == "forcenewpage" || attribute == "newroworcol")
        SetInteger(element, name, 0);
    else
        SetBoolean(element, name, false);
}

} // namespace

void WriteSectionElement(converter::ConversionOwner& owner, dao::Recordset* groupLevels, dao::Recordset& sections,
                         pugi::xml_node report, qint16 sectionType, qint16 accessSection, bool groupSection,
                         bool header, bool duplexPageBreakFound)
{
    // With abortOnEsc on, once the user's stop is caught every later step of this section is
    // skipped, and so is the RepeatSection block.
    WriterSteps step(owner, true);
    pugi::xml_node element = report.append_child("section");
    step([&] { SetInteger(element, "sectiontype", sectionType); });

    // Reads the current group-level row. groupLevels may be null, so this is called only for group
    // sections or behind the null check in the no-match branch.
    const auto group = [&](const char* column) { return CellText(*groupLevels, QString::fromLatin1(column)); };
    if (groupSection) {
        step([&] { SetAttribute(element, "groupheader", group("GroupHeader")); });
        step([&] { SetAttribute(element, "groupfooter", group("GroupFooter")); });
        step([&] { SetAttribute(element, "groupby", group("GroupOn")); });
        step([&] { SetAttribute(element, "groupinterval", group("GroupInterval")); });
        step([&] { SetAttribute(element, "valuesource", EngineQuotes(group("ControlSource"))); });
        step([&] { SetAttribute(element, "sortingdesc", group("SortOrder")); });
        step([&] { SetAttribute(element, "keeptogether", group("KeepTogether")); });
        // Type 2 is the section written for group level 0 (index 5).
        if (sectionType == 2 && duplexPageBreakFound) {
            step([&] { SetBoolean(element, "bigsection", true); });
            step([&] { SetInteger(element, "startatpage", 1); });
        }
    }

    bool present = false;
    // If FindFirst throws, present stays false and the section gets the default attributes.
    step([&] {
        sections.FindFirst(QStringLiteral("Index='%1'").arg(accessSection));
        present = !sections.NoMatch();
    });
    const auto cell = [&](const char* column) { return CellText(sections, QString::fromLatin1(column)); };
    if (present) {
        step([&] { SetAttribute(element, "name", cell("ObjectName")); });
        step([&] { SetAttribute(element, "specialeffect", cell("SpecialEffect")); });
        step([&] {
            if (!groupSection) {
                SetAttribute(element, "visible", cell("Visible"));
                return;
            }
            // A group section is visible only when its group's GroupHeader or GroupFooter text,
            // chosen by header, reads TRUE in any letter case. Otherwise it is written as hidden,
            // whatever the section row says.
            const bool shown = group(header ? "GroupHeader" : "GroupFooter").toUpper() == QLatin1String("TRUE");
            if (shown)
                SetAttribute(element, "visible", cell("Visible"));
            else
                SetBoolean(element, "visible", false);
        });
        step([&] { SetAttribute(element, "backcolor", cell("BackColor")); });
        bool white = false;
        // If BackColor cannot be read, white stays false and backstyle becomes 1.
        step([&] { white = vb::CLng(cell("BackColor")) == 16777215; });
        step([&] { SetInteger(element, "backstyle", white ? 0 : 1); });
        step([&] { SetAttribute(element, "height", cell("Height")); });
        step([&] { SetAttribute(element, "tag", cell("Tag")); });
        // Starting at true means that a failed Null check writes the four off values instead of
        // reading those columns.
        bool canGrowNull = true;
        step([&] { canGrowNull = CellIsNull(sections, QStringLiteral("CanGrow")); });
        if (canGrowNull) {
            for (const char* name : {"cangrow", "canshrink", "forcenewpage", "newroworcol"})
                step([&] { setNone(element, name); });
        } else {
            step([&] { SetAttribute(element, "cangrow", cell("CanGrow")); });
            step([&] { SetAttribute(element, "canshrink", cell("CanShrink")); });
            step([&] { SetAttribute(element, "forcenewpage", cell("ForceNewPage")); });
            step([&] { SetAttribute(element, "newroworcol", cell("NewRowOrCol")); });
        }
        bool keepNull = true;
        // As with CanGrow, a failed Null check leaves keepNull true and writes False.
        step([&] { keepNull = CellIsNull(sections, QStringLiteral("KeepSectionTogether")); });
        step([&] {
            if (keepNull)
                SetBoolean(element, "keepsectiontogether", false);
            else
                SetAttribute(element, "keepsectiontogether", cell("KeepSectionTogether"));
        });
        // This runs outside a step so that a failure sends no message. After a user stop it is
        // skipped, like the steps are.
        if (!step.aborted()) {
            // Without a message: most reports have no RepeatSection at all.
            try {
                if (CellIsNull(sections, QStringLiteral("RepeatSection")))
                    SetBoolean(element, "repeatsection", false);
                else
                    SetAttribute(element, "repeatsection", cell("RepeatSection"));
            } catch (const std::exception&) {
                SetBoolean(element, "repeatsection", false);
            }
        }
    } else {
        step([&] {
            // AbsolutePosition -1 means there is no current group-level row, and then no name is
            // written.
            if (groupLevels && groupLevels->AbsolutePosition() != -1)
                SetAttribute(element, "name", group("ObjectName"));
        });
        step([&] { SetInteger(element, "specialeffect", 0); });
        step([&] { SetBoolean(element, "visible", false); });
        step([&] { SetInteger(element, "backcolor", 16777215); });
        step([&] { SetInteger(element, "backstyle", 0); });
        step([&] { SetInteger(element, "height", 0); });
        step([&] { SetAttribute(element, "tag", QString()); });
        for (const char* name : {"cangrow", "canshrink", "forcenewpage", "keepsectiontogether", "newroworcol",
                                 "repeatsection"})
            step([&] { setNone(element, name); });
    }
}

void WriteSections(converter::ConversionOwner& owner, dao::Recordset* groupLevels, dao::Recordset& sections,
                   pugi::xml_node report, bool duplexPageBreakFound)
{
    const auto write = [&](int type, int access, bool group, bool header) {
        WriteSectionElement(owner, groupLevels, sections, report, qint16(type), qint16(access), group, header,
                            duplexPageBreakFound);
    };
    // abortOnEsc is off here: a failed Index read is reported and the loops go on.
    WriterSteps step(owner, false);
    const auto levelOfRow = [&] {
        qint16 level = 0;
        // If the read fails, level stays 0 and the row is written as level 0.
        step([&] { level = vb::CInt(vb::roundHalfEven(vb::CDbl(CellText(*groupLevels, QStringLiteral("Index"))))); });
        return level;
    };
    // A null or empty group-level set writes no group sections, so group() is never reached
    // through a null pointer.
    const bool hasLevels = groupLevels && groupLevels->RecordCount() > 0;

    write(0, 1, false, false);
    write(1, 3, false, false);
    if (hasLevels) {
        for (groupLevels->MoveFirst(); !groupLevels->Eof(); groupLevels->MoveNext()) {
            const qint16 level = levelOfRow();
            // Level 1 gives type 3 and index 7, the same pair MapSectionNumber(7) yields.
            write(level + 2, 2 * level + 5, true, true);
        }
    }
    write(12, 0, false, false);
    if (hasLevels) {
        for (groupLevels->MoveLast(); !groupLevels->Bof(); groupLevels->MovePrevious()) {
            const qint16 level = levelOfRow();
            // Rows are walked from last to first. Level 1 gives type 21 and index 8.
            write(22 - level, 2 * level + 6, true, false);
        }
    }
    write(23, 4, false, false);
    write(24, 2, false, false);
}

} // namespace Start
