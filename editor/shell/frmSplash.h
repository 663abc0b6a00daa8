#pragma once
// The splash: the product picture of the user's language above the still
// disabled main window while the editor starts. A click hides it, Ctrl+F4
// closes it; the application closes it when the start is done.

#include <QPixmap>
#include <QWidget>

class QLabel;

class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);

    const QPixmap& Picture() const { return m_picture; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    QPixmap m_picture;
};
