// The menu definition (resource 5) of both languages: the main window finds
// its items by key path and dispatches their keys and tags, so a missing or
// misspelt key, a wrong tag or a clashing shortcut silently breaks a command.

#include "editor/resources/EditorResources.h"

#include "common/utility/UtilityResources.h"

#include <QKeySequence>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Languages are numbered from 1; document() and loaded() index their two-slot arrays by language −
// 1, so a language added here needs those arrays enlarged.
constexpr int kLanguages[] = {1, 2};
// An image attribute must therefore be 0 to 53.
constexpr int kImageCount = 54; // indices into the main picture strip

// A missing attribute reads as an empty string, as pugixml's value() returns "" for it.
QString text(const pugi::xml_node& node, const char* attribute)
{
    return QString::fromUtf8(node.attribute(attribute).value());
}

// An element without a key yields "", which the key checks below reject.
std::string key(const pugi::xml_node& node)
{
    return node.attribute("key").value();
}

// Only the exact text "1" counts as true; a missing attribute, "true" or "yes" are false.
bool flag(const pugi::xml_node& node, const char* attribute)
{
    return std::string(node.attribute(attribute).value()) == "1";
}

// Only element children, so comments and text in the XML never shift positions or counts in the
// comparisons below.
std::vector<pugi::xml_node> elementChildren(const pugi::xml_node& node)
{
    std::vector<pugi::xml_node> children;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element)
            children.push_back(child);
    return children;
}

// Walks every element below the root with its key path ("EDIT|ALIGN|ALIGNTOP").
void forEachElement(const pugi::xml_node& node, const std::string& parentPath,
    const std::function<void(const pugi::xml_node&, const std::string&)>& visit)
{
    // Depth-first, each element before its children; a top-level element's path is its key alone,
    // e.g. "EDIT", then "EDIT|ALIGN", then "EDIT|ALIGN|ALIGNTOP".
    for (const pugi::xml_node& child : elementChildren(node)) {
        const std::string path = parentPath.empty() ? key(child) : parentPath + "|" + key(child);
        visit(child, path);
        forEachElement(child, path, visit);
    }
}

// The access key marked by a single "&" ("&&" is a literal ampersand); the
// number of markers goes to count.
QChar accessKey(const QString& caption, int& count)
{
    // found keeps the letter of the last marker, so "&File &Edit" gives count 2 and 'E'; "Save
    // &As…" gives 1 and 'A'; "&&Copy" gives 0 and a null QChar.
    QChar found;
    count = 0;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&'))
            continue;
        // "&&" consumes both characters and is neither a marker nor a letter.
        if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        ++count;
        // A trailing single "&" is counted but leaves found unchanged.
        if (i + 1 < caption.size())
            found = caption[i + 1].toUpper();
    }
    return found;
}

// The dispatcher's wildcards: "*" any run of characters, "#" one digit.
bool matchesPattern(const std::string& value, const std::string& pattern)
{
    // An empty pattern matches only an empty value.
    if (pattern.empty())
        return value.empty();
    if (pattern[0] == '*') {
        // skip runs up to the full length so "*" can also take the whole rest or nothing, e.g.
        // "LANG_*" matches "LANG_" alone.
        for (size_t skip = 0; skip <= value.size(); ++skip)
            if (matchesPattern(value.substr(skip), pattern.substr(1)))
                return true;
        return false;
    }
    // A non-empty pattern not starting with "*" needs at least one character; "RECENT_#*" against
    // "RECENT_" fails here at "#".
    if (value.empty())
        return false;
    // "#" accepts one ASCII digit, any other character only itself; e.g. "RECENT_12" passes "#"
    // with '1' and "*" takes "2".
    const bool ok = pattern[0] == '#' ? (value[0] >= '0' && value[0] <= '9') : value[0] == pattern[0];
    return ok && matchesPattern(value.substr(1), pattern.substr(1));
}

