#include "editor/shell/HelpViewer.h"

#include "common/utility/UtilityResources.h"
#include "editor/resources/help/EditorHelp.h"
#include "editor/shell/PropertyHelpPages.h"
#include "editor/foundation/UiTexts.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QPointer<HelpViewer>& instance()
{
    static QPointer<HelpViewer> viewer;
    return viewer;
}

// The language the rest of the editor shows; languages without pages fall
// back to German, as the language texts do.
int helpLanguage()
{
    const QString key = UtilityGlobal::LanguageKey();
    const int language = key.isEmpty() ? 1 : UtilityGlobal::GetLanguage(key);
    return EditorHelp::HasPage(language, EditorHelp::ContentsPage()) ? language : 1;
}

QString textOr(const QString& textId, const QString& fallback)
{
    const QString text = foundation::ResText(textId);
    return text.isEmpty() ? fallback : text;
}

} // namespace

// A browser that never shows an empty page: a page of a property's help id
// is built from the catalogue, and a link or id without a page leads to the
// contents of the same language.
class HelpViewer::PageBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

    QVariant loadResource(int type, const QUrl& name) override
    {
        if (type == QTextDocument::HtmlResource) {
            const QString page = builtPage(name);
            if (!page.isEmpty())
                return page;
        }
        return QTextBrowser::loadResource(type, name);
    }

protected:
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override
    {
        QUrl target = name;
        if (isHelpUrl(name) && !QFileInfo::exists(resourcePath(name)) && builtPage(name).isEmpty()) {
            target = EditorHelp::PageUrl(languageOf(name), EditorHelp::ContentsPage());
            if (!QFileInfo::exists(resourcePath(target)))
                target = EditorHelp::PageUrl(1, EditorHelp::ContentsPage());
        }
        QTextBrowser::doSetSource(target, type);
    }

private:
    // qrc:/help/<language>/<page>.html
    static bool isHelpUrl(const QUrl& url)
    {
        return url.scheme() == QLatin1String("qrc") && url.path().startsWith(QLatin1String("/help/"));
    }
    static QString resourcePath(const QUrl& url) { return QLatin1Char(':') + url.path(); }
    static int languageOf(const QUrl& url) { return url.path().section(QLatin1Char('/'), 2, 2).toInt(); }

    // The property page of a help id that has no page of its own.
    static QString builtPage(const QUrl& url)
    {
        if (!isHelpUrl(url) || QFileInfo::exists(resourcePath(url)))
            return {};
        bool isNumber = false;
        const qint32 id = QFileInfo(url.path()).completeBaseName().toInt(&isNumber);
        return isNumber ? shell::PropertyHelpPage(languageOf(url), id) : QString();
    }
};

HelpViewer::HelpViewer(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmHelp"));
    // An open help window must neither keep the editor running after its
    // main window closed nor outlive the application object.
    setAttribute(Qt::WA_QuitOnClose, false);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &QObject::deleteLater);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* toolbar = new QToolBar(this);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_contents = toolbar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), QString());
    m_back = toolbar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), QString());
    m_forward = toolbar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), QString());
    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    layout->addWidget(toolbar);

    m_browser = new PageBrowser(this);
    m_browser->setOpenExternalLinks(true);
    m_browser->document()->setDefaultStyleSheet(QStringLiteral(
        "body { margin: 8px; } h1 { font-size: 150%; margin-bottom: 8px; } h2 { font-size: 120%; }"));
    layout->addWidget(m_browser);

    connect(m_contents, &QAction::triggered, this, &HelpViewer::ShowContents);
    connect(m_back, &QAction::triggered, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QAction::triggered, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = m_browser->documentTitle();
        const QString caption = textOr(QStringLiteral("idHelpTitle"), QStringLiteral("Tabulon"));
        setWindowTitle(title.isEmpty() || title == caption ? caption : caption + QStringLiteral(" - ") + title);
    });
    resize(640, 520);
}

HelpViewer& HelpViewer::Instance()
{
    if (!instance())
        instance() = new HelpViewer;
    return *instance();
}

HelpViewer* HelpViewer::InstanceIfAny()
{
    return instance().data();
}

void HelpViewer::CloseHelp()
{
    if (HelpViewer* viewer = instance().data()) {
        instance() = nullptr;
        viewer->close();
        delete viewer;
    }
}

void HelpViewer::ShowContents()
{
    showPage(EditorHelp::ContentsPage());
}

void HelpViewer::ShowContext(qint32 contextId)
{
    showPage(EditorHelp::ContextPage(contextId));
}

QString HelpViewer::CurrentPage() const
{
    return QFileInfo(m_browser->source().path()).completeBaseName();
}

QTextBrowser* HelpViewer::Browser() const
{
    return m_browser;
}

void HelpViewer::applyTexts()
{
    m_contents->setText(textOr(QStringLiteral("idHelpContents"), QString()));
    m_back->setText(textOr(QStringLiteral("idHelpBack"), QString()));
    m_forward->setText(textOr(QStringLiteral("idHelpForward"), QString()));
}

void HelpViewer::placeFirstTime()
{
    // Over the middle of the window the user works in (else the screen's),
    // inside the screen's work area: not over the menus at its corner.
    m_placed = true;
    QWidget* active = QApplication::activeWindow();
    QScreen* on = active && active->screen() ? active->screen() : QGuiApplication::primaryScreen();
    if (!on)
        return;
    const QRect work = on->availableGeometry();
    QRect place(QPoint(), size());
    place.moveCenter(active ? active->frameGeometry().center() : work.center());
    place.moveLeft(std::clamp(place.left(), work.left(), std::max(work.left(), work.right() + 1 - place.width())));
    place.moveTop(std::clamp(place.top(), work.top(), std::max(work.top(), work.bottom() + 1 - place.height())));
    move(place.topLeft());
}

void HelpViewer::showPage(const QString& page)
{
    const int language = helpLanguage();
    const bool languageChanged = language != m_language;
    m_language = language;
    applyTexts();
    m_browser->setSource(EditorHelp::PageUrl(m_language, page));
    // Pages of two languages in one history would mix them on Back; the
    // history keeps only the page just shown.
    if (languageChanged)
        m_browser->clearHistory();
    if (!m_placed)
        placeFirstTime();
    show();
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}
