/*
 * Drives a status window: a frmStatus form with a rich text box, whose options are auto-end, word
 * wrap, time stamp and a maximum line count. Initialize stores the settings key, subkey, owner
 * window and caption, then reads the options and the window rectangle from the stored settings
 * under a key built from the subkey and the name. The form's signals are routed to the m_oForm_
 * handlers. These toggle an option and write it back at once, while unloading the form writes all
 * the options again. Most steps run separately through a vb::ResumeNext labelled with the method
 * name, and m_oForm becomes null after Quit, which every method checks.
 */
#include "status/Status.h"

#include "common/richtext/RichTextBox.h"
#include "common/utility/UtilityWindows.h"
#include "common/vb/ResumeNext.h"
#include "status/StatusSettings.h"
#include "status/frmStatus.h"

#include <QCoreApplication>

namespace {

// Inclusive upper bound for SetMaxLines. For example, 100 is accepted and 101 throws.
constexpr qint32 kMaxLinesLimit = 100;
// A right margin this wide never wraps.
constexpr int kNoWrapMarginTwips = 600000;

// The window's outer rectangle (with its frame) in screen pixels.
QRect outerRect(const QWidget& window)
{
    // frameGeometry includes the window frame, so the rectangle that is stored and the one that is
    // restored use the same outer measure.
    return window.frameGeometry();
}

} // namespace

// The clock defaults to the current time of day, and SetClock can replace it.
Status::Status()
    : m_oForm(new frmStatus)
    , m_clock([] { return QTime::currentTime(); })
{
    connect(m_oForm, &frmStatus::AutoEndChanged, this, &Status::m_oForm_AutoEndChanged);
    connect(m_oForm, &frmStatus::Clear, this, &Status::m_oForm_Clear);
    connect(m_oForm, &frmStatus::GetObject, this, &Status::m_oForm_GetObject);
    connect(m_oForm, &frmStatus::Resize, this, &Status::m_oForm_Resize);
    connect(m_oForm, &frmStatus::SavePos, this, &Status::m_oForm_SavePos);
    connect(m_oForm, &frmStatus::SetFocus, this, &Status::m_oForm_SetFocus);
    connect(m_oForm, &frmStatus::SetMaxLines, this, &Status::m_oForm_SetMaxLines);
    connect(m_oForm, &frmStatus::TimeStampChanged, this, &Status::m_oForm_TimeStampChanged);
    connect(m_oForm, &frmStatus::Unloaded, this, &Status::m_oForm_Unloaded);
    connect(m_oForm, &frmStatus::WordWrapChanged, this, &Status::m_oForm_WordWrapChanged);
    m_oForm->hide();
    // Processes pending events right after the new form is hidden.
    QCoreApplication::processEvents();
    m_bTimeStamp = false;
    m_lMaxLines = 0;
    // A fixed-pitch font keeps indented status text in columns.
    m_oForm->rtfStatus()->SetFontName(QStringLiteral("Courier"));
}

Status::~Status()
{
    // Quit does nothing when the form is already gone, so an explicit Quit before destruction is
    // harmless.
    Quit();
}

void Status::Clear()
{
    m_lTabIndent = 0;
    m_lLineCount = 0;
    // "{}" loads an empty RTF document, which removes all text. The indent and line counters are
    // reset even without a form.
    if (m_oForm)
        m_oForm->rtfStatus()->SetTextRTF(QStringLiteral("{}"));
}

QWidget* Status::Form() const
{
    return m_oForm;
}

void Status::SetMaxLines(qint32 value)
{
    // Both 0 and 100 are valid. Out-of-range values throw vb::Error and leave the stored value
    // unchanged.
    if (value < 0 || value > kMaxLinesLimit)
        throw vb::Error(ErrValueRange, QStringLiteral("Value between 0 and 100 required."),
                        QString::fromLatin1(ErrSource));
    m_lMaxLines = value;
}

qint32 Status::MaxLines() const
{
    return m_lMaxLines;
}

void Status::Hide()
{
    if (!m_oForm)
        return;
    const vb::ResumeNext goOn(QStringLiteral("Status.Hide"));
    // The position is saved before hiding, while the form still reports its current geometry.
    goOn([&] { m_oForm_SavePos(); });
    goOn([&] { m_oForm->hide(); });
}