// Parses both menu definitions once per suite; every test then reads the shared documents through
// root() and find().
class MenuDefinition : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        for (int language : kLanguages) {
            // Held by pointer since pugixml documents cannot be copied; the nodes handed out are
            // handles into them, valid until TearDownTestSuite.
            auto doc = std::make_unique<pugi::xml_document>();
            const std::string utf8 = UtilityGlobal::LoadResourceText(5, QStringLiteral("XML"), language).toStdString();
            // The parse result is stored rather than asserted, and each test's SetUp checks it, so
            // a failed parse fails every test; an unparsed document still exists and gives empty
            // nodes.
            loaded(language) = bool(doc->load_string(utf8.c_str()));
            document(language) = std::move(doc);
        }
    }
    static void TearDownTestSuite()
    {
        // Frees the documents when the suite ends instead of at program exit.
        for (int language : kLanguages)
            document(language).reset();
    }

    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running.
        ASSERT_TRUE(editor_resources::present());
        for (int language : kLanguages)
            ASSERT_TRUE(loaded(language)) << "menu definition of language " << language << " does not parse";
    }

    // An empty node when that language's document did not parse.
    static pugi::xml_node root(int language) { return document(language)->document_element(); }

    // The item of a key path, or an empty node when the path does not exist.
    static pugi::xml_node find(int language, const std::string& path)
    {
        // Starts at the root and descends one key-path part per level.
        pugi::xml_node node = root(language);
        size_t start = 0;
        while (node) {
            // Each part runs up to the next '|' or the end, so "EDIT|ALIGN|ALIGNTOP" is looked up
            // as EDIT, ALIGN, ALIGNTOP.
            const size_t bar = path.find('|', start);
            const std::string part = path.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
            pugi::xml_node next;
            for (const pugi::xml_node& child : elementChildren(node))
                if (key(child) == part) {
                    next = child;
                    break;
                }
            // The first child with the key wins; when none has it the node becomes empty and the
            // loop stops, so any missing part gives an empty result.
            node = next;
            if (bar == std::string::npos)
                break;
            start = bar + 1;
        }
        return node;
    }

private:
    static std::unique_ptr<pugi::xml_document>& document(int language)
    {
        static std::array<std::unique_ptr<pugi::xml_document>, 2> documents;
        // language must be 1 or 2; other values index outside the array.
        return documents[size_t(language - 1)];
    }
    static bool& loaded(int language)
    {
        // Value-initialised, so both flags start false until SetUpTestSuite sets them.
        static std::array<bool, 2> flags{};
        return flags[size_t(language - 1)];
    }
};

// Both languages must build the same menu: the program addresses items by key
// path and tag, so only the captions may differ.
TEST_F(MenuDefinition, LanguagesDifferOnlyInCaptions)
{
    // Counted over the whole tree, so the threshold below applies to the menu as a whole.
    int differingCaptions = 0;
    // A std::function so the lambda can call itself for the children.
    std::function<void(const pugi::xml_node&, const pugi::xml_node&, const std::string&)> compare =
        [&](const pugi::xml_node& german, const pugi::xml_node& english, const std::string& path) {
            EXPECT_STREQ(german.name(), english.name()) << path;
            // Attributes other than the caption are compared as ordered lists, so a change in
            // attribute order also fails.
            std::vector<std::pair<std::string, std::string>> germanAttributes, englishAttributes;
            for (const pugi::xml_attribute& a : german.attributes())
                if (std::string(a.name()) != "caption")
                    germanAttributes.emplace_back(a.name(), a.value());
            for (const pugi::xml_attribute& a : english.attributes())
                if (std::string(a.name()) != "caption")
                    englishAttributes.emplace_back(a.name(), a.value());
            EXPECT_EQ(germanAttributes, englishAttributes) << path;
            // Both languages must agree on whether a caption exists, even where the texts differ.
            EXPECT_EQ(bool(german.attribute("caption")), bool(english.attribute("caption"))) << path;
            if (text(german, "caption") != text(english, "caption"))
                ++differingCaptions;

            const auto germanChildren = elementChildren(german);
            const auto englishChildren = elementChildren(english);
            // An ASSERT inside the lambda only leaves this call, so comparison of other branches
            // goes on.
            ASSERT_EQ(germanChildren.size(), englishChildren.size()) << path;
            // Children are paired by position; the path is built from the German key.
            for (size_t i = 0; i < germanChildren.size(); ++i)
                compare(germanChildren[i], englishChildren[i], path + "|" + key(germanChildren[i]));
        };
    // With an empty start path, reported paths begin with "|", e.g. "|FILE|NEW".
    compare(root(1), root(2), "");
    // Guards against one language silently falling back to the other's file.
    EXPECT_GT(differingCaptions, 20);
}

