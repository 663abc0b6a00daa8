/*
 * LibraryUpdateCheck passes each member on to the update library's object it creates, and re-emits
 * that object's three events as its own signals. EditorApplicationInfo answers from the running
 * program's file and the program's version figures.
 */
#include "editor/mainwindow/UpdateCheck.h"

#include "editor/foundation/ProgramInfo.h"
#include "update/check/update.h"

#include <QCoreApplication>
#include <QFileInfo>

// The library object has this as its parent, so Qt deletes it along with this object.
LibraryUpdateCheck::LibraryUpdateCheck(QObject* parent) : UpdateCheck(parent), m_update(new update(this))
{
    // Signal-to-signal connections: whoever connects to UpdateCheck receives the library's events
    // unchanged.
    connect(m_update, &update::UpdateFound, this, &UpdateCheck::UpdateFound);
    connect(m_update, &update::NoUpdateFound, this, &UpdateCheck::NoUpdateFound);
    connect(m_update, &update::Error, this, &UpdateCheck::Error);
}

LibraryUpdateCheck::~LibraryUpdateCheck() = default;

bool LibraryUpdateCheck::autoUpdate() const
{
    return m_update->autoUpdate();
}

void LibraryUpdateCheck::setAutoUpdate(bool value)
{
    m_update->setAutoUpdate(value);
}

void LibraryUpdateCheck::setLanguage(qint16 language)
{
    m_update->setLanguage(language);
}

bool LibraryUpdateCheck::hasServer() const
{
    // The server is read from the library's static setting, not from this instance.
    return !update::server().isEmpty();
}

QString LibraryUpdateCheck::serverSettingName() const
{
    return update::serverSettingName();
}

void LibraryUpdateCheck::check(ApplicationInfo* myApp)
{
    m_update->check(myApp);
}

bool LibraryUpdateCheck::run(bool loaddirect)
{
    return m_update->run(loaddirect);
}

QString EditorApplicationInfo::EXEName() const
{
    // completeBaseName drops only the last suffix: "editor.exe" gives "editor".
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

QString EditorApplicationInfo::FileDescription() const
{
    return foundation::ProgramFileDescription();
}

QString EditorApplicationInfo::Path() const
{
    return QCoreApplication::applicationDirPath();
}

qint32 EditorApplicationInfo::Major() const
{
    return foundation::ProgramMajorVersion();
}

qint32 EditorApplicationInfo::Minor() const
{
    return foundation::ProgramMinorVersion();
}

qint32 EditorApplicationInfo::Revision() const
{
    return foundation::ProgramRevision();
}
