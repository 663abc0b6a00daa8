/*
 * Gathers the update tests' fakes and helpers. FakeApplication reports a fixed exe name,
 * description, path and version 5.06.0120. RecordingUpdateServices records dialogs, started
 * programs and opened folders instead of touching the desktop. The free functions set the Server
 * setting, record an update's signals as strings, wait for a transfer to end, build an XML answer,
 * and count a widget's red pixels. RecordEvents and WaitForTransferEnd work as a pair: the first
 * turns signals into a list owned by the update, the second runs the event loop until that list's
 * last entry ends a transfer.
 */
#pragma once
// Fakes of the update tests: the calling program and the desktop services.

#include "common/utility/UtilityRegistry.h"
#include "common/testsupport/TestSupport.h"
#include "update/check/ApplicationInfo.h"
#include "update/check/UpdateServices.h"
#include "update/check/update.h"

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <QTest>
#include <QStringList>

#include <functional>

struct FakeApplication final : ApplicationInfo {
    QString exeName = QStringLiteral("tledt56");
    QString description = QStringLiteral("Tabulon Report Editor");
    QString path = QStringLiteral("/opt/tabulon/bin");
    // Together these read as version 5.06.0120.
    qint32 major = 5, minor = 6, revision = 120;
    QString EXEName() const override { return exeName; }
    QString FileDescription() const override { return description; }
    QString Path() const override { return path; }
    qint32 Major() const override { return major; }
    qint32 Minor() const override { return minor; }
    qint32 Revision() const override { return revision; }
};

struct RecordingUpdateServices final : UpdateServices {
    // Called from showDialog with the real dialog, so a test can read it or press its buttons;
    // when unset, the dialog is left unanswered.
    std::function<void(frmUpd&)> onDialog;
    bool admin = true;
    bool startResult = true;
    int dialogs = 0;
    QString program;
    QStringList arguments;
    QStringList openedFolders;
    void showDialog(frmUpd& dialog) override
    {
        // Counted even without a callback, so a test can tell that no dialog appeared.
        ++dialogs;
        if (onDialog)
            onDialog(dialog);
    }
    bool isUserAdmin() override { return admin; }
    bool startProgram(const QString& started, const QStringList& args) override
    {
        program = started;
        arguments = args;
        // Returns startResult, so a test can make the start fail.
        return startResult;
    }
    bool openFolder(const QString& folder) override
    {
        openedFolders.append(folder);
        // Opening a folder never fails here.
        return true;
    }
};

inline void SetUpdateServer(const QString& server)
{
    // An empty string clears the setting, which the tests use to mean no server.
    UtilityGlobal::WriteRegistryValue(UtilityGlobal::HKEY_LOCAL_MACHINE, UpdateSettingsKey, QStringLiteral("Server"),
                                      server);
}

// The update's events in order, by name.
inline QStringList* RecordEvents(update& upd)
{
    // The update owns the list, which is deleted when the update emits destroyed, so it must not
    // be used after the update is gone.
    auto* events = new QStringList;
    // Each lambda has upd as its context, so none runs after upd is destroyed.
    QObject::connect(&upd, &update::StartDownload, &upd, [events] { events->append("StartDownload"); });
    QObject::connect(&upd, &update::Progress, &upd, [events] {
        // Consecutive Progress signals become one entry, so tests can compare whole sequences
        // however the data is chunked.
        if (events->isEmpty() || events->last() != "Progress")
            events->append("Progress");
    });
    QObject::connect(&upd, &update::Finish, &upd, [events](const QString&) { events->append("Finish"); });
    QObject::connect(&upd, &update::Error, &upd, [events](const QString& text) { events->append("Error:" + text); });
    QObject::connect(&upd, &update::UpdateFound, &upd, [events](const QString& v) { events->append("UpdateFound:" + v); });
    QObject::connect(&upd, &update::NoUpdateFound, &upd, [events] { events->append("NoUpdateFound"); });
    QObject::connect(&upd, &QObject::destroyed, [events] { delete events; });
    return events;
}

// Waits until the last event ends a transfer.
inline bool WaitForTransferEnd(const QStringList& events)
{
    const auto ended = [&] {
        // A transfer has ended once the last entry is Finish, any Error, an UpdateFound, or
        // NoUpdateFound.
        return !events.isEmpty()
               && (events.last() == "Finish" || events.last().startsWith("Error") || events.last().startsWith("UpdateFound")
                   || events.last() == "NoUpdateFound");
    };
    // Processes events while polling, and returns false if PatienceMs runs out first.
    return QTest::qWaitFor(ended, testsupport::PatienceMs);
}

inline QByteArray AnswerXml(const QByteArray& version, const QByteArray& extra = "")
{
    // extra is placed inside the app element after the download address.
    return "<?xml version=\"1.0\"?><app><name>Tabulon</name><version>" + version
           + "</version><download>https://example.test/setup.zip</download>" + extra + "</app>";
}

// The pixels of the widget's picture that are clearly red: text drawn from
// markup such as <h1 style=color:red> shows as red, plain text never does.
inline int RedPixels(QWidget& widget)
{
    // The widget is rendered offscreen into an image, so it need not be shown.
    const QImage picture = widget.grab().toImage();
    int red = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // A pixel counts only when it is strongly red and weak in green and blue, which keeps
            // grey anti-aliased text out of the count.
            red += c.red() > 180 && c.green() < 90 && c.blue() < 90;
        }
    return red;
}