// The bar shows FILE, EDIT, VIEW and HELP in this order; TABSTRIP and STRUCT
// are pop-ups only. Menus nest menus, items and separators; nothing else.
TEST_F(MenuDefinition, BarAndPopupLayout)
{
    for (int language : kLanguages) {
        SCOPED_TRACE(language);
        // Failing with name and key, each top-level element is compared in order as a (name, key)
        // pair.
        EXPECT_STREQ(root(language).name(), "menubar");
        std::vector<std::pair<std::string, std::string>> top;
        for (const pugi::xml_node& child : elementChildren(root(language)))
            top.emplace_back(child.name(), key(child));
        const std::vector<std::pair<std::string, std::string>> expected = {{"menu", "FILE"}, {"menu", "EDIT"},
            {"menu", "VIEW"}, {"menu", "HELP"}, {"popup", "TABSTRIP"}, {"popup", "STRUCT"}};
        EXPECT_EQ(top, expected);

        forEachElement(root(language), "", [](const pugi::xml_node& node, const std::string& path) {
            const std::string kind = node.name();
            // Only the root's children have the document as grandparent, so only the top level is
            // skipped; a "popup" anywhere below fails the kind check.
            if (node.parent().parent().type() == pugi::node_document)
                return; // top level, checked above
            EXPECT_TRUE(kind == "menu" || kind == "item" || kind == "separator") << path << " is a " << kind;
            // Items and separators must be leaves; only menus may hold children.
            if (kind != "menu" && kind != "popup") {
                EXPECT_TRUE(elementChildren(node).empty()) << path << " has children";
            }
        });
    }
}

