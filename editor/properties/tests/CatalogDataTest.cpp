// The catalogue shipped with the editor: both languages describe the same
// properties, every list and entry it names exists, and every control type
// and band has its list.

#include "PropertyTestSupport.h"

#include "editor/catalog/PropertyCatalog.h"
#include "editor/properties/PropertyCriteria.h"
#include "editor/properties/TablProperties.h"

#include "editor/foundation/EditorOptions.h"

#include "common/utility/UtilityResources.h"
#include "common/xml/Xml.h"

#include <QLocale>
#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

using namespace proptest;

namespace {

// One language's two documents, filled once for the whole suite.
struct Language {
    int number;
    pugi::xml_document catalog;
    pugi::xml_document lists;
};

class CatalogDataTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Language n is stored at index n - 1, so language 1 is at index 0.
        for (int lang : {1, 2}) {
            auto& l = languages[lang - 1];
            l.number = lang;
            // "1.xml" is the property catalogue and "2.xml" holds the value lists, one pair per
            // language folder.
            const auto catalog = xml::loadText(l.catalog, ReadLanguageFile(QStringLiteral("%1/1.xml").arg(lang)));
            const auto lists = xml::loadText(l.lists, ReadLanguageFile(QStringLiteral("%1/2.xml").arg(lang)));
            // A failed load returns from the loop, so a later language's documents stay empty.
            ASSERT_TRUE(catalog.ok) << catalog.error.toStdString();
            ASSERT_TRUE(lists.ok) << lists.error.toStdString();
        }
    }

    static QString Attr(const pugi::xml_node& n, const char* a) { return xml::attr(n, a); }
    // itemtype|name -> item
    static QMap<QString, pugi::xml_node> Items(const Language& l)
    {
        QMap<QString, pugi::xml_node> items;
        for (pugi::xml_node item : l.catalog.child("properties").children("item"))
            items.insert(Attr(item, "itemtype") + QLatin1Char('|') + Attr(item, "name"), item);
        return items;
    }
    static QSet<QString> ListNames(const Language& l)
    {
        QSet<QString> names;
        for (pugi::xml_node item : l.lists.child("lists").children("item"))
            names.insert(Attr(item, "name"));
        return names;
    }
    static QStringList Entries(const Language& l, const QString& listName)
    {
        // The XPath binds the list name as a variable, so a name containing quotes cannot break
        // the query. A missing list gives a null node, whose empty "props" yields an empty list.
        const pugi::xml_node item = xml::selectFirst(l.catalog, "/properties/item[@itemtype='proplist'][@name=$n]",
                                                     {{"n", listName}});
        return Attr(item, "props").split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }

    // Shared by every test of the suite and never reloaded between tests.
    static inline Language languages[2];
};

TEST_F(CatalogDataTest, BothLanguagesDescribeTheSameProperties)
{
    const auto german = Items(languages[0]);
    const auto english = Items(languages[1]);
    // QMap keys come back sorted, so this compares the two catalogues' item sets without regard to
    // file order.
    ASSERT_EQ(german.keys(), english.keys());
    for (auto it = german.cbegin(); it != german.cend(); ++it) {
        const pugi::xml_node en = english.value(it.key());
        QMap<QString, QString> a, b;
        for (pugi::xml_attribute attr : it.value().attributes())
            a.insert(QString::fromUtf8(attr.name()), QString::fromUtf8(attr.value()));
        for (pugi::xml_attribute attr : en.attributes())
            b.insert(QString::fromUtf8(attr.name()), QString::fromUtf8(attr.value()));
        EXPECT_EQ(a.keys(), b.keys()) << it.key().toStdString();
        for (const QString& key : a.keys()) {
            // "desc" and "filedesc" are the translated attributes, so they only need to be
            // non-empty; every other attribute must match exactly.
            if (key == QLatin1String("desc") || key == QLatin1String("filedesc")) {
                EXPECT_FALSE(b.value(key).isEmpty()) << it.key().toStdString();
            } else {
                EXPECT_EQ(a.value(key), b.value(key)) << it.key().toStdString() << " " << key.toStdString();
            }
        }
    }
}

