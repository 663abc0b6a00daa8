/*
 * Builds the list of font family names and fills a combo box or list widget with it. The status
 * bar shows a reading message while the list is built.
 */
#include "editor/shell/FontList.h"

#include "editor/shell/StatusText.h"
#include "editor/foundation/UiTexts.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QListWidget>

namespace shell {

QStringList FontFamilies()
{
    QStringList families;
    QString previous; // per fill: a second fill starts afresh
    for (const QString& family : QFontDatabase::families()) {
        // Only repeats next to each other are dropped: "A", "B", "A" keeps all three.
        if (family != previous)
            families.append(family);
        previous = family;
    }
    return families;
}

void FillFontList(QWidget* list)
{
    ShowStatusText(foundation::ResText(QStringLiteral("idMsgReadFonts")));
    const QStringList families = FontFamilies();
    if (auto* combo = qobject_cast<QComboBox*>(list)) {
        combo->clear();
        combo->addItems(families);
    } else if (auto* listWidget = qobject_cast<QListWidget*>(list)) {
        listWidget->clear();
        listWidget->addItems(families);
    }
    // Restores the status text shown before the reading message.
    RestoreStatusText();
}

} // namespace shell