// Every key path that the main window, the tab strip and the structure tree
// look up, with the element kind, the tag the dispatcher reads and whether the
// program sets a check mark on it.
TEST_F(MenuDefinition, KeyPathsTheProgramReliesOn)
{
    struct Expected {
        const char* path;
        const char* kind;
        // A null tag means the attribute must be absent altogether, not merely empty.
        const char* tag; // nullptr: the item carries no tag
        bool checkable;
    };
    std::vector<Expected> table = {
        {"FILE", "menu", nullptr, false},
        {"EDIT", "menu", nullptr, false},
        {"VIEW", "menu", nullptr, false},
        {"HELP", "menu", nullptr, false},
        {"FILE|NEW", "item", nullptr, false},
        {"FILE|OPEN", "item", nullptr, false},
        {"FILE|CLOSE", "item", nullptr, false},
        {"FILE|CLOSEALL", "item", nullptr, false},
        {"FILE|SAVE", "item", nullptr, false},
        {"FILE|SAVEAS", "item", nullptr, false},
        {"FILE|SAVEALL", "item", nullptr, false},
        {"FILE|PREVIEW", "item", nullptr, true},
        {"FILE|PRINT", "item", nullptr, false},
        {"FILE|EXPORT", "item", nullptr, false},
        {"FILE|SETUP", "item", nullptr, false},
        {"FILE|RECENT_SEP", "separator", nullptr, false},
        {"FILE|RECENT", "menu", nullptr, false},
        {"FILE|QUIT", "item", nullptr, false},
        {"EDIT|UNDO", "item", nullptr, false},
        {"EDIT|REDO", "item", nullptr, false},
        {"EDIT|CUT", "item", nullptr, false},
        {"EDIT|COPY", "item", nullptr, false},
        {"EDIT|PASTE", "item", nullptr, false},
        {"EDIT|DELETE", "item", nullptr, false},
        {"EDIT|SELECTALL", "item", nullptr, false},
        {"EDIT|SEARCH", "item", nullptr, false},
        {"EDIT|EDITPREVIEW", "item", nullptr, true},
        {"EDIT|SHOWGRID", "item", nullptr, true},
        {"EDIT|ALIGNTOGRID", "item", nullptr, true},
        {"EDIT|ALIGN", "menu", nullptr, false},
        {"EDIT|ALIGN|ALIGNLEFT", "item", nullptr, false},
        {"EDIT|ALIGN|ALIGNRIGHT", "item", nullptr, false},
        {"EDIT|ALIGN|ALIGNTOP", "item", nullptr, false},
        {"EDIT|ALIGN|ALIGNBOTTOM", "item", nullptr, false},
        {"EDIT|ALIGN|ALIGNGRID", "item", nullptr, false},
        {"EDIT|SIZE", "menu", nullptr, false},
        {"EDIT|SIZE|SIZEHEIGHT", "item", nullptr, false},
        {"EDIT|SIZE|SIZEWIDTH", "item", nullptr, false},
        {"EDIT|SIZE|SIZEBOTH", "item", nullptr, false},
        {"EDIT|HORZ", "menu", nullptr, false},
        {"EDIT|HORZ|HORZ1", "item", "1", false},
        {"EDIT|HORZ|HORZ2", "item", "2", false},
        {"EDIT|HORZ|HORZ3", "item", "3", false},
        {"EDIT|HORZ|HORZ4", "item", "4", false},
        {"EDIT|VERT", "menu", nullptr, false},
        {"EDIT|VERT|VERT1", "item", "1", false},
        {"EDIT|VERT|VERT2", "item", "2", false},
        {"EDIT|VERT|VERT3", "item", "3", false},
        {"EDIT|VERT|VERT4", "item", "4", false},
        {"EDIT|ZORDER", "menu", nullptr, false},
        {"EDIT|ZORDER|ZORDER0", "item", "0", false},
        {"EDIT|ZORDER|ZORDER1", "item", "1", false},
        {"EDIT|GROUPADD", "item", nullptr, false},
        {"EDIT|GROUPDEL", "item", nullptr, false},
        {"EDIT|CHANGETO", "menu", nullptr, false},
        {"EDIT|VISIBLEINEDITOR", "item", nullptr, true},
        {"VIEW|LAYOUT", "item", nullptr, true},
        {"VIEW|PROPWINDOW", "menu", nullptr, false},
        {"VIEW|PROPWINDOW|TBALIGNLEFT", "item", nullptr, true},
        {"VIEW|PROPWINDOW|TBALIGNRIGHT", "item", nullptr, true},
        {"VIEW|PROPWINDOW|TBNONE", "item", nullptr, true},
        {"VIEW|PROPWINDOW|TBTOP", "item", nullptr, true},
        {"VIEW|PROPWINDOW|TBBOTTOM", "item", nullptr, true},
        {"VIEW|PROPWINDOW|TBBOTH", "item", nullptr, true},
        {"VIEW|TOOLBARS", "menu", nullptr, false},
        {"VIEW|TOOLBARS|TBAR_0", "item", "0", true},
        {"VIEW|TOOLBARS|TBAR_1", "item", "1", true},
        {"VIEW|TOOLBARS|TBAR_2", "item", "2", true},
        {"VIEW|TOOLBARS|TBAR_3", "item", "3", true},
        {"VIEW|LANG", "menu", nullptr, false},
        {"VIEW|LANG|LANG_1", "item", "1", true},
        {"VIEW|LANG|LANG_2", "item", "2", true},
        {"HELP|HELP_START", "item", nullptr, false},
        {"HELP|HELP_CONTEXT", "item", nullptr, false},
        {"HELP|HELP_INTERNET", "item", nullptr, false},
        {"HELP|HELP_INFO", "item", nullptr, false},
        {"TABSTRIP", "popup", nullptr, false},
        {"TABSTRIP|CLOSE", "item", nullptr, false},
        {"STRUCT", "popup", nullptr, false},
        {"STRUCT|VISIBLEINEDITOR", "item", nullptr, true},
        {"STRUCT|DELETE", "item", nullptr, false},
    };
    // All twenty strings are built before any c_str() is taken, because a later push_back could
    // reallocate the vector and leave table's pointers dangling.
    std::vector<std::string> recentPaths;
    for (int i = 0; i < 20; ++i)
        recentPaths.push_back("FILE|RECENT|RECENT_" + std::to_string(i));
    for (const std::string& path : recentPaths)
        table.push_back({path.c_str(), "item", nullptr, false});

    for (int language : kLanguages) {
        for (const Expected& e : table) {
            SCOPED_TRACE(std::to_string(language) + " " + e.path);
            // The trace names language and path, since the same expectations repeat for each
            // language.
            const pugi::xml_node node = find(language, e.path);
            // Directly in the test body, a missing path ends the whole test rather than just this
            // entry.
            ASSERT_TRUE(node) << "missing";
            EXPECT_STREQ(node.name(), e.kind);
            if (e.tag) {
                EXPECT_STREQ(node.attribute("tag").value(), e.tag);
            } else {
                EXPECT_FALSE(node.attribute("tag")) << "unexpected tag " << node.attribute("tag").value();
            }
            // A missing checkable attribute counts as false.
            EXPECT_EQ(flag(node, "checkable"), e.checkable);
        }
    }
}

