// The window's share of the report door: band 25 follows the page.

#include "editor/document/frmReportEditor.h"

#include "common/engine/Report.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"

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

