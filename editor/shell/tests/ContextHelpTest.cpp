/*
 * Checks the F1 context help: how a selection (count of selected controls, section index, control
 * type) or a focused property editor becomes a help id, that every such id has a page in both
 * languages, and that the help viewer opens, navigates and draws those pages. The free tests call
 * the id functions directly. The HelpViewerTest fixture drives the viewer singleton through
 * ShowContextHelp, with the selection supplied by a lambda given to SetHelpSelectionSource. After
 * each test the fixture clears that source and closes the viewer, so no test inherits the previous
 * one's window or source.
 */
#include "common/utility/UtilityRegistry.h"
#include "common/utility/UtilityResources.h"
#include "editor/resources/help/EditorHelp.h"
#include "editor/shell/ContextHelp.h"
#include "editor/shell/HelpTopics.h"
#include "editor/shell/HelpViewer.h"
#include "editor/shell/PropertyHelpPages.h"
#include "editor/foundation/UiTexts.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <stdexcept>

namespace {

using shell::HelpSelection;

// Reads one help page of a language as UTF-8 text. A page that cannot be opened yields an empty
// string, and the page checks below treat that as a missing page.
QString pageText(int language, const QString& page)
{
    QFile file(EditorHelp::PageResource(language, page));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Collects the pages a page links to: href="713.html" gives "713". A link with a fragment, such as
// "713.html#top", is not listed, because the pattern stops at '#' and then needs ".html" right
// before the closing quote.
QStringList linkedPages(const QString& html)
{
    QStringList pages;
    // Static, so the pattern is compiled once for all calls.
    static const QRegularExpression href(QStringLiteral("href=\"([^\"#]+)\\.html\""));
    for (const auto& match : href.globalMatch(html))
        pages << match.captured(1);
    return pages;
}

// Each case is a selection count, a section index (-1 for none) and a control type, with the
// expected context id. Sections that share a page are tested at the ends of their run: 2 and 11
// both give 7046, and 13, 17 and 22 give 7047. A count of 2 still gives the control's page.
TEST(ContextHelpTest, SelectionGivesTheContextId)
{
    struct Case {
        qint16 selCount;
        qint16 section;
        qint32 controlType;
        qint32 expected;
    } const cases[] = {
        {0, -1, 0, 681}, // nothing selected: the report
        {0, 0, 0, 711},  {0, 1, 0, 712},   {0, 2, 0, 7046}, {0, 11, 0, 7046}, {0, 12, 0, 713},
        {0, 13, 0, 7047}, {0, 17, 0, 7047}, {0, 22, 0, 7047}, {0, 23, 0, 714}, {0, 24, 0, 715},
        {0, 25, 0, 716},
        // a selected control wins over a selected band
        {1, 12, 100, 823}, {1, -1, 101, 826}, {1, -1, 102, 825}, {1, -1, 103, 828},
        {1, -1, 105, 832}, {1, -1, 106, 831}, {1, -1, 107, 832}, {1, -1, 109, 824},
        {2, -1, 112, 830}, {1, -1, 114, 829}, {1, -1, 118, 827}, {1, -1, 161, 833},
        {1, 12, 160, 0}, // barcode: no help
        {1, -1, 104, 0},
    };
    for (const Case& c : cases) {
        const HelpSelection selection{c.selCount, c.section, c.controlType};
        EXPECT_EQ(shell::SelectionHelpContextId(selection), c.expected)
            << c.selCount << " " << c.section << " " << c.controlType;
    }
}

// An editor whose object name matches the property-editor pattern supplies the id in its
// HelpContextIdProperty. Any other name falls back to the selection's page, which is 713 for
// section 12. The cases show that case is ignored ("CLIPROPERTY"). "txtPropertyX", a bare
// "property" and an empty name do not match.
TEST(ContextHelpTest, FocusedPropertyEditorUsesItsOwnId)
{
    QLineEdit editor;
    editor.setProperty(shell::HelpContextIdProperty, 5010);
    const HelpSelection band{0, 12, 0};
    struct Case {
        const char* name;
        qint32 expected;
    } const cases[] = {
        {"txtProperty", 5010}, {"cboProperty", 5010}, {"CLIPROPERTY", 5010},
        {"flxProperties", 713}, // the grid itself: the selection's page
        {"txtPropertyX", 713},  {"property", 713}, {"", 713},
    };
    for (const Case& c : cases) {
        editor.setObjectName(QLatin1String(c.name));
        EXPECT_EQ(shell::ContextHelpIdFor(band, &editor), c.expected) << c.name;
    }
    // The colour input's inner text box has the focus for it.
    QWidget colorInput;
    colorInput.setObjectName(QStringLiteral("cliProperty"));
    colorInput.setProperty(shell::HelpContextIdProperty, 6390);
    // The inner box has no name and no id of its own. Without the focus proxy it gives the
    // selection's page. Once the named parent makes it its focus proxy, the parent's id 6390 is
    // used.
    auto* inner = new QLineEdit(&colorInput);
    EXPECT_EQ(shell::ContextHelpIdFor(band, inner), 713);
    colorInput.setFocusProxy(inner);
    EXPECT_EQ(shell::ContextHelpIdFor(band, inner), 6390);
    // Without a report window: the contents, whatever has the focus.
    editor.setObjectName(QStringLiteral("txtProperty"));
    // With no selection the contents id wins, even over a focused property editor. With a
    // selection but no focused widget, the selection's page is used.
    EXPECT_EQ(shell::ContextHelpIdFor(std::nullopt, &editor), shell::HelpContentsId);
    EXPECT_EQ(shell::ContextHelpIdFor(band, nullptr), 713);
    EXPECT_EQ(shell::WidgetHelpContextId(nullptr), 0);
}

// The first call builds the path under the application folder, and the setting then holds that
// full path. A second call must take the stored path as it is; joining the folder again would give
// a doubled path.
TEST(ContextHelpTest, HelpFilePathIsJoinedOnce)
{
    const QString first = shell::HelpFilePath();
    EXPECT_TRUE(first.endsWith(QStringLiteral("/TABULON.HLP"))) << first.toStdString();
    EXPECT_TRUE(first.startsWith(QCoreApplication::applicationDirPath()));
    EXPECT_EQ(shell::HelpFileSetting(), first);
    EXPECT_EQ(shell::HelpFilePath(), first); // not joined with the full path again
}

// Checks topics and pages in both directions. Every id that SectionHelpContextId gives for
// sections 0 to 25, and ControlHelpContextId for types 100 to 161, must be a topic. In each
// language, each topic's page must exist, have an <h1>, be linked from the contents page and link
// only to existing pages.
TEST(ContextHelpTest, EveryContextIdHasAPageInBothLanguages)
{
    const QList<qint32> ids = shell::HelpTopicIds();
    // Every id the context help can produce is a topic.
    for (int section = 0; section <= 25; ++section)
        EXPECT_TRUE(ids.contains(shell::SectionHelpContextId(section))) << section;
    for (int type = 100; type <= 161; ++type) {
        const qint32 id = shell::ControlHelpContextId(type);
        // A control type may give 0, meaning no help, and that is the only value allowed outside
        // the topic list.
        EXPECT_TRUE(id == 0 || ids.contains(id)) << type;
    }
    // 681 is the id for no selection, which neither loop produces.
    EXPECT_TRUE(ids.contains(681));

    for (int language : {1, 2}) {
        SCOPED_TRACE(language);
        const QStringList contentsLinks = linkedPages(pageText(language, EditorHelp::ContentsPage()));
        for (qint32 id : ids) {
            const QString page = EditorHelp::ContextPage(id);
            const QString html = pageText(language, page);
            // ASSERT ends the whole test at the first missing page, so the checks below never run
            // on an empty string.
            ASSERT_FALSE(html.isEmpty()) << id;
            EXPECT_TRUE(html.contains(QStringLiteral("<h1>"))) << id;
            EXPECT_TRUE(contentsLinks.contains(page)) << "contents lacks " << id;
            for (const QString& target : linkedPages(html))
                EXPECT_TRUE(EditorHelp::HasPage(language, target)) << id << " links to " << target.toStdString();
        }
        // No page without a topic.
        for (const QString& page : contentsLinks)
            EXPECT_TRUE(ids.contains(page.toInt())) << page.toStdString();
    }
}

// Property help ids come from a catalogue per language, and both languages must list the same ids.
// None of them may also be a topic id, because the topic page of that id would be shown instead of
// the property's built page.
TEST(ContextHelpTest, EveryPropertyHelpIdHasAPageInBothLanguages)
{
    const QList<qint32> ids = shell::PropertyHelpIds(1);
    ASSERT_FALSE(ids.isEmpty());
    EXPECT_EQ(shell::PropertyHelpIds(2), ids);
    const QList<qint32> topics = shell::HelpTopicIds();
    for (qint32 id : ids) {
        EXPECT_FALSE(topics.contains(id)) << id << " would hide the property's page";
        for (int language : {1, 2}) {
            const QString html = shell::PropertyHelpPage(language, id);
            EXPECT_TRUE(html.contains(QStringLiteral("<h1>"))) << id << " in " << language;
        }
    }
    // Id 0 and an id the catalogue does not know give an empty page, not a placeholder.
    EXPECT_TRUE(shell::PropertyHelpPage(1, 0).isEmpty());
    EXPECT_TRUE(shell::PropertyHelpPage(1, 999999).isEmpty());
}

// Reads the language-2 catalogue with pugixml and checks the built page of each property item. The
// heading must be the item's desc, HTML-escaped as the page holds it. An item with both min and
// max must carry the "Allowed range" sentence with those values, and an item with the boolean list
// must carry a list entry.
TEST(ContextHelpTest, PropertyPageTellsNameValuesAndRange)
{
    // Checked against the catalogue itself, so the test follows its data.
    pugi::xml_document catalogue;
    QFile file(QStringLiteral(":/lang/2/1.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_TRUE(catalogue.load_buffer(bytes.constData(), size_t(bytes.size())));
    int withRange = 0;
    int withList = 0;
    for (const pugi::xml_node item : catalogue.child("properties").children("item")) {
        if (std::string_view(item.attribute("itemtype").value()) != "property")
            continue;
        const qint32 id = item.attribute("helpid").as_int();
        const QString html = shell::PropertyHelpPage(2, id);
        const QString desc = QString::fromUtf8(item.attribute("desc").value()).toHtmlEscaped();
        EXPECT_TRUE(html.contains(QStringLiteral("<h1>") + desc + QStringLiteral("</h1>"))) << id;
        // pugixml gives an empty string for a missing attribute, so testing the first character
        // tells whether min and max are both set.
        if (*item.attribute("min").value() && *item.attribute("max").value()) {
            ++withRange;
            EXPECT_TRUE(html.contains(QStringLiteral("Allowed range: %1 to %2.")
                                          .arg(QString::fromUtf8(item.attribute("min").value()),
                                               QString::fromUtf8(item.attribute("max").value()))))
                << id;
        }
        if (std::string_view(item.attribute("list").value()) == "boolean") {
            ++withList;
            EXPECT_TRUE(html.contains(QStringLiteral("<li>"))) << id;
        }
    }
    // The counters prove the catalogue has at least one item of each kind, so the checks above did
    // not pass by never running.
    EXPECT_GT(withRange, 0);
    EXPECT_GT(withList, 0);
}

class HelpViewerTest : public ::testing::Test {
protected:
    // Resets the global selection source and closes the viewer. This keeps the next test from
    // starting with an open window, or with a lambda that still refers to a finished test's
    // locals.
    void TearDown() override
    {
        shell::SetHelpSelectionSource({});
        HelpViewer::CloseHelp();
    }
};

TEST_F(HelpViewerTest, ShowContextHelpOpensThePageOfTheSelection)
{
    // The lambda captures this local by reference, so assigning to it below changes what the next
    // ShowContextHelp sees.
    std::optional<HelpSelection> selection;
    shell::SetHelpSelectionSource([&] { return selection; });

    // nullopt means no report window. That opens the contents page "index" in a visible, non-modal
    // window.
    shell::ShowContextHelp(); // no report window
    ASSERT_NE(HelpViewer::InstanceIfAny(), nullptr);
    EXPECT_EQ(HelpViewer::InstanceIfAny()->CurrentPage(), QStringLiteral("index"));
    EXPECT_TRUE(HelpViewer::InstanceIfAny()->isVisible());
    EXPECT_FALSE(HelpViewer::InstanceIfAny()->isModal());

    struct Case {
        HelpSelection selection;
        const char* page;
    } const cases[] = {
        {{0, -1, 0}, "681"}, {{0, 25, 0}, "716"}, {{0, 17, 0}, "7047"}, {{1, 3, 109}, "824"},
    };
    for (const Case& c : cases) {
        selection = c.selection;
        shell::ShowContextHelp();
        EXPECT_EQ(HelpViewer::Instance().CurrentPage(), QLatin1String(c.page));
    }

    // A barcode opens nothing: the window keeps its page.
    HelpViewer::CloseHelp();
    // After CloseHelp, a barcode selection, whose id is 0, must not create a viewer at all.
    selection = HelpSelection{1, -1, 160};
    shell::ShowContextHelp();
    EXPECT_EQ(HelpViewer::InstanceIfAny(), nullptr);

    // A failing selection source is no error; F1 then shows the contents.
    shell::SetHelpSelectionSource([]() -> std::optional<HelpSelection> { throw std::runtime_error("window gone"); });
    // The source throws here; ShowContextHelp must catch the exception and act as if there were no
    // selection.
    EXPECT_NO_THROW(shell::ShowContextHelp());
    EXPECT_EQ(HelpViewer::Instance().CurrentPage(), QStringLiteral("index"));
}

// Needs a really focused widget. The window is shown and made active, because focus is only given
// inside the active window, and the ASSERT stops the test if the platform does not give it.
TEST_F(HelpViewerTest, PropertyEditorWithFocusOpensThePropertysPage)
{
    shell::SetHelpSelectionSource([] { return std::optional<HelpSelection>(HelpSelection{0, 12, 0}); });
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* editor = new QLineEdit(&window);
    editor->setObjectName(QStringLiteral("txtProperty"));
    layout->addWidget(editor);
    window.show();
    QApplication::setActiveWindow(&window);
    editor->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), editor);

    // 825 is a topic id, so its stored topic page is shown.
    editor->setProperty(shell::HelpContextIdProperty, 825);
    shell::ShowContextHelp();
    EXPECT_EQ(HelpViewer::Instance().CurrentPage(), QStringLiteral("825"));

    // A property of the catalogue: its page is built from the catalogue.
    const QList<qint32> propertyIds = shell::PropertyHelpIds(HelpViewer::Instance().Language());
    ASSERT_FALSE(propertyIds.isEmpty());
    // A catalogue property id has no stored page, so the viewer builds one. Its page name is the
    // id, and the built page sets the browser's document title.
    editor->setProperty(shell::HelpContextIdProperty, propertyIds.front());
    shell::ShowContextHelp();
    EXPECT_EQ(HelpViewer::Instance().CurrentPage(), QString::number(propertyIds.front()));
    EXPECT_FALSE(HelpViewer::Instance().Browser()->documentTitle().isEmpty());

    // An id that nothing knows shows the contents.
    editor->setProperty(shell::HelpContextIdProperty, 999999);
    // An id that is neither a topic nor a property falls back to "index".
    shell::ShowContextHelp();
    EXPECT_EQ(HelpViewer::Instance().CurrentPage(), QStringLiteral("index"));
}

// Back is enabled after two pages, and forward only after going back; the contents action goes to
// "index". An unknown context id, and a browser source that does not exist, both leave the viewer
// on "index" with text shown rather than a blank browser.
TEST_F(HelpViewerTest, BackForwardAndMissingLinks)
{
    HelpViewer& viewer = HelpViewer::Instance();
    viewer.ShowContext(823);
    viewer.ShowContext(824);
    EXPECT_TRUE(viewer.BackAction()->isEnabled());
    EXPECT_FALSE(viewer.ForwardAction()->isEnabled());
    viewer.BackAction()->trigger();
    EXPECT_EQ(viewer.CurrentPage(), QStringLiteral("823"));
    EXPECT_TRUE(viewer.ForwardAction()->isEnabled());
    viewer.ForwardAction()->trigger();
    EXPECT_EQ(viewer.CurrentPage(), QStringLiteral("824"));
    viewer.ContentsAction()->trigger();
    EXPECT_EQ(viewer.CurrentPage(), QStringLiteral("index"));

    viewer.ShowContext(999999);
    EXPECT_EQ(viewer.CurrentPage(), QStringLiteral("index"));
    viewer.Browser()->setSource(QUrl(QStringLiteral("qrc:/help/1/nowhere.html")));
    EXPECT_EQ(viewer.CurrentPage(), QStringLiteral("index"));
    EXPECT_FALSE(viewer.Browser()->toPlainText().isEmpty());
}

TEST_F(HelpViewerTest, PagesFollowTheLanguage)
{
    // Points the language lookup at a key used only by this test, so the user's own setting is
    // neither read nor changed. The old key is restored at the end.
    const QString previousKey = UtilityGlobal::LanguageKey();
    const QString key = QStringLiteral("SOFTWARE\\TabulonHelpTest");
    UtilityGlobal::SetLanguageKey(key);

    UtilityGlobal::WriteRegistryValue(UtilityGlobal::HKEY_CURRENT_USER, key, QStringLiteral("Language"), qint16(2));
    HelpViewer::Instance().ShowContext(713);
    EXPECT_EQ(HelpViewer::Instance().Language(), 2);
    // Language 2 shows the English text of page 713 and language 1 the German one, read afresh on
    // each ShowContext.
    EXPECT_TRUE(HelpViewer::Instance().Browser()->toPlainText().contains(QStringLiteral("Detail band")));

    UtilityGlobal::WriteRegistryValue(UtilityGlobal::HKEY_CURRENT_USER, key, QStringLiteral("Language"), qint16(1));
    HelpViewer::Instance().ShowContext(713);
    EXPECT_EQ(HelpViewer::Instance().Language(), 1);
    EXPECT_TRUE(HelpViewer::Instance().Browser()->toPlainText().contains(QStringLiteral("Detailbereich")));
    EXPECT_FALSE(HelpViewer::Instance().BackAction()->isEnabled()); // no English page to go back to

    UtilityGlobal::SetLanguageKey(previousKey);
}

// The help window opens over the middle of the window the user works in,
// not at the screen's top-left corner over the menus.
TEST_F(HelpViewerTest, OpensOverTheMiddleOfTheActiveWindow)
{
    // The owner is placed away from the screen's corner, so a viewer left at the available area's
    // top-left can be told apart from one centred over the owner.
    QWidget owner;
    owner.setGeometry(100, 80, 700, 500);
    owner.show();
    owner.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    HelpViewer& viewer = HelpViewer::Instance();
    viewer.ShowContents();
    const QRect work = owner.screen()->availableGeometry();
    EXPECT_NE(viewer.pos(), work.topLeft());
    EXPECT_TRUE(work.contains(viewer.frameGeometry().topLeft())) << viewer.frameGeometry().x() << "," << viewer.frameGeometry().y();
    // This is the Manhattan distance between the two centres, so the x and y offsets together must
    // stay within 40 pixels.
    EXPECT_LE((viewer.frameGeometry().center() - owner.frameGeometry().center()).manhattanLength(), 40);
}

TEST(HelpViewerPictureTest, ShownPageIsPainted)
{
    // Loads the UI texts first, so the viewer's buttons have captions when the page is drawn.
    foundation::LoadLanguageDocuments(); // the buttons' captions
    HelpViewer& viewer = HelpViewer::Instance();
    viewer.ShowContext(824);
    const QImage picture = viewer.grab().toImage();
    // This test has no fixture, so it closes the viewer itself, after the grab.
    HelpViewer::CloseHelp();
    ASSERT_FALSE(picture.isNull());
    // The page's text puts dark pixels on the light page.
    int dark = 0;
    // Samples every second pixel in each direction, a quarter of the image. A sample with gray
    // below 96 counts as dark, and more than 50 dark samples show that text was drawn.
    for (int y = 0; y < picture.height(); y += 2)
        for (int x = 0; x < picture.width(); x += 2)
            dark += qGray(picture.pixel(x, y)) < 96 ? 1 : 0;
    EXPECT_GT(dark, 50);
}

} // namespace