// Every language the program offers needs its item: the start-up shows an
// error box for a language without one.
TEST_F(MenuDefinition, LanguageItemForEveryOfferedLanguage)
{
    // Entries are offered languages; their number is the text before the first ';', or the whole
    // entry when it has none.
    const QStringList offered = UtilityGlobal::GetLanguageList(QString());
    ASSERT_FALSE(offered.isEmpty());
    for (int language : kLanguages) {
        for (const QString& entry : offered) {
            const std::string number = entry.section(QLatin1Char(';'), 0, 0).toStdString();
            const pugi::xml_node item = find(language, "VIEW|LANG|LANG_" + number);
            ASSERT_TRUE(item) << language << " lacks LANG_" << number;
            // The dispatcher reads the tag, so it must equal the number in the key.
            EXPECT_EQ(std::string(item.attribute("tag").value()), number);
            // The program shows the languages it offers; the others stay hidden.
            EXPECT_STREQ(item.attribute("visible").value(), "0") << "LANG_" << number;
        }
    }
}

// The recent-files sub-menu holds exactly the twenty slots the file commands
// fill, hidden and blank until there are files; the separator and sub-menu
// stay hidden for an empty list.
TEST_F(MenuDefinition, RecentFileSlots)
{
    for (int language : kLanguages) {
        SCOPED_TRACE(language);
        // A missing RECENT menu gives an empty node with no children, so the size check fails
        // instead of crashing.
        const auto recent = elementChildren(find(language, "FILE|RECENT"));
        ASSERT_EQ(recent.size(), 20u);
        for (size_t i = 0; i < recent.size(); ++i) {
            // Order matters: slot i must be RECENT_i, from RECENT_0 to RECENT_19.
            EXPECT_EQ(key(recent[i]), "RECENT_" + std::to_string(i));
            // A missing caption reads as empty too, so either form passes.
            EXPECT_TRUE(text(recent[i], "caption").isEmpty());
            EXPECT_STREQ(recent[i].attribute("visible").value(), "0");
        }
        EXPECT_STREQ(find(language, "FILE|RECENT").attribute("visible").value(), "0");
        EXPECT_STREQ(find(language, "FILE|RECENT_SEP").attribute("visible").value(), "0");
    }
}

// Every element is addressable (a key, upper case since the dispatcher
// compares case-sensitively, unique among its siblings) and carries only
// attributes the menu bar knows, with valid values.
TEST_F(MenuDefinition, ElementsAreAddressableAndValid)
{
    // Keys start with an upper-case letter and continue with upper-case letters, digits or '_',
    // e.g. "TBAR_0"; "tbar_0", "_X" and "2D" fail.
    static const QRegularExpression keyPattern(QStringLiteral("^[A-Z][A-Z0-9_]*$"));
    // No sign and no leading zero: "0" and "53" pass, "07", "-1" and "" fail.
    static const QRegularExpression wholeNumber(QStringLiteral("^(0|[1-9][0-9]*)$"));
    const QSet<QString> known = {QStringLiteral("key"), QStringLiteral("caption"), QStringLiteral("shortcut"),
        QStringLiteral("image"), QStringLiteral("tag"), QStringLiteral("checkable"), QStringLiteral("checked"),
        QStringLiteral("enabled"), QStringLiteral("visible")};
    for (int language : kLanguages) {
        SCOPED_TRACE(language);
        // Uniqueness holds per parent only, so the same key may appear in different menus, as
        // CLOSE does under FILE and TABSTRIP.
        std::function<void(const pugi::xml_node&, const std::string&)> checkSiblings = [&](const pugi::xml_node& parent,
                                                                                           const std::string& path) {
            QSet<QString> keys;
            for (const pugi::xml_node& child : elementChildren(parent)) {
                const QString k = text(child, "key");
                EXPECT_TRUE(keyPattern.match(k).hasMatch()) << path << ": key '" << k.toStdString() << "'";
                // Keyless siblings all read as "", so two of them also count as a duplicate.
                EXPECT_FALSE(keys.contains(k)) << path << ": key " << k.toStdString() << " twice";
                keys.insert(k);
                checkSiblings(child, path + "|" + key(child));
            }
        };
        checkSiblings(root(language), "");

        forEachElement(root(language), "", [&](const pugi::xml_node& node, const std::string& path) {
            const std::string kind = node.name();
            for (const pugi::xml_attribute& a : node.attributes())
                EXPECT_TRUE(known.contains(QString::fromUtf8(a.name()))) << path << ": attribute " << a.name();
            for (const char* booleanAttribute : {"checkable", "checked", "enabled", "visible"}) {
                const pugi::xml_attribute a = node.attribute(booleanAttribute);
                if (a) {
                    // Boolean attributes take only "0" or "1", matching what flag() reads as true.
                    EXPECT_TRUE(std::string(a.value()) == "0" || std::string(a.value()) == "1")
                        << path << ": " << booleanAttribute << "=" << a.value();
                }
            }
            if (flag(node, "checked")) {
                // A check mark needs a checkable item.
                EXPECT_TRUE(flag(node, "checkable")) << path << ": checked but not checkable";
            }
            if (const pugi::xml_attribute image = node.attribute("image")) {
                const QString value = QString::fromUtf8(image.value());
                // E.g. "53" passes and "54" fails against the 54 main-strip pictures.
                EXPECT_TRUE(wholeNumber.match(value).hasMatch() && value.toInt() < kImageCount)
                    << path << ": image " << image.value();
            }
            if (kind == "separator") {
                // Separators may still carry key, enabled or visible, as RECENT_SEP carries
                // visible.
                for (const char* attribute : {"caption", "shortcut", "image", "tag", "checkable"})
                    EXPECT_FALSE(node.attribute(attribute)) << path << ": separator with " << attribute;
            } else {
                // Every other element, menus and popups included, needs the attribute, though it
                // may be empty.
                EXPECT_TRUE(node.attribute("caption")) << path << ": no caption";
            }
            // Sub-menus take no shortcut, tag or check mark; this also covers the top-level
            // TABSTRIP and STRUCT.
            if (kind == "menu" || kind == "popup") {
                for (const char* attribute : {"shortcut", "tag", "checkable"})
                    EXPECT_FALSE(node.attribute(attribute)) << path << ": sub-menu with " << attribute;
            }
        });
    }
}

