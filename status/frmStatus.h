#pragma once
// The status window: a sizable tool window whose rich-text box shows the
// status lines, with a pop-up menu on the right button. It is private to
// class Status, which creates it and listens to its events.

#include "status/StatusExport.h"

#include <QElapsedTimer>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class QAction;
class QMenu;
class QTimer;
class Status;
class StatusTextLayout;

namespace richtext {
class RichTextBox;
}

class HVSTAT_EXPORT frmStatus : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* DefaultCaption = "Statusfenster";
    // Client area at design: 6555 x 5400 twips.
    static constexpr int DesignWidthTwips = 6555;
    static constexpr int DesignHeightTwips = 5400;

    explicit frmStatus(QWidget* parent = nullptr);

    QWidget* picInnerFrame() const { return m_picInnerFrame; }
    richtext::RichTextBox* rtfStatus() const { return m_rtfStatus; }

    QMenu* mnuStatus() const { return m_mnuStatus; }
    QAction* mnuStatusClear = nullptr;
    QAction* mnuMaxLineS = nullptr;
    QAction* mnuStatusWrap = nullptr;
    QAction* mnuStatusAutoEnd = nullptr;
    QAction* mnuStatusTimeStamp = nullptr;
    QAction* mnuStatusGotoStart = nullptr;
    QAction* mnuStatusGotoEnd = nullptr;
    QAction* mnuStatusSaveAs = nullptr;
    // The family of line limits in menu order, each with its index (the limit
    // it stands for); the separators 1 and 26 are members too.
    const std::vector<std::pair<int, QAction*>>& mnuMaxLine() const { return m_mnuMaxLine; }
    QAction* mnuMaxLineAt(int index) const;

    // The right margin of wrapped lines: the width of the box's text area
    // (without its frame and scroll bar) minus 120 twips.
    qint32 WrapMarginTwips() const;

    // The box stops painting while lines go in. Thawing lets it paint at
    // once, or, when it painted less than a frame's time ago, a frame later,
    // so a burst of lines costs one paint a frame rather than one a line.
    void FreezePainting();
    void ThawPainting();
    // The box's layout; deferred while the window is hidden.
    StatusTextLayout* textLayout() const;

    // Checks the menu entries that match the Status object's options; a line
    // limit that no member matches becomes 20.
    void UpdateMenuChecks();

    // Places the window so that its outer rectangle, frame included, is
    // `outer`. The frame of a window not shown is not known yet: until the
    // window is next hidden, it takes the size again whenever its frame
    // turns out other than it was.
    void PlaceOuter(const QRect& outer);

    // Unloads the window: SavePos, then Unloaded; the window is hidden and
    // its text gone. Nothing when it is not loaded. This is how code and the
    // end of the program close the window; every other request to close it
    // is the user's and only hides it (after SavePos).
    void Unload();
    // Loads an unloaded window again (empty and hidden).
    void Load();
    bool IsLoaded() const { return m_loaded; }

signals:
    void AutoEndChanged();
    void TimeStampChanged();
    void WordWrapChanged();
    void SavePos();
    void Unloaded();
    void SetFocus();
    void Clear();
    void SetMaxLines(qint16 lMaxLines);
    void GetObject(Status*& oStatus);
    // The box changed size; lRightMargin is WrapMarginTwips.
    void Resize(qint32 lRightMargin);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenu();
    void rtfStatus_MouseDown(int button);
    void mnuStatusGotoStart_Click();
    void mnuStatusGotoEnd_Click();
    void mnuStatusSaveAs_Click();
    void raiseSavePos();
    void finishUnload();
    // Sizes the window to the placed outer rectangle when its frame changed.
    void fitPlacedOuter();
    bool placedByProgram() const;
    // Sends a key typed here to the owner's control that has the focus, so
    // that typing goes on where it was; false when it stays here.
    bool passToOwner(const QKeyEvent& event);

    QWidget* m_picInnerFrame;
    richtext::RichTextBox* m_rtfStatus;
    QMenu* m_mnuStatus;
    std::vector<std::pair<int, QAction*>> m_mnuMaxLine;
    QTimer* m_thaw;
    QElapsedTimer m_sincePaint;
    bool m_loaded = true;
    std::optional<QRect> m_placedOuter;
    QSize m_placedFrame; // the frame the placed size was worked out with
    QRect m_placedInner; // the rectangle that placing gave the window
    bool m_placedShown = false;
    const QEvent* m_announcedKey = nullptr;
};
