// The door to the properties of the report as a whole: most names pass
// straight to the engine; the data connection and record source, the
// first-page paper tray, the name, the width, the page margins and
// columns and the preview setting "ShowPreviewMargins" reach further.

#include "editor/document/ReportDocument.h"

#include "common/engine/PropertyBag.h"
#include "common/engine/PropertyTable.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportFile.h"
#include "common/engine/ReportPicture.h"
#include "common/utility/UtilityFiles.h"
#include "common/utility/UtilityRegistry.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"
#include "editor/document/DoorSteps.h"
#include "editor/foundation/EditorOptions.h"

#include <algorithm>
#include <limits>

using document::valuesDiffer;

namespace {

constexpr int NameDisplayLength = 30;
const QString MarginsValue = QStringLiteral("ShowPreviewMargins");

QString previewKey()
{
    return foundation::ProductRegistryKey(false) + QStringLiteral("\\Preview");
}

bool showPreviewMargins()
{
    return UtilityGlobal::ReadRegistryInteger(UtilityGlobal::HKEY_CURRENT_USER, previewKey(), MarginsValue, 1, true) == 1;
}

// What a write of each special name sets off besides the engine write.
struct ReportRow {
    bool rebuild = false;
    bool restack = false;
};

bool isOneOf(const QString& upper, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (upper == QLatin1String(name))
            return true;
    return false;
}

} // namespace

QVariant ReportDocument::Properties(const QString& sPropName)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.Properties"));
    if (!m_report)
        return {};
    const QString upper = sPropName.toUpper();
    QVariant result;
    goOn([&] {
        if (upper == QLatin1String("FIRSTPAGEPAPERTRAY"))
            result = QVariant::fromValue<qint16>(FirstPagePaperTray());
        else if (upper == QLatin1String("NAME"))
            result = ReportName();
        else if (upper == QLatin1String("REPORTWIDTH") || upper == QLatin1String("WIDTH"))
            result = QVariant::fromValue<qint32>(GetReportWidth());
        else if (upper == QLatin1String("CONNECTION"))
            result = m_report->GetProperty(QStringLiteral("ConnDesc"));
        else if (upper == QLatin1String("FONTWEIGHT"))
            result = QVariant::fromValue<qint32>(vb::CBool(m_report->GetProperty(QStringLiteral("FontBold"))) ? 700 : 400);
        else if (upper == QLatin1String("SHOWPREVIEWMARGINS"))
            result = showPreviewMargins();
        else
            result = m_report->GetProperty(sPropName);
    });
    return result;
}

