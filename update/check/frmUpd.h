#pragma once
// frmUpd: the dialog that offers an update: name, description, installed
// and available version (the changed digits in red over the available one),
// "install now", "later" and the automatic-check box.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmUpd : public QDialog {
    Q_OBJECT

public:
    explicit frmUpd(QWidget* parent = nullptr);

    // 6 after cmdYes, 7 after cmdNo (also Esc), 0 when closed otherwise.
    qint32 Result = 0;

    QLabel* Picture1;
    QLineEdit* txtBorder;
    QLabel* labName;
    QLabel* labDescription;
    QLabel* labLocalVersion;
    QLabel* labLocal;
    QLabel* labRemoteVersion;
    QLabel* labRemote;
    QLabel* labRemoteNew;
    QPushButton* cmdYes;
    QPushButton* cmdNo;
    QCheckBox* chkAuto;
    QLabel* labAuto;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
