/*
 * Keeps the process's one Application in a file-level pointer and hands it to the rest of the
 * editor. Whatever SetTheApplication stores there also serves its session's options, and
 * TheApplication makes an object on demand when none is stored. Each object starts with hooks that
 * read and write the report engine's settings. The language is read from and written to the
 * product's registry key.
 */
#include "editor/shell/Application.h"

#include "common/engine/ReportEngine.h"
#include "common/utility/UtilityRegistry.h"
#include "common/utility/UtilityResources.h"
#include "editor/foundation/UiTexts.h"

#include <QWidget>

#include <memory>

namespace {

Application* g_theApplication = nullptr;
// Owns only the object TheApplication makes; objects created elsewhere are not owned here.
std::unique_ptr<Application> g_madeOnDemand;

} // namespace

Application::Application(QObject* parent) : Application(TheEditorSession(), parent)
{
}

Application::Application(EditorSession& session, QObject* parent) : QObject(parent), m_session(session)
{
    m_hooks.getEngineSetting = [](const QString& name) { return engine::ReportEngine::instance()->GetSetting(name); };
    m_hooks.setEngineSetting = [](const QString& name, const QVariant& value) {
        engine::ReportEngine::instance()->SetSetting(name, value);
    };
    CreationSteps();
    // A session that another store already serves keeps that store.
    if (!m_session.Options())
        m_session.SetOptions(this);
}

Application::~Application()
{
    if (m_session.Options() == this)
        m_session.SetOptions(nullptr);
    // The documents are the process's: only the end of the process's own
    // object releases them, a client's second object leaves them in place.
    if (g_theApplication == this) {
        ReleaseDocuments();
        g_theApplication = nullptr;
    }
}

Application::Hooks Application::SetHooks(Hooks hooks)
{
    // The old hooks are moved out first, so a caller can put them back with a second call.
    Hooks previous = std::move(m_hooks);
    m_hooks = std::move(hooks);
    return previous;
}

qint16 Application::Language()
{
    // The one reading every program of the product shares, so that the
    // converter speaks the language chosen here.
    return qint16(UtilityGlobal::GetLanguage(foundation::ProductRegistryKey(false)));
}

void Application::SetLanguage(qint16 language)
{
    const QString key = foundation::ProductRegistryKey(false);
    UtilityGlobal::WriteRegistryValue(UtilityGlobal::HKEY_CURRENT_USER, key, QStringLiteral("Language"), language);
    UtilityGlobal::SetLanguageKey(key);
    shell::LoadDocuments();
}

Application& TheApplication()
{
    if (!g_theApplication)
        g_madeOnDemand = std::make_unique<Application>();
    // Construction must have stored the new object in g_theApplication; otherwise this
    // dereferences null.
    return *g_theApplication;
}

Application* TheApplicationIfAny()
{
    return g_theApplication;
}

Application& Application::claimProcess()
{
    if (!g_theApplication)
        SetTheApplication(this);
    // Returns the object already stored, which may be a different one from this.
    return *g_theApplication;
}

void Application::releaseProcess()
{
    if (g_theApplication == this)
        SetTheApplication(nullptr);
}

MainWindowStartup* Application::MainWindow() const
{
    const Application* owner = g_theApplication ? g_theApplication : this;
    // The QPointer gives nullptr once the main window's widget is destroyed, even while
    // m_mainWindow still holds its pointer.
    return owner->m_mainWindowWidget ? owner->m_mainWindow : nullptr;
}

namespace shell {

bool ExtMessageDebug()
{
    return g_theApplication && g_theApplication->ExtMessageDebug();
}

QString DefaultPrinterName()
{
    return g_theApplication ? g_theApplication->DefaultPrinterName() : QString();
}

} // namespace shell

Application* ServingApplication(const EditorSession& session)
{
    // Gives nullptr when the session's options come from a store that is not an Application.
    return dynamic_cast<Application*>(session.Options());
}

Application& ApplicationOf(const EditorSession& session)
{
    if (Application* app = ServingApplication(session))
        return *app;
    return TheApplication();
}

void SetTheApplication(Application* app)
{
    // Takes over the session's options even when another store served them.
    g_theApplication = app;
    // The process's application serves the options of its session.
    if (app)
        app->Session().SetOptions(app);
}