void ReportDocument::SetProperties(const QString& sPropName, QVariant vNewValue)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.SetProperties"));
    if (!m_report)
        return;
    const QString upper = sPropName.toUpper();
    if (upper == QLatin1String("CONNECT") || upper == QLatin1String("CONNECTION")) {
        setConnection(sPropName, vNewValue);
        return;
    }

    // The old value as this door reads it, so that undo writes back what
    // the grid showed ("Width" is the report width, "FontWeight" the bold
    // flag as a weight, "ShowPreviewMargins" the registry value).
    const QVariant oldValue = Properties(sPropName);
    const bool oldAbsent = heldAbsent(m_report->properties(), engine::ObjectKind::Report, sPropName);
    vNewValue = document::inKindOf(vNewValue, oldValue);
    // A picture file is refused as an image control's is, before anything
    // is written or recorded; a replay puts back what was taken.
    if (upper == QLatin1String("PICTURE") && !m_undo.Suspended()) {
        // Kept as the report keeps the files it links to, unless it names a
        // field ("PictureType" 2).
        if (vNewValue.typeId() == QMetaType::QString && vb::CLng(m_report->GetProperty(QStringLiteral("PictureType"))) != 2)
            vNewValue = m_report->StoredPath(vNewValue.toString());
        const QString file = engine::linkedPictureFile(vb::CStr(vNewValue));
        m_pictureRefusalTold = false;
        if (!file.isEmpty() && refusesPictureFile(m_report->ResolvePath(file)))
            return;
    }
    QVariant recorded = vNewValue;
    ReportRow row;
    const auto write = [&](const QString& name) { goOn([&] { m_report->SetProperty(name, vNewValue); }); };

    if (upper == QLatin1String("CONNTYPE")) {
        write(QLatin1Char('!') + sPropName);
        connectionChanged();
        row.rebuild = true;
    } else if (upper == QLatin1String("RECORDSOURCE")) {
        goOn([&] { m_report->ResetData(); });
        goOn([&] { m_report->SetProperty(QStringLiteral("RecordSource"), vb::CStr(vNewValue)); });
        goOn([&] { m_report->Data(); });
        Q_EMIT FieldsChanged();
        row.rebuild = true;
    } else if (upper == QLatin1String("FILTER")) {
        goOn([&] { m_report->SetProperty(QStringLiteral("Filter"), vb::CStr(vNewValue)); });
        row.rebuild = true;
    } else if (upper == QLatin1String("FIRSTPAGEPAPERTRAY")) {
        goOn([&] { SetFirstPagePaperTray(vb::CInt(vNewValue)); });
        recorded = Properties(sPropName); // a bin the printer lacks is stored as -1
    } else if (upper == QLatin1String("DESCRIPTION")) {
        write(QStringLiteral("Description"));
        Q_EMIT CaptionChanged();
    } else if (upper == QLatin1String("NAME")) {
        goOn([&] {
            SetReportName(vb::CStr(vNewValue));
            Q_EMIT ReportNameChanged(vb::CStr(vNewValue));
        });
    } else if (upper == QLatin1String("REPORTWIDTH") || upper == QLatin1String("WIDTH")) {
        goOn([&] { SetReportWidth(vb::CLng(vNewValue)); });
        recorded = QVariant::fromValue<qint32>(GetReportWidth()); // clamped to the limits
    } else if (isOneOf(upper, {"REPEATCOUNT", "CLOSEONNODATA", "PICTURE", "PICTURETYPE", "PICTUREALIGNMENT",
                               "PICTURESIZEMODE", "PICTURETILING", "PICTUREPAGES"})) {
        const QByteArray heldPicture = m_report->picture().bytes();
        write(sPropName);
        if (upper == QLatin1String("PICTURE") && valuesDiffer(Properties(sPropName), oldValue))
            goOn([&] { takeChosenReportPicture(heldPicture); });
        row.rebuild = true;
    } else if (isOneOf(upper, {"PAGECOLUMNS", "COLUMNLAYOUT", "COLUMNSPACING", "COLUMNHEIGHT"})) {
        write(sPropName);
        row = {true, true};
    } else if (isOneOf(upper, {"LEFTMARGIN", "TOPMARGIN", "RIGHTMARGIN", "BOTTOMMARGIN", "IGNOREPRINTERMARGINS"})) {
        write(sPropName);
        resizeLayoutBandToPage();
        row = {true, true};
    } else if (upper == QLatin1String("SHOWPREVIEWMARGINS")) {
        goOn([&] {
            UtilityGlobal::WriteRegistryValue(UtilityGlobal::HKEY_CURRENT_USER, previewKey(), MarginsValue,
                                              qint16(vb::CBool(vNewValue) ? 1 : 0));
        });
        row.rebuild = true;
    } else if (upper == QLatin1String("FONTWEIGHT")) {
        goOn([&] { m_report->SetProperty(QStringLiteral("FontBold"), vb::CLng(vNewValue) >= engine::BoldWeight); });
    } else {
        write(sPropName);
        if (upper == QLatin1String("SHOWGRID"))
            Q_EMIT GridSettingsChanged();
    }

    if (row.restack)
        Q_EMIT LayoutChanged();
    AddUndoCommand(UndoPropertyChange, QString(), -1, sPropName, oldValue, recorded, oldAbsent);
    noteReport(sPropName);
    if (row.rebuild)
        outdatePages();
    Q_EMIT PreviewOutdated(row.rebuild);
}

