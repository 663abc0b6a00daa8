// The window's side of the control property door: each design control shows
// again what its engine control holds once the document wrote it.

#include "editor/designer/frmReportEditor.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportPicture.h"
#include "common/engine/VectorPicture.h"
#include "common/utility/UtilityDialogs.h"
#include "common/utility/UtilityText.h"
#include "common/vb/Variant.h"
#include "editor/design/TablControl.h"
#include "editor/designer/ReportEditorHost.h"
#include "editor/shell/Globals.h"
#include "editor/foundation/ProgramInfo.h"

#include <QDir>
#include <QImage>


// ---- the document's control writes, mirrored ----------------------------------

int frmReportEditor::DesignIndexOf(const engine::ReportControl& control)
{
    return linkedDesignIndex(control);
}

int frmReportEditor::linkedDesignIndex(const engine::ReportControl& control) const
{
    // Read by attribute (no lookup by name): every write of a control asks it.
    const TablControl* linked = TablCtl(m_document.DesignLink(control));
    // A stale link never reaches the hidden template or another control.
    if (linked && linked->Index() > 0
        && (linked->Tag() == control.name() || linked->Tag().compare(control.name(), Qt::CaseInsensitive) == 0))
        return linked->Index();
    return 0;
}

TablControl* frmReportEditor::designControlOf(const QString& name)
{
    const engine::ReportControl* control = m_document.Report() ? m_document.Report()->Controls()->Item(name) : nullptr;
    return control ? designControlOf(*control) : nullptr;
}

TablControl* frmReportEditor::designControlOf(const engine::ReportControl& control)
{
    // Index 0 is the hidden template, which shows no control.
    const int index = DesignIndexOf(control);
    return index > 0 ? TablCtl(index) : nullptr;
}

void frmReportEditor::ControlPropertyChanged(const QString& name)
{
    TablControl* design = designControlOf(name);
    if (!design)
        return;
    const bool slantUp = design->SlantUp();
    design->ApplyProperties(m_document.Report()->Controls()->Item(name), -1);
    // A line's grab handles sit on its ends: a turned line shows them anew.
    if (design->SlantUp() != slantUp && design->Selected())
        design->ShowSelection(true);
}

void frmReportEditor::ShowStoredLooks(const QStringList& names)
{
    for (const QString& name : names)
        ControlPropertyChanged(name);
}

void frmReportEditor::ControlsGeometryChanged(const QStringList& names)
{
    for (const QString& name : names) {
        engine::ReportControl* control = m_document.Report() ? m_document.Report()->Controls()->Item(name) : nullptr;
        const int index = control ? DesignIndexOf(*control) : 0;
        TablControl* design = index > 0 ? TablCtl(index) : nullptr;
        if (!design)
            continue;
        const double width = design->ControlWidth();
        const double height = design->ControlHeight();
        design->TakeGeometry(control);
        // A rich text is laid out by the engine for the control's size: again
        // for a new size, or once more after a drag showed it without its
        // text, never for a mere move.
        if (control->controlType() == engine::ControlTypeRichText &&
            (design->ControlWidth() != width || design->ControlHeight() != height || design->Image().isNull()))
            design->setImage(control->Image());
    }
}

void frmReportEditor::ControlRenamed(const QString& oldName, const QString& name)
{
    // The design control still bears the old name.
    const engine::ReportControl* control = m_document.Report() ? m_document.Report()->Controls()->Item(name) : nullptr;
    TablControl* design = control ? TablCtl(m_document.DesignLink(*control)) : nullptr;
    if (design && design->Index() > 0 && design->Tag().compare(oldName, Qt::CaseInsensitive) == 0)
        design->setTag(name);
}

void frmReportEditor::ControlNameNotUnique()
{
    if (m_nameRefusalsGathered > 0)
        return;
    UtilityGlobal::ShowMessageBox(foundation::ResText(QStringLiteral("idErrNameNoUnique")),
                                  UtilityGlobal::mbExclamation | UtilityGlobal::mbOKOnly, foundation::ProgramFileDescription());
}

void frmReportEditor::ControlLimitReached(int limit)
{
    UtilityGlobal::ShowMessageBox(foundation::ResText(QStringLiteral("idErrTooManyControls")).arg(limit),
                                  UtilityGlobal::mbExclamation | UtilityGlobal::mbOKOnly, foundation::ProgramFileDescription());
}

// One box names the file and why its picture is not taken; the control
// keeps what it held.
void frmReportEditor::PictureFileRefused(const QString& path, const engine::PictureDecoder::Refused& refused)
{
    using Why = engine::PictureDecoder::Refusal;
    const QString file = QDir::toNativeSeparators(path);
    QString text;
    if (refused.why == Why::TooManyElements)
        text = UtilityGlobal::FormatText(foundation::ResText(QStringLiteral("idMsgPictureFileTooComplex")),
                                         QStringList{file, QString::number(engine::MaxDrawingElements)});
    else if (refused.why == Why::NotAPicture)
        text = UtilityGlobal::FormatText(foundation::ResText(QStringLiteral("idMsgPictureFileNoPicture")), QStringList{file});
    else if (refused.why == Why::TooLarge && refused.size.isValid())
        text = UtilityGlobal::FormatText(foundation::ResText(QStringLiteral("idMsgPictureFileTooLarge")),
                                         QStringList{file, QString::number(refused.size.width()),
                                                     QString::number(refused.size.height()),
                                                     QString::number(engine::PictureDecoder::largestPicture())});
    else
        text = UtilityGlobal::FormatText(foundation::ResText(QStringLiteral("idMsgPictureFileUnsafe")), QStringList{file});
    // A heading above the reason, as the other messages about pictures have.
    constexpr int WarningIcon = 48;
    constexpr int MessageWidthCm = 10;
    UtilityGlobal::ShowMessage(foundation::ResText(QStringLiteral("idMsgPictureFileRefusedHeading")), text, WarningIcon,
                               foundation::ProgramFileDescription(), 0, MessageWidthCm, true);
}

void frmReportEditor::ControlTypeChanged(const QString& name)
{
    if (TablControl* design = designControlOf(name); design && design->Selected())
        design->ShowSelection(true); // the grab handles of the new type
}

void frmReportEditor::ControlPictureChanged(const QString& name, const QImage& picture)
{
    TablControl* design = designControlOf(name);
    if (!design)
        return;
    design->setImage(picture);
    // An object frame's document is the file its picture now comes from.
    const engine::ReportControl* control = m_document.Report() ? m_document.Report()->Controls()->Item(name) : nullptr;
    if (control && control->controlType() == engine::ControlTypeObjectFrame)
        design->setSourceDoc(m_document.Report()->ResolvePath(vb::CStr(control->GetProperty(QStringLiteral("SourceDocument")))));
}

void frmReportEditor::PreviewRebuildNeeded()
{
    RequestPreviewRebuild();
}
