// Questions about the document and its selection.

#include "editor/designer/frmReportEditor.h"

#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "editor/design/SectionControl.h"
#include "editor/design/TablControl.h"

namespace {

bool isTextType(qint32 type)
{
    return type == 100 || type == 109 || type == 161;
}

} // namespace

qint16 frmReportEditor::ControlCount() const
{
    qint16 count = 0;
    for (size_t i = 1; i < m_tablCtl.size(); ++i)
        if (m_tablCtl[i])
            ++count;
    return count;
}

bool frmReportEditor::SelMoreSections() const
{
    if (!m_document.Report())
        return false;
    int first = -1;
    for (size_t i = 1; i < m_tablCtl.size(); ++i) {
        const TablControl* control = m_tablCtl[i];
        if (!control || !control->Selected())
            continue;
        const engine::ReportControl* engineControl = engineControlOf(control);
        if (!engineControl)
            continue;
        if (first == -1)
            first = engineControl->sectionType();
        else if (engineControl->sectionType() != first)
            return true;
    }
    return false;
}

qint16 frmReportEditor::SelCount()
{
    m_selectedControlType = 0;
    qint16 count = 0;
    for (size_t i = 1; i < m_tablCtl.size(); ++i) {
        const TablControl* control = m_tablCtl[i];
        if (!control || !control->Selected())
            continue;
        ++count;
        if (m_selectedControlType == 0)
            m_selectedControlType = control->ControlType();
        else if (control->ControlType() != m_selectedControlType)
            m_selectedControlType = -1;
    }
    return count;
}

qint16 frmReportEditor::SelCountText() const
{
    qint16 count = 0;
    for (size_t i = 1; i < m_tablCtl.size(); ++i) {
        const TablControl* control = m_tablCtl[i];
        if (control && control->Selected() && isTextType(control->ControlType()))
            ++count;
    }
    return count;
}

qint16 frmReportEditor::SelectedSection()
{
    for (const SectionControl* band : m_bands)
        if (band && band->Selected())
            return qint16(band->Index());
    return -1;
}

QObject* frmReportEditor::FirstSelectedDesignControl()
{
    return TablCtl(FirstSelectedControl());
}

qint16 frmReportEditor::FirstSelectedControl() const
{
    for (size_t i = 1; i < m_tablCtl.size(); ++i)
        if (m_tablCtl[i] && m_tablCtl[i]->Selected())
            return qint16(i);
    return -1;
}

qint16 frmReportEditor::LastSelectedControl() const
{
    const TablControl* control = TablCtl(m_lastSelectedControl);
    return control && control->Selected() ? m_lastSelectedControl : qint16(-1);
}

QString frmReportEditor::ReferenceControlName() const
{
    const TablControl* control = TablCtl(m_lastSelectedControl);
    return control ? control->Tag() : QString();
}