// A chosen picture file takes the place of the report's embedded picture
// (the one its pages are drawn on): an embedded report ("PictureType" 0)
// holds the file's picture from now on, any other shows the file itself.
// The history keeps the bytes before and after: a replay puts back exactly
// those, whatever the file holds by then, and the file name's record that
// follows leaves them.
void ReportDocument::takeChosenReportPicture(const QByteArray& held)
{
    if (m_undo.Suspended())
        return;
    engine::ReportPicture chosen;
    const QString file = engine::linkedPictureFile(m_report->GetProperty(QStringLiteral("Picture")).toString());
    if (!file.isEmpty() && m_report->GetProperty(QStringLiteral("PictureType")).toInt() == 0) {
        QByteArray bytes;
        engine::LoadFailure failure;
        if (engine::readNamedFile(m_report->ResolvePath(file), engine::MaxReportFileBytes, bytes, failure)
            && m_report->pictureDecoder().decode(bytes, chosen, m_report->pictureFit()) == engine::PictureDecoder::Result::Unreadable)
            chosen = engine::ReportPicture();
    }
    if (chosen.bytes() == held)
        return;
    m_report->setPicture(chosen);
    if (chosen.isPlaceholder())
        m_report->tellPicturesNotShown(1);
    AddUndoCommand(UndoPropertyChange, QString(), -1, EmbeddedPictureRecord, held, chosen.bytes());
}

bool ReportDocument::PageSetup()
{
    if (!m_report)
        return false;
    static const char* const pageProperties[] = {"PageOrientation", "PageSize",  "PaperWidth",  "PaperHeight",
                                                 "LeftMargin",      "TopMargin", "RightMargin", "BottomMargin"};
    QList<std::pair<QString, QVariant>> before;
    for (const char* name : pageProperties)
        before.append({QString::fromLatin1(name), m_report->GetProperty(QString::fromLatin1(name))});
    bool ok = false;
    m_report->PageSetup(ok);
    if (!ok)
        return false;
    // The dialog wrote the engine itself: its values are taken back and
    // written again through the door, which records and tells each.
    QList<std::pair<QString, QVariant>> chosen;
    for (const auto& [name, old] : std::as_const(before)) {
        const QVariant now = m_report->GetProperty(name);
        if (!valuesDiffer(now, old))
            continue;
        chosen.append({name, now});
        m_report->SetProperty(name, old);
    }
    if (chosen.isEmpty())
        return true;
    const Operation operation(*this);
    for (const auto& [name, value] : std::as_const(chosen))
        SetProperties(name, value);
    // The page layout band is always the printable page.
    resizeLayoutBandToPage();
    Q_EMIT LayoutChanged();
    return true;
}

// ---- the connection ------------------------------------------------------

void ReportDocument::RememberConnection()
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.RememberConnection"));
    m_knownConnection.clear();
    if (!m_report)
        return;
    for (const char* name : {"Connect", "Connection"})
        goOn([&] { m_knownConnection.insert(QString::fromLatin1(name).toUpper(), m_report->GetProperty(QString::fromLatin1(name))); });
}

// The engine's connection dialog has usually set the new connection before
// the write arrives; the old value is the one kept since the last write, and
// a value that differs from the engine's (an undo, a cleared value) is
// written into the engine. Connection texts may hold credentials: they are
// never logged.
void ReportDocument::setConnection(const QString& sPropName, const QVariant& vNewValue)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.SetConnection"));
    const QString upper = sPropName.toUpper();
    QVariant held;
    goOn([&] { held = m_report->GetProperty(sPropName); });
    QVariant newValue = vNewValue;
    // What this door reads for "Connection" is the description; written back
    // unchanged it stands for the connection the engine holds.
    goOn([&] {
        if (upper == QLatin1String("CONNECTION") && vNewValue.typeId() == QMetaType::QString &&
            valuesDiffer(vNewValue, held) &&
            vNewValue.toString() == m_report->GetProperty(QStringLiteral("ConnDesc")).toString())
            newValue = held;
    });
    const QVariant oldValue = m_knownConnection.value(upper, held);
    if (valuesDiffer(newValue, held))
        goOn([&] { m_report->SetProperty(sPropName, newValue); });
    goOn([&] { m_report->ResetConnection(); });
    goOn([&] { m_knownConnection.insert(upper, m_report->GetProperty(sPropName)); });
    connectionChanged();
    AddUndoCommand(UndoPropertyChange, QString(), -1, sPropName, oldValue, newValue);
    noteReport(sPropName);
    Q_EMIT PreviewOutdated(true);
}