void Status::Initialize(qint64 vlRegKey, const QString& vsRegSubKey, QWidget* ParentHWnd, const QString& Caption,
                        bool ForceAdd)
{
    const vb::ResumeNext goOn(QStringLiteral("Status.Initialize"));
    m_lParentHWnd = ParentHWnd;
    m_lRegKey = vlRegKey;
    m_sRegSubKey = vsRegSubKey;
    if (m_oForm) {
        if (!Caption.isEmpty())
            m_oForm->setWindowTitle(Caption);
        // The name comes from the window title, whether or not it was just replaced. It must be
        // set before the reads below, because settingsKey is built from it.
        m_sName = m_oForm->windowTitle();
    }
    m_bForceAdd = ForceAdd;
    m_bInitialized = true;

    using namespace StatusWindowSettings;
    // The defaults used when nothing is stored are: auto-end off, word wrap on, time stamp off.
    goOn([&] { SetAutoEnd(ReadFlag(m_lRegKey, settingsKey(), QStringLiteral("AutoEnd"), false)); });
    goOn([&] { SetWordWrap(ReadFlag(m_lRegKey, settingsKey(), QStringLiteral("WordWrap"), true)); });
    goOn([&] { SetTimeStamp(ReadFlag(m_lRegKey, settingsKey(), QStringLiteral("TimeStamp"), false)); });
    goOn([&] { SetMaxLines(ReadMaxLines(m_lRegKey, settingsKey())); });

    if (!m_oForm)
        return;
    if (!m_oForm->IsLoaded())
        m_oForm->Load();
    goOn([&] {
        // The form's current outer rectangle is the default when no rectangle is stored. The form
        // is hidden again afterwards, so Initialize never leaves it shown.
        const QRect stored = ReadRect(settingsKey(), outerRect(*m_oForm));
        m_oForm->PlaceOuter(stored);
        m_oForm->hide();
    });
}

void Status::SetName(const QString& value)
{
    m_sName = value;
}

QString Status::Name() const
{
    return m_sName;
}

void Status::Quit()
{
    if (!m_oForm)
        return;
    frmStatus* form = m_oForm;
    const vb::ResumeNext goOn(QStringLiteral("Status.Quit"));
    goOn([&] { form->Unload(); });
    // m_oForm is cleared after Unload, whose Unloaded handler still needs the form, and before the
    // delete, so later calls see no form.
    m_oForm = nullptr;
    delete form;
}

qint64 Status::RegKey() const
{
    return m_lRegKey;
}

QString Status::RegKeyName() const
{
    return StatusWindowSettings::KeyName(m_sName);
}

QString Status::RegSubKey() const
{
    return m_sRegSubKey;
}

void Status::SetTabIndent(qint32 value)
{
    m_lTabIndent = value;
}

qint32 Status::TabIndent() const
{
    return m_lTabIndent;
}

void Status::SetTimeStamp(bool value)
{
    m_bTimeStamp = value;
}

bool Status::TimeStamp() const
{
    return m_bTimeStamp;
}

bool Status::Visible() const
{
    return m_oForm && m_oForm->isVisible();
}

void Status::Show()
{
    // An already visible form is left alone: its owner and focus are not set again.
    if (!m_oForm || m_oForm->isVisible())
        return;
    const vb::ResumeNext goOn(QStringLiteral("Status.Show"));
    if (!m_oForm->IsLoaded())
        m_oForm->Load();
    goOn([&] {
        if (m_lParentHWnd)
            UtilityGlobal::SetParentWindow(m_oForm, m_lParentHWnd);
        else
            UtilityGlobal::DetachWindow(m_oForm);
    });
    // With an owner, the keyboard stays where it was: a window manager
    // would hand it to the window shown after the owner took it back.
    goOn([&] { m_oForm->setAttribute(Qt::WA_ShowWithoutActivating, m_lParentHWnd != nullptr); });
    goOn([&] { m_oForm->show(); });
    // With an owner, the keyboard is handed back to it after showing; without one,
    // m_oForm_SetFocus does nothing.
    goOn([&] { m_oForm_SetFocus(); });
}

void Status::SetWordWrap(bool value)
{
    m_bWordWrap = value;
    if (!m_oForm)
        return;
    // When wrapping is off, a margin of 600000 twips is wide enough that lines never break.
    m_oForm->rtfStatus()->SetRightMargin(value ? m_oForm->WrapMarginTwips() : kNoWrapMarginTwips);
}

