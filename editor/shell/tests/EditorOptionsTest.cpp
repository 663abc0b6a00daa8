/*
 * Tests the editor options kept by Application: defaults from an empty registry, the forms in
 * which values are saved under the editor key and read back, the hooks each change calls, failed
 * conversions, and names handed on to the report engine. It also tests the language setting, and
 * which application a session uses for its options. OptionsTest replaces the application's hooks
 * with counters and a map, so the tests see what would be called without doing it. It wipes the
 * whole product key before and after each test.
 */
#include "editor/shell/Application.h"

#include "common/registry/Registry.h"
#include "common/utility/UtilityRegistry.h"
#include "common/vb/Variant.h"
#include "editor/foundation/UiTexts.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <map>

namespace {

using UtilityGlobal::HKEY_CURRENT_USER;

QString editorKey()
{
    return foundation::ProductRegistryKey(true);
}

// Reads the raw value under the editor key, so the tests see the registry form rather than the
// converted option.
std::optional<QVariant> stored(const char* name)
{
    return registry::read(registry::Hive::CurrentUser, editorKey(), QString::fromLatin1(name));
}

// An application whose neighbours are recorded instead of called.
class OptionsTest : public ::testing::Test {
protected:
    // Deletes the product key, the parent of the editor key, so that LoadOptions starts from an
    // empty registry.
    void SetUp() override
    {
        UtilityGlobal::DeleteRegistryKey(HKEY_CURRENT_USER, foundation::ProductRegistryKey(false));
        Application::Hooks hooks;
        // Records AutoUpdate at the moment of the check, to show that the option is already on
        // when the check runs.
        hooks.checkForUpdate = [this] {
            ++updateChecks;
            switchOnAtCheck = app.Options().AutoUpdate;
        };
        hooks.updateRecentFilesMenu = [this] { ++recentMenuUpdates; };
        hooks.refreshVisiblePreviews = [this] { ++previewRefreshes; };
        hooks.applyOptions = [this] { ++applied; };
        // Engine settings live in this map; a name never set reads back as an invalid QVariant.
        hooks.getEngineSetting = [this](const QString& name) { return engine.value(name); };
        hooks.setEngineSetting = [this](const QString& name, const QVariant& value) { engine[name] = value; };
        app.SetHooks(hooks);
    }
    void TearDown() override { UtilityGlobal::DeleteRegistryKey(HKEY_CURRENT_USER, foundation::ProductRegistryKey(false)); }