TEST_F(CatalogDataTest, EveryEntryNamesAPropertyOrACategory)
{
    for (const Language& l : languages) {
        const auto items = Items(l);
        for (auto it = items.cbegin(); it != items.cend(); ++it) {
            if (!it.key().startsWith(QLatin1String("proplist|")))
                continue;
            for (const QString& entry : Attr(it.value(), "props").split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                // An entry starting with "#" names a category, so "#Name" is looked up as
                // "propgroup|Name" and "Left" as "property|Left".
                const QString key = entry.startsWith(QLatin1Char('#')) ? QStringLiteral("propgroup|") + entry.mid(1)
                                                                        : QStringLiteral("property|") + entry;
                EXPECT_TRUE(items.contains(key)) << it.key().toStdString() << ": '" << entry.toStdString() << "'";
                // Guarded so that a missing item reports once, instead of also failing on its
                // empty description.
                if (items.contains(key)) {
                    EXPECT_FALSE(Attr(items.value(key), "desc").isEmpty()) << key.toStdString();
                }
            }
        }
    }
}

TEST_F(CatalogDataTest, EveryNamedListExistsInBothLanguages)
{
    for (const Language& l : languages) {
        const QSet<QString> lists = ListNames(l);
        for (pugi::xml_node item : l.catalog.child("properties").children("item")) {
            const QString list = Attr(item, "list");
            if (list.isEmpty())
                continue;
            EXPECT_TRUE(lists.contains(list)) << "language " << l.number << ": " << list.toStdString();
            // Whenever a property uses "groupby", both lists that ChooseGroupByList can switch to
            // must exist as well.
            if (list == QLatin1String("groupby")) { // the lists GROUPBY switches to by field type
                EXPECT_TRUE(lists.contains(QStringLiteral("groupdateby")));
                EXPECT_TRUE(lists.contains(QStringLiteral("grouptextby")));
            }
        }
    }
}

TEST_F(CatalogDataTest, PropertyItemsAreWellFormed)
{
    // The same words that PropertyKindOf and the PropertyType comment know, in upper case.
    const QSet<QString> types = {"TEXT", "REAL", "INTEGER", "CODE", "COMBO", "LIST", "FONTNAME", "FONT", "COLOR",
                                 "IMAGE", "OBJECT", "FILE", "CONNECTION", "CONNTYPE", "LINK", "TREEVIEW",
                                 "REFERENCES", "PAPERBIN", "SECTIONLIST"};
    QSet<QString> props;
    // A first pass collects every prop name, so a dependency rule may name a property that appears
    // later in the file.
    for (pugi::xml_node item : languages[0].catalog.child("properties").children("item"))
        if (Attr(item, "itemtype") == QLatin1String("property"))
            props.insert(Attr(item, "prop").toUpper());
    QSet<QString> helpIds;
    for (pugi::xml_node item : languages[0].catalog.child("properties").children("item")) {
        if (Attr(item, "itemtype") != QLatin1String("property"))
            continue;
        const std::string name = Attr(item, "name").toStdString();
        const QString type = Attr(item, "type");
        EXPECT_TRUE(types.contains(type)) << name;
        EXPECT_FALSE(Attr(item, "prop").isEmpty()) << name;
        const QString helpId = Attr(item, "helpid");
        EXPECT_GT(helpId.toInt(), 0) << name;
        // Help ids must be unique across the language 1 properties.
        EXPECT_FALSE(helpIds.contains(helpId)) << name;
        helpIds.insert(helpId);
        const bool hasList = !Attr(item, "list").isEmpty();
        // A list must be present exactly for LIST, SECTIONLIST and every COMBO except
        // RecordSource. Any other type, PAPERBIN included, must have none.
        EXPECT_EQ(hasList, type == QLatin1String("LIST") || type == QLatin1String("SECTIONLIST")
                               || (type == QLatin1String("COMBO") && name != "RecordSource"))
            << name;
        // A format containing "cm" makes IsCentimetres true, so the value must be REAL.
        if (Attr(item, "format").contains(QLatin1String("cm"))) {
            EXPECT_EQ(type, "REAL") << name << ": centimetres need a real value";
        }
        for (const char* limit : {"min", "max"}) {
            if (Attr(item, limit).isEmpty())
                continue;
            bool ok = false;
            // Limits must parse in the C locale, as LimitValue in TablProperty.cpp reads them.
            QLocale::c().toDouble(Attr(item, limit), &ok);
            EXPECT_TRUE(ok) << name << " " << limit;
        }
        // An INTEGER with no "access" attribute must carry both limits.
        if (type == QLatin1String("INTEGER") && Attr(item, "access").isEmpty()) {
            EXPECT_FALSE(Attr(item, "min").isEmpty() || Attr(item, "max").isEmpty()) << name << " needs limits";
        }
        if (type == QLatin1String("FILE")) {
            EXPECT_FALSE(Attr(item, "filter").isEmpty()) << name;
        }
        if (!Attr(item, "operator").isEmpty()) {
            // Builds the "operator|compare|dependents" text that a record's Criteria field holds.
            const QString criteria = Attr(item, "operator") + QLatin1Char('|') + Attr(item, "compare")
                + QLatin1Char('|') + Attr(item, "disableprops");
            const auto rule = ParseCriteria(criteria);
            ASSERT_TRUE(rule) << name;
            // Each operator must evaluate to true for a qint16 value of 0 against the compare text
            // "0".
            EXPECT_TRUE(EvaluateCriteria(QVariant::fromValue<qint16>(0), rule->Operator, QStringLiteral("0")))
                << name << ": operator " << rule->Operator.toStdString();
            for (const QString& dependent : rule->Dependents)
                EXPECT_TRUE(props.contains(dependent.toUpper())) << name << " -> " << dependent.toStdString();
        }
    }
}