bool Status::AutoEnd() const
{
    return m_bAutoEnd;
}

void Status::SetAutoEnd(bool value)
{
    m_bAutoEnd = value;
    // Either value moves the caret to the end of the current text.
    if (m_oForm)
        m_oForm->rtfStatus()->SetSelStart(int(m_oForm->rtfStatus()->Text().size()));
}

bool Status::WordWrap() const
{
    return m_bWordWrap;
}

bool Status::SystemIsWin2K() const
{
    return true;
}

void Status::SetClock(std::function<QTime()> clock)
{
    m_clock = std::move(clock);
}

QString Status::settingsKey() const
{
    return StatusWindowSettings::Key(m_sRegSubKey, m_sName);
}

void Status::storeOptions()
{
    // Nothing is written before Initialize, because the settings key and the registry key are not
    // set yet.
    if (!m_bInitialized)
        return;
    using namespace StatusWindowSettings;
    const vb::ResumeNext goOn(QStringLiteral("Status.Unloaded"));
    goOn([&] { WriteFlag(m_lRegKey, settingsKey(), QStringLiteral("AutoEnd"), m_bAutoEnd); });
    goOn([&] { WriteFlag(m_lRegKey, settingsKey(), QStringLiteral("WordWrap"), m_bWordWrap); });
    goOn([&] { WriteFlag(m_lRegKey, settingsKey(), QStringLiteral("TimeStamp"), m_bTimeStamp); });
    goOn([&] { WriteMaxLines(m_lRegKey, settingsKey(), m_lMaxLines); });
}

// --- Events of the window ------------------------------------------------

void Status::m_oForm_AutoEndChanged()
{
    SetAutoEnd(!AutoEnd());
    // Each window toggle flips the option and writes only that option straight away.
    StatusWindowSettings::WriteFlag(m_lRegKey, settingsKey(), QStringLiteral("AutoEnd"), m_bAutoEnd);
}

void Status::m_oForm_Clear()
{
    Clear();
}

void Status::m_oForm_GetObject(Status*& oStatus)
{
    oStatus = this;
}

void Status::m_oForm_Resize(qint32 lRightMargin)
{
    // While wrapping is off, resizes keep the wide no-wrap margin.
    if (m_bWordWrap && m_oForm)
        m_oForm->rtfStatus()->SetRightMargin(lRightMargin);
}

void Status::m_oForm_SavePos()
{
    // Positions are stored only after Initialize has set the name and subkey that form the
    // settings key.
    if (m_oForm && m_bInitialized)
        StatusWindowSettings::WriteRect(settingsKey(), outerRect(*m_oForm));
}

void Status::m_oForm_SetFocus()
{
    if (!m_lParentHWnd)
        return;
    m_lParentHWnd->activateWindow();
    // The focus goes back to the owner's control that had it last, as an
    // activated window gives it back, so what the user types reaches it.
    QWidget* control = m_lParentHWnd->focusWidget();
    (control ? control : m_lParentHWnd.data())->setFocus(Qt::ActiveWindowFocusReason);
}

void Status::m_oForm_SetMaxLines(qint16 lMaxLines)
{
    // Stores the window's value without the 0 to 100 check that SetMaxLines applies, then writes
    // it straight away.
    m_lMaxLines = lMaxLines;
    StatusWindowSettings::WriteMaxLines(m_lRegKey, settingsKey(), m_lMaxLines);
}

void Status::m_oForm_TimeStampChanged()
{
    SetTimeStamp(!TimeStamp());
    StatusWindowSettings::WriteFlag(m_lRegKey, settingsKey(), QStringLiteral("TimeStamp"), m_bTimeStamp);
}

void Status::m_oForm_Unloaded()
{
    const vb::ResumeNext goOn(QStringLiteral("Status.Unloaded"));
    goOn([&] { storeOptions(); });
    // The options are written first and the form is detached from its owner second, each as a
    // separate step.
    goOn([&] { UtilityGlobal::DetachWindow(m_oForm); });
}

void Status::m_oForm_WordWrapChanged()
{
    SetWordWrap(!WordWrap());
    StatusWindowSettings::WriteFlag(m_lRegKey, settingsKey(), QStringLiteral("WordWrap"), m_bWordWrap);
}
