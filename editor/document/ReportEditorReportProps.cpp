// The door to the properties of the report as a whole: most names pass
// straight to the engine; the data connection and record source, the
// first-page paper tray, the name, the width, the page margins and
// columns and the preview setting "ShowPreviewMargins" reach further.

#include "editor/document/frmReportEditor.h"

#include "common/engine/Report.h"
#include "common/utility/UtilityFiles.h"
#include "common/utility/UtilityRegistry.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"
#include "editor/document/DoorSteps.h"
#include "editor/document/ReportEditorHost.h"
#include "editor/shell/EditorOptions.h"

#include <algorithm>
#include <limits>


namespace {

constexpr int NameDisplayLength = 30;
const QString MarginsValue = QStringLiteral("ShowPreviewMargins");

QString previewKey()
{
    return Globals::ProductRegistryKey(false) + QStringLiteral("\\Preview");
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

QVariant frmReportEditor::Properties(const QString& sPropName)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.Properties"));
    if (!oReport())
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
            result = oReport()->GetProperty(QStringLiteral("ConnDesc"));
        else if (upper == QLatin1String("FONTWEIGHT"))
            result = QVariant::fromValue<qint32>(vb::CBool(oReport()->GetProperty(QStringLiteral("FontBold"))) ? 700 : 400);
        else if (upper == QLatin1String("SHOWPREVIEWMARGINS"))
            result = showPreviewMargins();
        else
            result = oReport()->GetProperty(sPropName);
    });
    return result;
}

void frmReportEditor::SetProperties(const QString& sPropName, const QVariant& vNewValue)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.SetProperties"));
    if (!oReport())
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
    QVariant recorded = vNewValue;
    ReportRow row;
    const auto write = [&](const QString& name) { goOn([&] { oReport()->SetProperty(name, vNewValue); }); };

    if (upper == QLatin1String("CONNTYPE")) {
        write(QLatin1Char('!') + sPropName);
        connectionChanged();
        row.rebuild = true;
    } else if (upper == QLatin1String("RECORDSOURCE")) {
        goOn([&] { oReport()->ResetData(); });
        goOn([&] { oReport()->SetProperty(QStringLiteral("RecordSource"), vb::CStr(vNewValue)); });
        goOn([&] { oReport()->Data(); });
        goOn([&] { m_host->RefreshFieldListPane(); });
        row.rebuild = true;
    } else if (upper == QLatin1String("FILTER")) {
        goOn([&] { oReport()->SetProperty(QStringLiteral("Filter"), vb::CStr(vNewValue)); });
        row.rebuild = true;
    } else if (upper == QLatin1String("FIRSTPAGEPAPERTRAY")) {
        goOn([&] { SetFirstPagePaperTray(vb::CInt(vNewValue)); });
        recorded = Properties(sPropName); // a bin the printer lacks is stored as -1
    } else if (upper == QLatin1String("DESCRIPTION")) {
        write(QStringLiteral("Description"));
        goOn([&] { UpdateCaption(); });
    } else if (upper == QLatin1String("NAME")) {
        goOn([&] {
            SetReportName(vb::CStr(vNewValue));
            m_host->SetReportTabCaption(oReport()->ReportID(), vb::CStr(vNewValue));
        });
    } else if (upper == QLatin1String("REPORTWIDTH") || upper == QLatin1String("WIDTH")) {
        goOn([&] { SetReportWidth(vb::CLng(vNewValue)); });
        recorded = QVariant::fromValue<qint32>(GetReportWidth()); // clamped to the limits
    } else if (isOneOf(upper, {"REPEATCOUNT", "CLOSEONNODATA", "PICTURE", "PICTURETYPE", "PICTUREALIGNMENT",
                               "PICTURESIZEMODE", "PICTURETILING", "PICTUREPAGES"})) {
        write(sPropName);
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
        goOn([&] { oReport()->SetProperty(QStringLiteral("FontBold"), vb::CLng(vNewValue) == 700); });
    } else {
        write(sPropName);
        if (upper == QLatin1String("SHOWGRID"))
            goOn([&] { ApplyGridSettings(); });
    }

    if (row.restack)
        goOn([&] { ReorgSections(-1); });
    AddUndoCommand(UndoPropertyChange, QString(), -1, sPropName, oldValue, recorded);
    if (row.rebuild)
        RequestPreviewRebuild();
    RefreshPreview(false, false);
}

// Band 25 is the printable page: the report's width and the page height
// less the top and bottom margins.
void frmReportEditor::resizeLayoutBandToPage()
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.ResizeLayoutBandToPage"));
    goOn([&] { SetSectionProps(LayoutBand, QStringLiteral("Width"), QVariant::fromValue<qint32>(oReport()->ReportWidth())); });
    goOn([&] {
        const qint32 height = oReport()->PageHeight() - vb::CLng(oReport()->GetProperty(QStringLiteral("TopMargin"))) -
                              vb::CLng(oReport()->GetProperty(QStringLiteral("BottomMargin")));
        SetSectionProps(LayoutBand, QStringLiteral("Height"), QVariant::fromValue<qint32>(height));
    });
}