TEST_F(CatalogDataTest, EveryControlTypeAndBandHasItsList)
{
    for (const Language& l : languages) {
        // The same type numbers as EverySelectionBuildsItsWholeList.
        for (int type : {100, 101, 102, 103, 105, 106, 107, 109, 112, 114, 118, 160, 161}) {
            const QString list = QStringLiteral("ctltype_%1").arg(type);
            const QStringList entries = Entries(l, list);
            // QStringList::startsWith tests the first entry, so "#Name" must lead each list, and
            // the Name property must follow somewhere.
            EXPECT_TRUE(entries.startsWith(QStringLiteral("#Name"))) << list.toStdString();
            EXPECT_TRUE(entries.contains(QStringLiteral("Name"))) << list.toStdString();
        }
        for (int band = 0; band <= 25; ++band) {
            const pugi::xml_node item = xml::selectFirst(l.catalog, "/properties/item[@itemtype='proplist'][@name=$n]",
                                                         {{"n", QStringLiteral("section_%1").arg(band)}});
            EXPECT_FALSE(Attr(item, "desc").isEmpty()) << band;
            // True for bands 0, 1, 2, 12, 22, 23, 24 and 25. Bands 3 to 11 and 13 to 21 must have
            // a description but an empty props list.
            const bool ownList = band < 2 || band == 12 || band > 22 || band == 2 || band == 22;
            EXPECT_EQ(!Attr(item, "props").isEmpty(), ownList) << band;
        }
        EXPECT_FALSE(Entries(l, QStringLiteral("report")).isEmpty());
        // "all" must leave out Name, which each control list adds itself.
        EXPECT_FALSE(Entries(l, QStringLiteral("all")).contains(QStringLiteral("Name")));
    }
}