    Application app;
    int updateChecks = 0;
    bool switchOnAtCheck = false;
    int recentMenuUpdates = 0;
    int previewRefreshes = 0;
    int applied = 0;
    QMap<QString, QVariant> engine;
};

// The editor's options live in a subkey "Editor" under the product key.
TEST(ProductKeyTest, KeyAndEditorSubkey)
{
    EXPECT_EQ(foundation::ProductRegistryKey(false), QStringLiteral("SOFTWARE\\VORLENK\\Tabulon\\5.0"));
    EXPECT_EQ(foundation::ProductRegistryKey(true), QStringLiteral("SOFTWARE\\VORLENK\\Tabulon\\5.0\\Editor"));
}

TEST_F(OptionsTest, EmptyRegistryGivesEveryDefault)
{
    struct Case {
        const char* key;
        const char* registryName;
        QVariant value;
    };
    // Colours are held as qint32. The cast keeps the bit pattern, so a value with the top bit set
    // becomes negative and must be built this way to compare equal.
    const auto colour = [](quint32 v) { return QVariant(qint32(v)); };
    const Case cases[] = {
        {"autoupdate", "AutoUpdate", true},
        {"propsforecolor", "PropertyForeColor", colour(0x80000008)},
        {"propsbackcolor", "PropertyBackColor", colour(0x80000005)},
        {"propgroupsbackcolor", "PropertyGroupBackColor", colour(0x80000016)},
        {"propgroupsforecolor", "PropertyGroupForeColor", colour(0x80000008)},
        {"controlselectioncolor", "ControlSelectionColor", colour(0x8000000D)},
        {"sectionselectioncolor", "SectionSelectionColor", colour(0x8000000D)},
        {"sectionselectiontextcolor", "SectionSelectionTextColor", colour(0x8000000E)},
        {"gridcolor", "GridColor", colour(0x80000016)},
        {"gridx", "GridX", 57.0f},
        {"gridy", "GridY", 57.0f},
        {"rulersize", "RulerSize", qint32(227)},
        {"rulerbackcolor", "RulerBackColor", colour(0x80000005)},
        {"rulerforecolor", "RulerForeColor", colour(0x80000008)},
        {"toolbarbackcolor", "ToolbarBackColor", colour(0x8000000F)},
        {"toolbarforecolor", "ToolbarForeColor", colour(0x80000012)},
        {"propstbbackcolor", "PropsTBBackColor", colour(0x80000016)},
        {"propstbforecolor", "PropsTBForeColor", colour(0x80000012)},
        {"maxrecentfiles", "MaxRecentFiles", QVariant::fromValue(qint16(8))},
        {"openlastreport", "OpenLastReportAtStartup", false},
        {"minimizeonlast", "MinimizeOnLast", false},
        {"propfont", "PropFont", QStringLiteral("FONT;Tahoma;8;0;0")},
        {"tabfont", "TabFont", QStringLiteral("FONT;Tahoma;7;0;0")},
        {"listfont", "ListFont", QStringLiteral("FONT;Tahoma;8;0;0")},
        {"menufont", "MenuFont", QStringLiteral("FONT;Tahoma;8;0;0")},
        {"menucolbar", "MenuColBar", false},
        {"menuleftcol", "MenuLeftCol", colour(16773360)},
        {"menurightcol", "MenuRightCol", colour(14729376)},
        {"menuselcol", "MenuSelCol", colour(15782096)},
        {"menuselbrdcol", "MenuSelBrdCol", colour(10510400)},
        {"menufillcol", "MenuFillCol", colour(0x80000013)},
    };
    // The table must cover every option, so a newly added option fails here until a case is
    // written for it.
    ASSERT_EQ(std::size(cases), size_t(EditorOptionCount));

    app.LoadOptions();
    // LoadOptions calls applyOptions once, after all options are read.
    EXPECT_EQ(applied, 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const OptionRow& row = EditorOptionTable()[i];
        EXPECT_STREQ(row.key, c.key); // the table's order is the load and save order
        EXPECT_STREQ(row.registryName, c.registryName);
        const QVariant value = app.GetOption(QString::fromLatin1(c.key));
        // The type is compared as well as the value, because QVariant equality alone can treat
        // different numeric types as equal.
        EXPECT_EQ(value.metaType(), c.value.metaType()) << c.key;
        EXPECT_EQ(value, c.value) << c.key;
        EXPECT_EQ(GetEditorOption(EditorOptions::Defaults(), row), c.value) << c.key;
    }
}

TEST_F(OptionsTest, SaveAndLoadRoundTrip)
{
    app.LoadOptions();
    // SetOption finds an option by key, ignoring case. It converts the value to the option's type:
    // the text "113.4" becomes a grid step, and -1 becomes true. A font is plain text, so any
    // string is kept.
    app.SetOption(QStringLiteral("GridX"), 28.35);
    app.SetOption(QStringLiteral("gridy"), QStringLiteral("113.4"));
    app.SetOption(QStringLiteral("OpenLastReport"), true);
    app.SetOption(QStringLiteral("menucolbar"), -1);
    app.SetOption(QStringLiteral("AutoUpdate"), false);
    app.SetOption(QStringLiteral("propfont"), QStringLiteral("not a font"));
    app.SetOption(QStringLiteral("rulersize"), 0);
    app.SetOption(QStringLiteral("menufillcol"), 0x123456);

    // Registry forms: 16-bit switch, text grid steps with ".", YES/NO.
    EXPECT_EQ(stored("AutoUpdate"), QVariant(qint16(0)));
    EXPECT_EQ(stored("GridX"), QVariant(QStringLiteral("28.35")));
    EXPECT_EQ(stored("GridY"), QVariant(QStringLiteral("113.4")));
    EXPECT_EQ(stored("OpenLastReportAtStartup"), QVariant(QStringLiteral("YES")));
    EXPECT_EQ(stored("MinimizeOnLast"), QVariant(QStringLiteral("NO")));
    EXPECT_EQ(stored("MenuColBar"), QVariant(QStringLiteral("YES")));
    EXPECT_EQ(stored("RulerSize"), QVariant(qint32(0)));
    EXPECT_EQ(stored("MaxRecentFiles"), QVariant(qint16(8)));
    // Every SetOption saves all options, so the key holds exactly one value per option.
    EXPECT_EQ(registry::valueNames(registry::Hive::CurrentUser, editorKey()).size(), EditorOptionCount);

    // A second application with the same hooks reads back every value the first one saved.
    Application other;
    other.SetHooks(app.GetHooks());
    other.LoadOptions();
    for (const OptionRow& row : EditorOptionTable())
        EXPECT_EQ(other.GetOption(QString::fromLatin1(row.key)), app.GetOption(QString::fromLatin1(row.key))) << row.key;
    EXPECT_EQ(other.Options().GridX, 28.35f);
}

// Each case writes one raw value and reloads. Grid steps accept a comma and surrounding spaces. A
// stored switch is on only for the exact text "YES", or for any non-zero 16-bit number such as 2.
// RulerSize keeps a negative value.
TEST_F(OptionsTest, StoredFormsAreReadAsWritten)
{
    struct Case {
        const char* registryName;
        QVariant storedValue;
        const char* key;
        QVariant expected;
    } const cases[] = {
        {"GridX", QStringLiteral("28,35"), "gridx", 28.35f}, // written by an older version in a comma locale
        {"GridY", QStringLiteral(" 42.5 "), "gridy", 42.5f},
        {"OpenLastReportAtStartup", QStringLiteral("yes"), "openlastreport", false}, // only exactly "YES"
        {"MinimizeOnLast", QStringLiteral("YES"), "minimizeonlast", true},
        {"AutoUpdate", qint16(0), "autoupdate", false},
        {"AutoUpdate", qint16(2), "autoupdate", true},
        {"RulerSize", qint32(-5), "rulersize", qint32(-5)}, // not range-tested
    };
    for (const Case& c : cases) {
        UtilityGlobal::WriteRegistryValue(HKEY_CURRENT_USER, editorKey(), QString::fromLatin1(c.registryName), c.storedValue);
        app.LoadOptions();
        EXPECT_EQ(app.GetOption(QString::fromLatin1(c.key)), c.expected) << c.registryName;
    }
}

TEST_F(OptionsTest, GridStepsSurviveAChangeOfLocale)
{
    const QLocale previous;
    // Under a German default locale, whose decimal separator is a comma, the step must still be
    // stored with a point. It must then read back under an English locale; the previous default is
    // restored at the end.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    app.SetOption(QStringLiteral("gridx"), 28.35);
    EXPECT_EQ(stored("GridX"), QVariant(QStringLiteral("28.35")));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    app.LoadOptions();
    EXPECT_EQ(app.Options().GridX, 28.35f);
    QLocale::setDefault(previous);
}

// A check starts only when AutoUpdate changes from off to on. Setting it on while it is already
// on, or setting it off, starts no check.
TEST_F(OptionsTest, AutoUpdateGoingOnStartsOneCheck)
{
    app.LoadOptions(); // on by default
    app.SetOption(QStringLiteral("autoupdate"), true);
    EXPECT_EQ(updateChecks, 0);
    app.SetOption(QStringLiteral("AutoUpdate"), false);
    EXPECT_EQ(updateChecks, 0);
    app.SetOption(QStringLiteral("AUTOUPDATE"), true);
    EXPECT_EQ(updateChecks, 1);
    // The check reads the switch on.
    EXPECT_TRUE(switchOnAtCheck);
    app.SetOption(QStringLiteral("autoupdate"), true);
    EXPECT_EQ(updateChecks, 1);
    app.SetOption(QStringLiteral("autoupdate"), false);
    app.SetOption(QStringLiteral("autoupdate"), 1); // any true value turns it on
    EXPECT_EQ(updateChecks, 2);
    EXPECT_TRUE(app.Options().AutoUpdate);
}

// Even without a LoadOptions first, a change saves all options and calls applyOptions. Only
// MaxRecentFiles also updates the recent-files menu.
TEST_F(OptionsTest, EveryChangeSavesAndAppliesAll)
{
    app.SetOption(QStringLiteral("MaxRecentFiles"), 4);
    EXPECT_EQ(recentMenuUpdates, 1);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(app.Options().MaxRecentFiles, 4);
    EXPECT_EQ(registry::valueNames(registry::Hive::CurrentUser, editorKey()).size(), EditorOptionCount);
    app.SetOption(QStringLiteral("gridcolor"), 255);
    EXPECT_EQ(recentMenuUpdates, 1);
    EXPECT_EQ(applied, 2);
}

// Each failing SetOption throws vb::Error and changes no field and calls no hook. 40000 is out of
// range for the 16-bit MaxRecentFiles.
TEST_F(OptionsTest, UnconvertibleValueChangesNothing)
{
    app.LoadOptions();
    const EditorOptions before = app.Options();
    const int appliedBefore = applied;
    EXPECT_THROW(app.SetOption(QStringLiteral("gridcolor"), QStringLiteral("red")), vb::Error);
    EXPECT_THROW(app.SetOption(QStringLiteral("maxrecentfiles"), 40000), vb::Error);
    EXPECT_THROW(app.SetOption(QStringLiteral("autoupdate"), QStringLiteral("maybe")), vb::Error);
    EXPECT_EQ(app.Options().GridColor, before.GridColor);
    EXPECT_EQ(app.Options().MaxRecentFiles, before.MaxRecentFiles);
    EXPECT_EQ(applied, appliedBefore);
    EXPECT_EQ(recentMenuUpdates, 0);
}

// Names that are not editor options go to the engine hooks unchanged. Setting one refreshes the
// visible previews, but applies no editor options and creates no editor key.
TEST_F(OptionsTest, OtherNamesGoToTheEngine)
{
    engine[QStringLiteral("Version")] = QStringLiteral("5.6.0");
    EXPECT_EQ(app.GetOption(QStringLiteral("Version")), QVariant(QStringLiteral("5.6.0")));

    app.SetOption(QStringLiteral("ZoomPreview"), 150);
    EXPECT_EQ(engine.value(QStringLiteral("ZoomPreview")), QVariant(150)); // name passed unchanged
    EXPECT_EQ(previewRefreshes, 1);
    EXPECT_EQ(applied, 0);
    EXPECT_FALSE(UtilityGlobal::RegistryKeyExists(HKEY_CURRENT_USER, editorKey()));
}

// With no hooks set, Version is still answered with a non-empty value.
TEST(EngineOptionTest, VersionComesFromTheReportEngine)
{
    Application app;
    EXPECT_FALSE(vb::CStr(app.GetOption(QStringLiteral("Version"))).isEmpty());
}

} // namespace

