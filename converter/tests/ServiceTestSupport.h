#pragma once
// Tests of the converter service: calls of the class Application on the
// session bus, served by the converter program.

#include "common/utility/UtilityRegistry.h"
#include "common/utility/UtilityResources.h"
#include "converter/ConverterRegistration.h"
#include "converter/Globals.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusPendingCall>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <functional>

namespace servicetest {

inline bool waitFor(const std::function<bool()>& done, int ms = 30000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

inline QDBusMessage call(const QString& member, const QVariantList& args)
{
    QDBusMessage message = QDBusMessage::createMethodCall(QLatin1String(ConverterRegistration::ServiceName),
                                                          QLatin1String(ConverterRegistration::ObjectPath),
                                                          QLatin1String(ConverterRegistration::InterfaceName), member);
    message.setArguments(args);
    return message;
}

// Whether the converter's name on the bus of client belongs to program.
inline bool ownsTheName(QDBusConnection& client, const QProcess& program)
{
    const QDBusReply<uint> owner = client.interface()->servicePid(QLatin1String(ConverterRegistration::ServiceName));
    return owner.isValid() && qint64(owner.value()) == program.processId();
}

// Starts the converter program as the service (or a command that ends in
// it) and waits until the bus of client gives its name to that program: an
// instance started before may hold the name a moment longer, and the calls
// meant for this program would reach that one.
inline bool serveFromTheProgram(QProcess& program, QDBusConnection& client,
                                const QStringList& command = {QStringLiteral(TLCNV51_PATH), QStringLiteral("--automation")})
{
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    // On a busy machine the one before may not have let the name go yet:
    // this one then ends at once without it and is started again once the
    // name is free.
    const auto nameFree = [&] {
        const QDBusReply<bool> taken = client.interface()->isServiceRegistered(QLatin1String(ConverterRegistration::ServiceName));
        return taken.isValid() && !taken.value();
    };
    QDeadlineTimer deadline(60000);
    do {
        const bool wasFree = waitFor(nameFree, 10000);
        program.start(command.first(), command.mid(1));
        if (!program.waitForStarted())
            return false;
        if (waitFor([&] { return program.state() != QProcess::Running || ownsTheName(client, program); })
            && program.state() == QProcess::Running)
            return true;
        program.waitForFinished(5000);
        // Ended for a reason of its own: no one else held the name.
        if (wasFree && nameFree())
            return false;
    } while (!deadline.hasExpired());
    return false;
}

// The error a call is answered with, invalid when it succeeds; an invalid
// error named "timeout" when no answer came within limitMs.
inline QDBusError answerOf(QDBusConnection& client, const QDBusMessage& message, int limitMs = 120000)
{
    QDBusPendingCall pending = client.asyncCall(message, limitMs);
    if (!waitFor([&] { return pending.isFinished(); }, limitMs))
        return QDBusError(QDBusError::Timeout, QStringLiteral("timeout"));
    return pending.isError() ? pending.error() : QDBusError();
}

// The language the converter follows: 1 German, 2 English.
inline void chooseLanguage(int language)
{
    UtilityGlobal::WriteRegistryValue(UtilityGlobal::HKEY_CURRENT_USER, UtilityGlobal::ProductVersionKey(), QStringLiteral("Language"),
                                      qint16(language));
}

} // namespace servicetest