// The properties each control type carries in the engine, in the object
// library's order.
const QMap<int, QString>& EngineNamesByType()
{
    // Comma-separated and upper-cased before comparison, so the case here does not matter.
    static const QMap<int, QString> names = {
        {100, "Alignment,BackStyle,BorderStyle,BorderWidth,ControlType,FontWeight,SpecialEffect,SectionType,CanGrow,"
              "CanShrink,FontBold,FontItalic,FontUnderline,Visible,FontSize,BackColor,BorderColor,ForeColor,Left,Top,"
              "Width,Height,Caption,PrintCondition,FontName,Tag"},
        {101, "BackStyle,BorderStyle,BorderWidth,ControlType,SpecialEffect,SectionType,CanGrow,CanShrink,Visible,"
              "FontSize,BackColor,BorderColor,Left,Top,Width,Height,PrintCondition,Tag"},
        {102, "BorderStyle,BorderWidth,ControlType,SectionType,CanGrow,CanShrink,SlantUp,Visible,BorderColor,Left,Top,"
              "Width,Height,PrintCondition,Tag"},
        {103, "BackStyle,BorderStyle,BorderWidth,ControlType,PictureAlignment,PictureType,SizeMode,SpecialEffect,"
              "SectionType,PictureTiling,Visible,OLEFileID,OLEType,BackColor,BorderColor,Left,Top,Width,Height,"
              "PrintCondition,Picture,Tag,ValueSource,FlipHorizontal,FlipVertical"},
        {105, "BackStyle,BorderStyle,BorderWidth,ControlType,FontWeight,SpecialEffect,SectionType,FontBold,FontItalic,"
              "FontUnderline,Visible,FontSize,BackColor,BorderColor,ForeColor,Left,Top,Width,Height,Caption,"
              "PrintCondition,FontName,Tag,ValueSource"},
        {109, "Alignment,BackStyle,BorderStyle,BorderWidth,ControlType,FontWeight,RunningSum,SpecialEffect,SectionType,"
              "CanGrow,CanShrink,FontBold,FontItalic,FontUnderline,HideDuplicates,Visible,DecimalPlaces,FontSize,"
              "BackColor,BorderColor,ForeColor,Left,Top,Width,Height,PrintCondition,FontName,Format,Picture,Tag,"
              "ValueSource"},
        {112, "BackStyle,BorderStyle,BorderWidth,ControlType,SpecialEffect,SectionType,CanGrow,CanShrink,Visible,"
              "BackColor,BorderColor,ForeColor,Left,Top,Width,Height,PrintCondition,Tag,SourceObject,LinkChildFields,"
              "LinkMasterFields"},
        {114, "BackStyle,BorderStyle,BorderWidth,ControlType,PictureAlignment,PictureType,SizeMode,SpecialEffect,"
              "SectionType,PictureTiling,Visible,OLEFileID,OLEType,BackColor,BorderColor,ForeColor,Left,Top,Width,"
              "Height,PrintCondition,SourceDocument,Tag,FlipHorizontal,FlipVertical"},
        {118, "ControlType,SectionType,Visible,Left,Top,Width,Height,PrintCondition,Tag"},
        {160, "Alignment,BackStyle,BorderStyle,BorderWidth,ControlType,FontWeight,PictureAlignment,SizeMode,"
              "SpecialEffect,SectionType,AutoSize,CanGrow,CanShrink,FontBold,FontItalic,FontUnderline,HideDuplicates,"
              "PictureTiling,Visible,FontSize,OLEFileID,OLEType,BackColor,BorderColor,ForeColor,TextColor,Left,Top,"
              "Width,Height,PrintCondition,FontName,Format,Tag,ValueSource"},
        {161, "BackStyle,BorderStyle,BorderWidth,ControlType,SpecialEffect,SectionType,CanGrow,CanShrink,Visible,"
              "BackColor,BorderColor,Left,Top,Width,Height,PrintCondition,Tag,ValueSource"},
    };
    return names;
}

TEST_F(CatalogDataTest, ControlListsOfferTheEngineProperties)
{
    const Language& l = languages[0];
    // Entries with no matching property item, such as "#" categories, are skipped, so only prop
    // names are compared.
    auto propsOf = [&](const QString& list) {
        QSet<QString> props;
        for (const QString& entry : Entries(l, list)) {
            const pugi::xml_node item = xml::selectFirst(
                l.catalog, "/properties/item[@itemtype='property'][@name=$n]", {{"n", entry}});
            if (item)
                props.insert(Attr(item, "prop").toUpper());
        }
        return props;
    };
    const QSet<QString> all = propsOf(QStringLiteral("all"));
    QMap<int, QString> byType = EngineNamesByType();
    // Types 106 and 107 have no engine row of their own; they borrow the sets of 105 and 101.
    byType.insert(106, byType.value(105));
    byType.insert(107, byType.value(101));
    for (auto it = byType.cbegin(); it != byType.cend(); ++it) {
        QSet<QString> expected;
        for (const QString& name : it.value().split(QLatin1Char(',')))
            expected.insert(name.toUpper());
        // NAME is added because every control list offers Name and no engine row includes it.
        expected.insert(QStringLiteral("NAME"));
        EXPECT_EQ(propsOf(QStringLiteral("ctltype_%1").arg(it.key())), expected) << it.key();
        for (const QString& name : expected) {
            if (name != QLatin1String("NAME")) {
                // Every engine property except NAME must also be in "all".
                EXPECT_TRUE(all.contains(name)) << name.toStdString();
            }
        }
    }
}