// ---- the connection ------------------------------------------------------

void frmReportEditor::rememberConnection()
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.RememberConnection"));
    m_knownConnection.clear();
    if (!oReport())
        return;
    for (const char* name : {"Connect", "Connection"})
        goOn([&] { m_knownConnection.insert(QString::fromLatin1(name).toUpper(), oReport()->GetProperty(QString::fromLatin1(name))); });
}

// The engine's connection dialog has usually set the new connection before
// the write arrives; the old value is the one kept since the last write, and
// a value that differs from the engine's (an undo, a cleared value) is
// written into the engine. Connection texts may hold credentials: they are
// never logged.
void frmReportEditor::setConnection(const QString& sPropName, const QVariant& vNewValue)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.SetConnection"));
    const QString upper = sPropName.toUpper();
    QVariant held;
    goOn([&] { held = oReport()->GetProperty(sPropName); });
    QVariant newValue = vNewValue;
    // What this door reads for "Connection" is the description; written back
    // unchanged it stands for the connection the engine holds.
    goOn([&] {
        if (upper == QLatin1String("CONNECTION") && vNewValue.typeId() == QMetaType::QString &&
            document::valuesDiffer(vNewValue, held) &&
            vNewValue.toString() == oReport()->GetProperty(QStringLiteral("ConnDesc")).toString())
            newValue = held;
    });
    const QVariant oldValue = m_knownConnection.value(upper, held);
    if (document::valuesDiffer(newValue, held))
        goOn([&] { oReport()->SetProperty(sPropName, newValue); });
    goOn([&] { oReport()->ResetConnection(); });
    goOn([&] { m_knownConnection.insert(upper, oReport()->GetProperty(sPropName)); });
    connectionChanged();
    AddUndoCommand(UndoPropertyChange, QString(), -1, sPropName, oldValue, newValue);
    RequestPreviewRebuild();
    RefreshPreview(false, false);
}

void frmReportEditor::connectionChanged()
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.ConnectionChanged"));
    goOn([&] { m_host->RefreshFieldListPane(); });
    m_recordSourceCacheValid = false;
}

// ---- name, width, paper tray ----------------------------------------------

QString frmReportEditor::ReportName() const
{
    return oReport() ? vb::CStr(oReport()->GetProperty(QStringLiteral("ReportName"))) : QString();
}

void frmReportEditor::SetReportName(const QString& name)
{
    if (!oReport() || name == ReportName())
        return;
    oReport()->SetProperty(QStringLiteral("ReportName"), name);
    UpdateCaption();
}

QString frmReportEditor::NameOfReport() const
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.NameOfReport"));
    QString name;
    goOn([&] { name = ReportName(); });
    // A report that was never named goes by its file.
    if (name.isEmpty() && oReport()) {
        UtilityGlobal::PathParts parts;
        if (UtilityGlobal::SplitPath(oReport()->FileName(), parts))
            name = parts.BaseName;
        if (name.isEmpty())
            goOn([&] { name = vb::CStr(oReport()->GetProperty(QStringLiteral("Description"))); });
    }
    if (name.size() > NameDisplayLength)
        name = name.left(NameDisplayLength - 3) + QStringLiteral("...");
    return name;
}

qint32 frmReportEditor::GetReportWidth() const
{
    return oReport() ? oReport()->ReportWidth() : 0;
}

void frmReportEditor::SetReportWidth(qint32 Width)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.SetReportWidth"));
    if (!oReport() || Width == oReport()->ReportWidth())
        return;
    const qint32 lower = oReport()->MinReportWidth();
    qint32 upper = std::numeric_limits<qint32>::max();
    goOn([&] {
        const double columns = std::max(1.0, vb::CDbl(oReport()->GetProperty(QStringLiteral("PageColumns"))));
        const double room = double(oReport()->PageWidth()) - vb::CDbl(oReport()->GetProperty(QStringLiteral("LeftMargin"))) -
                            vb::CDbl(oReport()->GetProperty(QStringLiteral("ColumnSpacing")));
        upper = qint32(vb::roundHalfEven(room / columns));
    });
    if (Width < lower)
        Width = lower;
    else if (Width > upper)
        Width = upper;
    oReport()->SetReportWidth(Width);
    ReorgSections(-1);
}

qint16 frmReportEditor::FirstPagePaperTray()
{
    if (!oReport())
        return -1;
    qint16 stored = vb::CInt(oReport()->GetProperty(QStringLiteral("FirstPagePaperTray")));
    if (oReport()->PaperBinName(stored).isEmpty() && stored != -1) {
        oReport()->SetProperty(QStringLiteral("FirstPagePaperTray"), QVariant::fromValue<qint16>(-1));
        stored = -1;
    }
    return stored;
}

void frmReportEditor::SetFirstPagePaperTray(qint16 value)
{
    if (!oReport())
        return;
    const qint16 stored = oReport()->PaperBinName(value).isEmpty() ? qint16(-1) : value;
    oReport()->SetProperty(QStringLiteral("FirstPagePaperTray"), QVariant::fromValue<qint16>(stored));
}