namespace {

// Both hives are cleared first, so the language starts at its default of 1. The user's Language
// wins over the machine's DefaultLanguage. SetLanguage changes the language and reloads the texts:
// 2 gives English, 1 gives German. The text stores are cleared at the end so later tests load them
// again.
TEST(LanguageTest, LanguageIsReadStoredAndReloadsTheTexts)
{
    using UtilityGlobal::HKEY_LOCAL_MACHINE;
    const QString key = foundation::ProductRegistryKey(false);
    UtilityGlobal::DeleteRegistryKey(HKEY_CURRENT_USER, key);
    UtilityGlobal::DeleteRegistryKey(HKEY_LOCAL_MACHINE, key);
    Application app;
    EXPECT_EQ(app.Language(), 1);

    // Clears the user key again, so only the machine value is left to read.
    UtilityGlobal::DeleteRegistryKey(HKEY_CURRENT_USER, key);
    UtilityGlobal::WriteRegistryValue(HKEY_LOCAL_MACHINE, key, QStringLiteral("DefaultLanguage"), qint16(2));
    EXPECT_EQ(app.Language(), 2); // the machine's default when the user has none
    UtilityGlobal::WriteRegistryValue(HKEY_CURRENT_USER, key, QStringLiteral("Language"), qint16(8));
    EXPECT_EQ(app.Language(), 1); // 8 is the old form of German

    app.SetLanguage(2);
    EXPECT_EQ(app.Language(), 2);
    EXPECT_EQ(foundation::ResText(QStringLiteral("idRuntimeError")), QStringLiteral("Runtime error %d"));
    app.SetLanguage(1);
    EXPECT_EQ(foundation::ResText(QStringLiteral("idRuntimeError")), QStringLiteral("Laufzeitfehler %d"));

    UtilityGlobal::DeleteRegistryKey(HKEY_CURRENT_USER, key);
    UtilityGlobal::DeleteRegistryKey(HKEY_LOCAL_MACHINE, key);
    foundation::TheUiTexts().Clear();
    foundation::TheValueLists().Clear();
}

// The property model reads and writes the options through its session: the
// first application made for a session serves them until it goes, and the
// process's application takes over when it is set.
TEST(OptionSessionTest, TheSessionsApplicationServesTheOptionsWhileItLives)
{
    EditorSession session;
    // A new session has no application to serve the options.
    EXPECT_EQ(session.Options(), nullptr);
    {
        Application first(session);
        EXPECT_EQ(session.Options(), &first);
        EXPECT_EQ(session.Options()->GetOption(QStringLiteral("gridx")), first.GetOption(QStringLiteral("gridx")));
        // A second application for the same session does not take over while the first lives.
        Application second(session);
        EXPECT_EQ(session.Options(), &first);

        Application* const before = TheApplicationIfAny();
        // The process's application takes precedence over the session's first one, and restoring
        // the previous pointer undoes that.
        SetTheApplication(&second);
        EXPECT_EQ(session.Options(), &second);
        SetTheApplication(before);
    }
    // Once both applications are gone, the session gives null again.
    EXPECT_EQ(session.Options(), nullptr);
}

} // namespace