// Every clickable item reaches a command of the dispatcher, whose exact keys
// and patterns are listed here; a misspelt key would do nothing.
TEST_F(MenuDefinition, EveryItemReachesACommand)
{
    const std::set<std::string> exactKeys = {"NEW", "OPEN", "SAVE", "SAVEAS", "SAVEALL", "PREVIEW", "PRINT", "EXPORT",
        "SETUP", "LAYOUT", "EDITPREVIEW", "CUT", "COPY", "PASTE", "DELETE", "UNDO", "REDO", "SHOWGRID", "TBALIGNLEFT",
        "TBALIGNRIGHT", "TBTOP", "TBBOTTOM", "TBBOTH", "TBNONE", "QUIT", "CLOSE", "CLOSEALL", "SEARCH", "SELECTALL",
        "ALIGNTOGRID", "ALIGNLEFT", "ALIGNRIGHT", "ALIGNTOP", "ALIGNBOTTOM", "ALIGNGRID", "GROUPADD", "GROUPDEL",
        "VISIBLEINEDITOR", "SIZEHEIGHT", "SIZEWIDTH", "SIZEBOTH", "HELP_INFO", "HELP_CONTEXT", "HELP_START",
        "HELP_INTERNET"};
    // "HORZ#" takes exactly one digit, "RECENT_#*" at least one, while "LANG_*" also accepts
    // "LANG_" with nothing after it.
    const char* patterns[] = {"LANG_*", "TBAR_*", "CHANGETO_*", "HORZ#", "VERT#", "ZORDER#", "RECENT_#*"};
    for (int language : kLanguages) {
        forEachElement(root(language), "", [&](const pugi::xml_node& node, const std::string& path) {
            // Menus, popups and separators run no command and are skipped.
            if (std::string(node.name()) != "item")
                return;
            const std::string k = key(node);
            bool reached = exactKeys.count(k) > 0;
            for (const char* pattern : patterns)
                reached = reached || matchesPattern(k, pattern);
            EXPECT_TRUE(reached) << language << " " << path << " runs no command";
        });
    }
}

