#pragma once
// Status: the class that programs create to show running messages in a
// status window of their own. Initialize with a registry hive and sub key,
// Show, then Add once per message; the window's options and rectangle are
// kept in the registry (StatusWindowSettings).
//
// The members follow in the order outside programs rely on; the handlers of
// the window's events come after them.

#include "common/utility/TextColorIndex.h"
#include "status/StatusExport.h"
#include "status/StatusLine.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTime>

#include <functional>

class QWidget;
class frmStatus;

class HVSTAT_EXPORT Status : public QObject {
    Q_OBJECT

public:
    // The one error of the class: a line limit outside 0 to 100.
    static constexpr int ErrValueRange = int(0x80040000);
    static constexpr const char* ErrSource = "Class [Status]";

    // Creates the window, loaded and hidden.
    Status();
    // Unloads the window as Quit does.
    ~Status() override;
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    // Appends one message as a line. Size 0 means 16 half-points. A message
    // of more than 65,536 characters shows its first 65,536 and "…".
    void Add(const QString& Text, qint16 Size = 0, UtilityGlobal::TextColorIndex Color = UtilityGlobal::tciBlack,
             bool Bold = false, bool Italic = false, qint16 TabPos = 0, qint16 LineFeed = 0, bool Underline = false,
             qint16 SetTabIndent = 0, RTFFontConstants FontType = Tahoma);
    void Clear();
    // The window; nullptr after Quit.
    QWidget* Form() const;
    // Character position at which the box's 1-based display line begins; 0
    // when no character lies on it. Overflow (vb error 6) for line -32768
    // and for a text longer than 32767 characters.
    qint16 GetLinePos(qint16 iLine) const;
    // 0 to 100 (0: no limit); any other value raises ErrValueRange.
    void SetMaxLines(qint32 value);
    qint32 MaxLines() const;
    void Hide();
    // vlRegKey: the hive of the options (UtilityGlobal::HKEY_...);
    // ParentHWnd: the owner window, or none.
    void Initialize(qint64 vlRegKey, const QString& vsRegSubKey, QWidget* ParentHWnd = nullptr,
                    const QString& Caption = QString(), bool ForceAdd = false);
    void SetName(const QString& value);
    QString Name() const;
    void Quit();
    qint64 RegKey() const;
    QString RegKeyName() const;
    QString RegSubKey() const;
    // Takes back the last indent step of Add.
    void Reset();
    void SetTabIndent(qint32 value);
    qint32 TabIndent() const;
    void SetTimeStamp(bool value);
    bool TimeStamp() const;
    bool Visible() const;
    void Show();
    void SetWordWrap(bool value);
    bool AutoEnd() const;
    void SetAutoEnd(bool value);
    bool WordWrap() const;
    // Every system this library runs on takes the Win2K family's way of
    // appending lines.
    bool SystemIsWin2K() const;

    // The clock of the time stamps (the local time of day by default).
    void SetClock(std::function<QTime()> clock);

private slots:
    void m_oForm_AutoEndChanged();
    void m_oForm_Clear();
    void m_oForm_GetObject(Status*& oStatus);
    void m_oForm_Resize(qint32 lRightMargin);
    void m_oForm_SavePos();
    void m_oForm_SetFocus();
    void m_oForm_SetMaxLines(qint16 lMaxLines);
    void m_oForm_TimeStampChanged();
    void m_oForm_Unloaded();
    void m_oForm_WordWrapChanged();

private:
    QString settingsKey() const;
    void storeOptions();
    void trimOldestLines(qint16 lineFeed);

    QString m_sName;
    qint32 m_lTabIndent = 0;
    qint32 m_lTabStep = 0;
    qint32 m_lMaxLines = 0;
    qint32 m_lLineCount = 0;
    QPointer<QWidget> m_lParentHWnd;
    bool m_bWordWrap = false;
    bool m_bAutoEnd = false;
    bool m_bTimeStamp = false;
    bool m_bForceAdd = false;
    qint64 m_lRegKey = 0;
    QString m_sRegSubKey;
    QPointer<frmStatus> m_oForm;
    std::function<QTime()> m_clock;
    // Settings are kept only once Initialize has named their key.
    bool m_bInitialized = false;
};
