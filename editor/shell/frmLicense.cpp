/*
 * Builds the licence dialog in its constructor, so nothing needs calling afterwards. Sizes and
 * positions are given in twips and converted to pixels. A read-only, unfocusable line edit lies
 * behind a locked rich text box and shows as its frame. A default Close button accepts the dialog.
 * The rich text is loaded last, from the "RTF" resource of the application's language.
 */
#include "editor/shell/frmLicense.h"

#include "common/richtext/RichTextBox.h"
#include "common/vb/Units.h"
#include "editor/shell/Application.h"
#include "editor/shell/Resources.h"
#include "editor/foundation/UiTexts.h"

#include <QLineEdit>
#include <QPushButton>

frmLicense::frmLicense(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLicense"));
    setWindowTitle(foundation::ResTextOr("idLicenseTitle", "Lizenzvertrag"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(vb::twipsToPixels(QSize(9675, 8265)));
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    // An empty locked box behind the text shows as a frame around it.
    auto* txtBack = new QLineEdit(this);
    txtBack->setObjectName(QStringLiteral("txtBack"));
    txtBack->setReadOnly(true);
    txtBack->setFocusPolicy(Qt::NoFocus);
    // The frame box is 60 twips larger than the text box on every side (left 180 against 240,
    // right edge 9495 against 9435, top 150 against 210, bottom 7695 against 7635), which leaves
    // the visible margin.
    txtBack->setGeometry(vb::twipsToPixels(QRect(180, 150, 9315, 7545)));

    m_rtfLicense = new richtext::RichTextBox(this);
    m_rtfLicense->setObjectName(QStringLiteral("rtfLicense"));
    m_rtfLicense->setGeometry(vb::twipsToPixels(QRect(240, 210, 9195, 7425)));
    m_rtfLicense->SetLocked(true);

    m_cmdClose = new QPushButton(foundation::ResTextOr("idLicenseClose", "&Schließen"), this);
    m_cmdClose->setObjectName(QStringLiteral("cmdClose"));
    m_cmdClose->setGeometry(vb::twipsToPixels(QRect(3930, 7830, 1695, 315)));
    // As the default button it is triggered by Enter, which closes the dialog through accept.
    m_cmdClose->setDefault(true);
    connect(m_cmdClose, &QPushButton::clicked, this, &QDialog::accept);

    // A licence missing for the language leaves the box empty.
    m_rtfLicense->SetTextRTF(shell::LoadResText(Application::Language(), QStringLiteral("RTF")));
}