// The pattern items pass their tag as a 16-bit whole number: the number in
// their key (language, toolbar, spacing mode, front or back), or the target
// control type of a conversion. The recent-file recent get their path at run
// time, and no other item carries a tag.
TEST_F(MenuDefinition, PatternItemTags)
{
    // Each conversion item's key and the tag the dispatcher reads for it.
    const std::map<std::string, std::string> conversions = {{"CHANGETO_LAB", "100"}, {"CHANGETO_RCT", "101"},
        {"CHANGETO_LIN", "102"}, {"CHANGETO_IMG", "103"}, {"CHANGETO_OPT", "105"}, {"CHANGETO_CHK", "106"},
        {"CHANGETO_TXT", "109"}, {"CHANGETO_OLE", "114"}, {"CHANGETO_BAR", "160"}, {"CHANGETO_RTF", "161"}};
    const char* numbered[] = {"LANG_", "TBAR_", "HORZ", "VERT", "ZORDER"};
    for (int language : kLanguages) {
        SCOPED_TRACE(language);
        std::map<std::string, std::string> foundConversions;
        // Compared as a whole map, so an extra, missing or mistagged conversion item fails.
        for (const pugi::xml_node& item : elementChildren(find(language, "EDIT|CHANGETO")))
            foundConversions[key(item)] = item.attribute("tag").value();
        EXPECT_EQ(foundConversions, conversions);

        forEachElement(root(language), "", [&](const pugi::xml_node& node, const std::string& path) {
            if (std::string(node.name()) != "item")
                return;
            const std::string k = key(node);
            const QString tag = text(node, "tag");
            // rfind at 0 tests for a prefix: every key beginning "CHANGETO_" is handled here and
            // no further.
            if (k.rfind("CHANGETO_", 0) == 0) {
                // A conversion key not in the table is compared against "?", so it fails with its
                // path.
                EXPECT_EQ(tag.toStdString(), conversions.count(k) ? conversions.at(k) : "?") << path;
                return;
            }
            for (const char* prefix : numbered) {
                const std::string p = prefix;
                // The key must be longer than the prefix, so a bare "LANG_" is not numbered and
                // falls through to the no-tag check.
                if (k.size() > p.size() && k.rfind(p, 0) == 0) {
                    bool ok = false;
                    // toShort fails on an empty tag, text or a value outside −32768 to 32767,
                    // which is the 16-bit range.
                    const int number = tag.toShort(&ok);
                    EXPECT_TRUE(ok) << path << ": tag '" << tag.toStdString() << "'";
                    // The parsed tag's digits must equal the key's suffix: key "HORZ3" with tag
                    // "3" passes, key "LANG_02" with tag "2" fails since "2" differs from "02".
                    EXPECT_EQ(std::to_string(number), k.substr(p.size())) << path;
                    return;
                }
            }
            // Every remaining item, RECENT_ slots included, must have no tag attribute at all.
            EXPECT_FALSE(node.attribute("tag")) << path << " carries a tag nothing reads";
        });
    }
}

// Shortcuts are Qt portable key texts, each used once: the menu bar raises the
// item for its shortcut, and the designer window relies on the menu taking
// Ctrl+C/X/V/Y/J/K and Del first. Ctrl+F5 and Ctrl+Tab are the designer's own
// keys (acted on at the key release); a menu accelerator would run twice.
TEST_F(MenuDefinition, Shortcuts)
{
    // Compared as a whole map at the end, so a missing, extra or changed shortcut fails.
    const std::map<std::string, std::string> expected = {{"FILE|NEW", "Ctrl+N"}, {"FILE|OPEN", "Ctrl+O"},
        {"FILE|CLOSE", "Ctrl+F4"}, {"FILE|SAVE", "Ctrl+S"}, {"FILE|SAVEAS", "Ctrl+Shift+S"}, {"FILE|PREVIEW", "F5"},
        {"FILE|PRINT", "Ctrl+P"}, {"EDIT|UNDO", "Ctrl+Z"}, {"EDIT|REDO", "Ctrl+Y"}, {"EDIT|CUT", "Ctrl+X"},
        {"EDIT|COPY", "Ctrl+C"}, {"EDIT|PASTE", "Ctrl+V"}, {"EDIT|DELETE", "Del"}, {"EDIT|SELECTALL", "Ctrl+A"},
        {"EDIT|SEARCH", "Ctrl+F"}, {"EDIT|ZORDER|ZORDER0", "Ctrl+J"}, {"EDIT|ZORDER|ZORDER1", "Ctrl+K"},
        {"HELP|HELP_START", "F1"}, {"HELP|HELP_CONTEXT", "Shift+F1"}};
    // The designer window's own keys, which no menu item may take.
    const QKeySequence designerKeys[] = {QKeySequence(Qt::CTRL | Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_Tab)};

    for (int language : kLanguages) {
        SCOPED_TRACE(language);
        std::map<std::string, std::string> found;
        QSet<QKeySequence> used;
        forEachElement(root(language), "", [&](const pugi::xml_node& node, const std::string& path) {
            const pugi::xml_attribute attribute = node.attribute("shortcut");
            if (!attribute)
                return;
            const QString value = QString::fromUtf8(attribute.value());
            found[path] = value.toStdString();
            const QKeySequence sequence = QKeySequence::fromString(value, QKeySequence::PortableText);
            // One chord only; a sequence such as "Ctrl+K, Ctrl+C" has a count of 2.
            EXPECT_EQ(sequence.count(), 1) << path << ": " << attribute.value();
            // The round trip rejects spellings Qt would accept but not write back, e.g. "ctrl+n"
            // becomes "Ctrl+N".
            EXPECT_EQ(sequence.toString(QKeySequence::PortableText), value) << path << ": not portable key text";
            // Collected over the whole language, popups included, so a pop-up item cannot reuse a
            // bar shortcut.
            EXPECT_FALSE(used.contains(sequence)) << path << ": " << attribute.value() << " used twice";
            used.insert(sequence);
            for (const QKeySequence& reserved : designerKeys)
                EXPECT_NE(sequence, reserved) << path;
        });
        EXPECT_EQ(found, expected);
    }
}