TEST_F(CatalogDataTest, ProgramPageOffersEveryOption)
{
    QSet<QString> expected;
    // Option keys are compared against the "prop" attributes in lower case.
    for (const OptionRow& row : EditorOptionTable())
        expected.insert(QString::fromLatin1(row.key));
    for (const Language& l : languages) {
        QSet<QString> offered;
        for (const QString& entry : Entries(l, QStringLiteral("program"))) {
            // Category entries are skipped, so only properties count as offered.
            if (entry.startsWith(QLatin1Char('#')))
                continue;
            const pugi::xml_node item = xml::selectFirst(
                l.catalog, "/properties/item[@itemtype='property'][@name=$n]", {{"n", entry}});
            offered.insert(Attr(item, "prop").toLower());
        }
        EXPECT_EQ(offered, expected);
    }
}

TEST_F(CatalogDataTest, CompiledCatalogueFollowsTheLanguage)
{
    // The destructor reloads the usual catalogue even after a failed ASSERT, so later tests do not
    // run against the language loaded here.
    struct Restore {
        ~Restore() { catalog::LoadPropertyCatalog(); }
    } restore;
    const struct {
        int language;
        const char* report;
        const char* detail;
    } cases[] = {{1, "Bericht", "Detailbereich"}, {2, "Report", "Detail"}};
    for (const auto& c : cases) {
        // Each language must load, and its report and section_12 descriptions must match its own
        // expected text.
        ASSERT_TRUE(catalog::ThePropertyCatalog().LoadText(
            UtilityGlobal::LoadResourceText(ResourcePropertyCatalog, QStringLiteral("XML"), c.language)));
        EXPECT_EQ(catalog::GetCatalogAttribute(QStringLiteral("proplist"), QStringLiteral("report"),
                                               QStringLiteral("desc")),
                  QString::fromUtf8(c.report));
        EXPECT_EQ(catalog::GetCatalogAttribute(QStringLiteral("proplist"), QStringLiteral("section_12"),
                                               QStringLiteral("desc")),
                  QString::fromUtf8(c.detail));
    }
}

} // namespace

namespace {

// A list that named one property twice would lose the second entry (and log
// it) at every build; "all" may, as it is only ever intersected.
TEST_F(CatalogDataTest, NoListNamesAPropertyTwice)
{
    const Language& l = languages[0];
    for (pugi::xml_node list : l.catalog.child("properties").children("item")) {
        // Only property lists are checked; "all" is exempt for the reason given above.
        if (Attr(list, "itemtype") != QLatin1String("proplist") || Attr(list, "name") == QLatin1String("all"))
            continue;
        QSet<QString> seen;
        for (const QString& entry : Entries(l, Attr(list, "name"))) {
            if (entry.startsWith(QLatin1Char('#')))
                continue;
            const pugi::xml_node item = xml::selectFirst(
                l.catalog, "/properties/item[@itemtype='property'][@name=$n]", {{"n", entry}});
            // Entries are compared by "prop" attribute, so two entries with different names but
            // the same prop count as a duplicate.
            const QString prop = Attr(item, "prop").toUpper();
            EXPECT_FALSE(seen.contains(prop)) << Attr(list, "name").toStdString() << ": " << prop.toStdString();
            seen.insert(prop);
        }
    }
}

} // namespace

