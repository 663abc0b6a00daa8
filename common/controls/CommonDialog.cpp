#include "common/controls/CommonDialog.h"

#include "common/vb/Colors.h"
#include "common/vb/Variant.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QWidget>

CommonDialog::CommonDialog(QWidget* owner)
    : QObject(owner), m_owner(owner)
{
}

bool CommonDialog::cancelled()
{
    if (CancelError)
        throw vb::Error(CancelErrorNumber, QStringLiteral("Cancel was selected."), QStringLiteral("CommonDialog"));
    return false;
}

bool CommonDialog::ShowColor()
{
    QColorDialog dialog(m_owner);
    dialog.setWindowTitle(DialogTitle);
    if (Flags & cdlCCRGBInit)
        dialog.setCurrentColor(vb::oleToColor(Color));
    if (dialog.exec() != QDialog::Accepted)
        return cancelled();
    Color = vb::colorToOle(dialog.selectedColor());
    return true;
}

bool CommonDialog::ShowFont()
{
    QFont start(FontName);
    if (FontSize > 0)
        start.setPointSizeF(FontSize);
    start.setBold(FontBold);
    start.setItalic(FontItalic);
    QFontDialog dialog(start, m_owner);
    dialog.setWindowTitle(DialogTitle);
    if (dialog.exec() != QDialog::Accepted)
        return cancelled();
    // Only installed families can be picked: the name is one that exists.
    const QFont chosen = dialog.selectedFont();
    FontName = QFontInfo(chosen).family();
    FontSize = chosen.pointSizeF();
    FontBold = chosen.bold();
    FontItalic = chosen.italic();
    return true;
}