// Each visible caption carries exactly one access key, unique within its menu
// (the bar counts as a menu of its top-level entries); the recent-file recent
// get theirs at run time.
TEST_F(MenuDefinition, AccessKeysUniqueWithinEachMenu)
{
    for (int language : kLanguages) {
        SCOPED_TRACE(language);
        std::function<void(const pugi::xml_node&, const std::string&)> checkMenu = [&](const pugi::xml_node& menu,
                                                                                       const std::string& path) {
            // Letters are stored upper-cased by accessKey, so 'a' and 'A' clash.
            std::map<QChar, std::string> taken;
            for (const pugi::xml_node& child : elementChildren(menu)) {
                const std::string childPath = path.empty() ? key(child) : path + "|" + key(child);
                const std::string kind = child.name();
                // Each sub-menu's own entries are checked separately; the root is checked like a
                // menu of its top-level entries.
                if (kind == "menu" || kind == "popup")
                    checkMenu(child, childPath);
                // Separators carry no caption, and pop-ups do not appear on the bar, so neither
                // takes a letter in its parent.
                if (kind == "separator" || kind == "popup")
                    continue;
                const QString caption = text(child, "caption");
                // Only recent-file slots may be blank.
                if (caption.isEmpty()) {
                    EXPECT_TRUE(matchesPattern(key(child), "RECENT_#*")) << childPath << ": empty caption";
                    continue;
                }
                int markers = 0;
                const QChar letter = accessKey(caption, markers);
                // Exactly one single "&"; "&&" does not count.
                EXPECT_EQ(markers, 1) << childPath << ": '" << caption.toStdString() << "'";
                // A trailing "&" counts as a marker but gives no letter to check for clashes.
                if (letter.isNull())
                    continue;
                const auto clash = taken.find(letter);
                EXPECT_TRUE(clash == taken.end())
                    << childPath << ": access key " << QString(letter).toStdString() << " also on "
                    << (clash == taken.end() ? std::string() : clash->second);
                // emplace keeps the first holder of a letter, so later clashes all name it.
                taken.emplace(letter, childPath);
            }
        };
        checkMenu(root(language), "");
    }
}

// Commands that open a dialog end in "…"; the others do not, and nothing
// uses three full stops instead of the ellipsis.
TEST_F(MenuDefinition, DialogCommandsEndInEllipsis)
{
    const std::set<std::string> dialogKeys = {"OPEN", "SAVEAS", "PRINT", "EXPORT", "SETUP", "SEARCH", "HELP_INFO"};
    // The ellipsis as one character, U+2026.
    const QString ellipsis = QString(QChar(0x2026));
    for (int language : kLanguages) {
        forEachElement(root(language), "", [&](const pugi::xml_node& node, const std::string& path) {
            const QString caption = text(node, "caption");
            // Applies to every element's caption, menus and separators included.
            EXPECT_FALSE(caption.contains(QStringLiteral("..."))) << language << " " << path;
            if (std::string(node.name()) == "item") {
                // Only items are held to the rule, in both directions; menus and pop-ups may end
                // either way.
                EXPECT_EQ(caption.endsWith(ellipsis), dialogKeys.count(key(node)) > 0)
                    << language << " " << path << ": '" << caption.toStdString() << "'";
            }
        });
    }
}

} // namespace
