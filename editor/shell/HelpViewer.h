#pragma once
// The editor's help window: the compiled-in help pages in a browser with
// contents, back and forward. One window for the process, never modal; a
// page that does not exist shows the contents instead.

#include <QString>
#include <QWidget>

class QAction;
class QTextBrowser;

class HelpViewer : public QWidget {
    Q_OBJECT
public:
    // The process's help window, created on first use.
    static HelpViewer& Instance();
    // The window if it exists, else nullptr.
    static HelpViewer* InstanceIfAny();
    // Closes and releases the window (the main window does so when it closes).
    static void CloseHelp();

    // Shows the contents page, or the page of a context id, in the current
    // language, and brings the window to the front.
    void ShowContents();
    void ShowContext(qint32 contextId);

    // The page shown: "index" for the contents, else the context id.
    QString CurrentPage() const;
    // The language whose pages are shown (1 German, 2 English).
    int Language() const { return m_language; }

    QTextBrowser* Browser() const;
    QAction* ContentsAction() const { return m_contents; }
    QAction* BackAction() const { return m_back; }
    QAction* ForwardAction() const { return m_forward; }

private:
    explicit HelpViewer(QWidget* parent = nullptr);
    void showPage(const QString& page);
    void placeFirstTime();
    void applyTexts();

    class PageBrowser;
    PageBrowser* m_browser = nullptr;
    QAction* m_contents = nullptr;
    QAction* m_back = nullptr;
    QAction* m_forward = nullptr;
    int m_language = 1;
    bool m_placed = false;
};
