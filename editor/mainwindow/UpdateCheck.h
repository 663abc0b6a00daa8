#pragma once
// The update check the main window holds (m_oUpd): the members and events
// of the update library's class `update` that the editor uses. The program
// makes the library's class (LibraryUpdateCheck); the editor's own
// description comes from EditorApplicationInfo.

#include "update/check/ApplicationInfo.h"

#include <QObject>
#include <QString>

#include <memory>

class update;

class UpdateCheck : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The "check on every start" switch, shown as the update dialog's check
    // box; run stores the box's state back into it.
    virtual bool autoUpdate() const = 0;
    virtual void setAutoUpdate(bool value) = 0;
    // 1 German dialog texts, any other value English.
    virtual void setLanguage(qint16 language) = 0;
    // Whether an update server is set: without one a check cannot start.
    virtual bool hasServer() const = 0;
    // Where the server is set, named for the user.
    virtual QString serverSettingName() const = 0;
    // Starts the query and returns at once; the answer comes as an event.
    virtual void check(ApplicationInfo* myApp) = 0;
    // Offers the update found; true when its installation was started.
    virtual bool run(bool loaddirect) = 0;

signals:
    void UpdateFound(const QString& newversion);
    void NoUpdateFound();
    void Error(const QString& errormsg);
};

// The update library's class.
class LibraryUpdateCheck final : public UpdateCheck {
    Q_OBJECT
public:
    explicit LibraryUpdateCheck(QObject* parent = nullptr);
    ~LibraryUpdateCheck() override;

    bool autoUpdate() const override;
    void setAutoUpdate(bool value) override;
    void setLanguage(qint16 language) override;
    bool hasServer() const override;
    QString serverSettingName() const override;
    void check(ApplicationInfo* myApp) override;
    bool run(bool loaddirect) override;

private:
    update* m_update;
};

// What the update check reads of the editor: its file name, description,
// folder and version.
class EditorApplicationInfo final : public ApplicationInfo {
public:
    QString EXEName() const override;
    QString FileDescription() const override;
    QString Path() const override;
    qint32 Major() const override;
    qint32 Minor() const override;
    qint32 Revision() const override;
};