namespace {

// Every selection gets one record for each property entry its list offers.
TEST_F(CatalogDataTest, EverySelectionBuildsItsWholeList)
{
    struct Restore {
        ~Restore() { catalog::LoadPropertyCatalog(); }
    } restore;
    // Language 2's catalogue is loaded and the expected counts come from languages[1], so both
    // sides use the same file.
    ASSERT_TRUE(catalog::ThePropertyCatalog().LoadText(ReadLanguageFile(QStringLiteral("2/1.xml"))));
    // Counts only property entries, which is how many records a list should produce.
    auto propertyCount = [](const QString& list) {
        int n = 0;
        for (const QString& entry : Entries(languages[1], list))
            n += entry.startsWith(QLatin1Char('#')) ? 0 : 1;
        return n;
    };
    FakeReportWindow editor;
    FakeMainWindow main;
    // Installs the fakes for the scope, so CheckProperties reads the selection from them.
    ScopedWindows windows(&editor, &main);
    TablProperties set;
    for (int type : {100, 101, 102, 103, 105, 106, 107, 109, 112, 114, 118, 160, 161}) {
        // Cleared before each type, so only the newly added control is selected.
        editor.RemoveControlsFrom(1);
        editor.AddControl(type, QStringLiteral("C1"), true);
        set.CheckProperties();
        EXPECT_EQ(set.CurrentType(), QStringLiteral("Control%1").arg(type));
        EXPECT_EQ(set.Count(), propertyCount(QStringLiteral("ctltype_%1").arg(type))) << type;
    }
    editor.RemoveControlsFrom(1);
    for (int band = -1; band <= 25; ++band) {
        // Band -1 uses "report", bands 2 to 11 share "section_2", bands 13 to 22 share
        // "section_22", and every other band uses its own list; band 5 uses section_2 and band 12
        // uses section_12.
        set.CurrentSection = qint16(band);
        set.CheckProperties();
        const QString list = band == -1 ? QStringLiteral("report")
            : band >= 2 && band <= 11   ? QStringLiteral("section_2")
            : band >= 13 && band <= 22  ? QStringLiteral("section_22")
                                        : QStringLiteral("section_%1").arg(band);
        EXPECT_EQ(set.Count(), propertyCount(list)) << band;
    }
    // The program page builds one record per editor option, not one per catalogue entry.
    TheEditorSession().SetPanelPages(PanelProgramPage);
    set.CheckProperties();
    EXPECT_EQ(set.Count(), EditorOptionCount);
}

// Both languages give every property the same kind, and the editor knows
// every type word the catalogue uses.
TEST(PropertyKinds, BothLanguagesGiveEveryPropertyAKnownKind)
{
    // One name-to-kind map per language, compared whole at the end.
    QMap<QString, PropertyKind> kinds[2];
    for (int lang : {1, 2}) {
        pugi::xml_document document;
        ASSERT_TRUE(xml::loadText(document, ReadLanguageFile(QStringLiteral("%1/1.xml").arg(lang))).ok);
        for (pugi::xml_node item : document.child("properties").children("item")) {
            if (xml::attr(item, "itemtype") != QLatin1String("property"))
                continue;
            const QString name = xml::attr(item, "name");
            // The type is upper-cased because PropertyKindOf matches words case-sensitively; the
            // list name needs no change, as it is matched in any case.
            const PropertyKind kind = PropertyKindOf(xml::attr(item, "type").toUpper(), xml::attr(item, "list"));
            EXPECT_NE(kind, PropertyKind::None) << lang << " " << name.toStdString();
            kinds[lang - 1].insert(name, kind);
        }
    }
    // A floor on the count, so two empty maps cannot pass the equality below.
    EXPECT_GT(kinds[0].size(), 100);
    EXPECT_EQ(kinds[0], kinds[1]);
    // FontSize and FontBold exercise the two list-specific rows of the kind table.
    EXPECT_EQ(kinds[0].value(QStringLiteral("FontSize")), PropertyKind::FontSize);
    EXPECT_EQ(kinds[0].value(QStringLiteral("FontBold")), PropertyKind::Boolean);
}

} // namespace

// The pages draw size modes 0 to 3 (3 zooms as 2 does): the grid names each
// of them, in both languages, instead of showing the bare number.
TEST_F(CatalogDataTest, TheSizeModeListNamesEveryModeThePagesDraw)
{
    for (const Language& l : languages) {
        QMap<QString, QString> named;
        // Collects the "sizemode" entries by value; a repeated value keeps its last text.
        for (pugi::xml_node item : l.lists.child("lists").children("item")) {
            if (Attr(item, "name") == QLatin1String("sizemode"))
                named.insert(Attr(item, "value"), Attr(item, "text"));
        }
        for (const char* value : {"0", "1", "2", "3"}) {
            const QString text = named.value(QString::fromLatin1(value));
            EXPECT_FALSE(text.trimmed().isEmpty()) << "language " << l.number << ": size mode " << value;
            // The text must be a name, not the bare number echoed back.
            EXPECT_NE(text, QString::fromLatin1(value)) << "language " << l.number;
        }
    }
}
