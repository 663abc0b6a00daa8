#pragma once
// The licence agreement of the user's language, shown as rich text.

#include <QDialog>

class QPushButton;
namespace richtext {
class RichTextBox;
}

class frmLicense : public QDialog {
    Q_OBJECT
public:
    explicit frmLicense(QWidget* parent = nullptr);

    richtext::RichTextBox* rtfLicense() const { return m_rtfLicense; }

private:
    richtext::RichTextBox* m_rtfLicense = nullptr;
    QPushButton* m_cmdClose = nullptr;
};