void ReportDocument::connectionChanged()
{
    Q_EMIT FieldsChanged();
    m_recordSourcesValid = false;
}

// ---- name, width, paper tray ----------------------------------------------

void ReportDocument::SetEditorSetting(const QString& name, const QVariant& value)
{
    if (!m_report || !m_report->SetProperty(name, value))
        return;
    noteReport(name);
    if (name.compare(QLatin1String("ShowGrid"), Qt::CaseInsensitive) == 0)
        Q_EMIT GridSettingsChanged();
}

QString ReportDocument::ReportName() const
{
    return m_report ? vb::CStr(m_report->GetProperty(QStringLiteral("ReportName"))) : QString();
}

void ReportDocument::SetReportName(const QString& name)
{
    if (!m_report || name == ReportName())
        return;
    m_report->SetProperty(QStringLiteral("ReportName"), name);
    Q_EMIT CaptionChanged();
    noteReport(QStringLiteral("ReportName"));
}

QString ReportDocument::NameOfReport() const
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.NameOfReport"));
    QString name;
    goOn([&] { name = ReportName(); });
    // A report that was never named goes by its file.
    if (name.isEmpty() && m_report) {
        UtilityGlobal::PathParts parts;
        if (UtilityGlobal::SplitPath(m_report->FileName(), parts))
            name = parts.BaseName;
        if (name.isEmpty())
            goOn([&] { name = vb::CStr(m_report->GetProperty(QStringLiteral("Description"))); });
    }
    if (name.size() > NameDisplayLength)
        name = name.left(NameDisplayLength - 3) + QStringLiteral("...");
    return name;
}

qint32 ReportDocument::GetReportWidth() const
{
    return m_report ? m_report->ReportWidth() : 0;
}

void ReportDocument::SetReportWidth(qint32 Width)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.SetReportWidth"));
    if (!m_report || Width == m_report->ReportWidth())
        return;
    const qint32 lower = m_report->MinReportWidth();
    qint32 upper = std::numeric_limits<qint32>::max();
    goOn([&] {
        const double columns = std::max(1.0, vb::CDbl(m_report->GetProperty(QStringLiteral("PageColumns"))));
        const double room = double(m_report->PageWidth()) - vb::CDbl(m_report->GetProperty(QStringLiteral("LeftMargin"))) -
                            vb::CDbl(m_report->GetProperty(QStringLiteral("ColumnSpacing")));
        upper = qint32(vb::roundHalfEven(room / columns));
    });
    if (Width < lower)
        Width = lower;
    else if (Width > upper)
        Width = upper;
    m_report->SetReportWidth(Width);
    Q_EMIT LayoutChanged();
    noteReport(QStringLiteral("ReportWidth"));
}

qint16 ReportDocument::FirstPagePaperTray()
{
    if (!m_report)
        return -1;
    // A bin the printer lacks reads as no particular bin; the report keeps
    // what it holds until the tray is set.
    const qint16 stored = vb::CInt(m_report->GetProperty(QStringLiteral("FirstPagePaperTray")));
    return m_report->PaperBinName(stored).isEmpty() ? qint16(-1) : stored;
}

void ReportDocument::SetFirstPagePaperTray(qint16 value)
{
    if (!m_report)
        return;
    const qint16 stored = m_report->PaperBinName(value).isEmpty() ? qint16(-1) : value;
    m_report->SetProperty(QStringLiteral("FirstPagePaperTray"), QVariant::fromValue<qint16>(stored));
    noteReport(QStringLiteral("FirstPagePaperTray"));
}
