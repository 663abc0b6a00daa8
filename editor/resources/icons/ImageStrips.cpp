/*
 * Turns a strip and an index into an icon. Each picture is one row of a static table giving an
 * optional standard theme name and our own SVG. Icon builds our SVG icon first through OwnIcon,
 * which caches it per SVG path, and then lets the desktop theme replace it when a theme name is
 * given. The SVG engine draws each pixel size lazily into a plain QIcon. The cache is cleared when
 * the application object goes away. Pixmaps are made only in a GUI application's main thread;
 * elsewhere every icon is null.
 */
#include "editor/resources/icons/ImageStrips.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QThread>

#include <algorithm>
#include <iterator>
#include <memory>

namespace ImageStrips {

namespace {

// One row per picture: strip, index, standard theme name ("" = ours only),
// and our own SVG under ":/icons/".
struct Entry {
    Strip strip;
    int index;
    const char* themeName;
    const char* svg;
};

// find returns the first matching row, so a repeated (strip, index) pair would hide later rows.
// Groups starts at 4, so Groups 0 to 3 have no row and give an empty path and a null icon. Rows
// sharing an SVG, such as align-left in Main and Toolbox, share one cached icon.
constexpr Entry kEntries[] = {
    {Strip::Main, 0, "document-new", "document-new.svg"},
    {Strip::Main, 1, "document-open", "document-open.svg"},
    {Strip::Main, 2, "document-save", "document-save.svg"},
    {Strip::Main, 3, "document-page-setup", "document-page-setup.svg"},
    {Strip::Main, 4, "document-print-preview", "document-print-preview.svg"},
    {Strip::Main, 5, "document-print", "document-print.svg"},
    {Strip::Main, 6, "edit-cut", "edit-cut.svg"},
    {Strip::Main, 7, "edit-copy", "edit-copy.svg"},
    {Strip::Main, 8, "edit-paste", "edit-paste.svg"},
    {Strip::Main, 9, "edit-undo", "edit-undo.svg"},
    {Strip::Main, 10, "edit-redo", "edit-redo.svg"},
    {Strip::Main, 11, "", "edit-in-preview.svg"},
    {Strip::Main, 12, "", "properties-window.svg"},
    {Strip::Main, 13, "", "side-panel-hidden.svg"},
    {Strip::Main, 14, "help-contents", "help-contents.svg"},
    {Strip::Main, 15, "application-exit", "application-exit.svg"},
    {Strip::Main, 16, "", "page-layout-view.svg"},
    {Strip::Main, 17, "", "panel-objects.svg"},
    {Strip::Main, 18, "", "dock-left.svg"},
    {Strip::Main, 19, "", "dock-right.svg"},
    {Strip::Main, 20, "", "panel-properties.svg"},
    {Strip::Main, 21, "", "panel-both.svg"},
    {Strip::Main, 22, "edit-delete", "edit-delete.svg"},
    {Strip::Main, 23, "edit-select-all", "edit-select-all.svg"},
    {Strip::Main, 24, "edit-find-replace", "edit-find-replace.svg"},
    {Strip::Main, 25, "", "show-grid.svg"},
    {Strip::Main, 26, "", "snap-to-grid.svg"},
    {Strip::Main, 27, "", "align-left.svg"},
    {Strip::Main, 28, "", "align-right.svg"},
    {Strip::Main, 29, "", "align-top.svg"},
    {Strip::Main, 30, "", "align-bottom.svg"},
    {Strip::Main, 31, "", "align-to-grid.svg"},
    {Strip::Main, 32, "", "same-height.svg"},
    {Strip::Main, 33, "", "same-width.svg"},
    {Strip::Main, 34, "", "same-size.svg"},
    {Strip::Main, 35, "", "group.svg"},
    {Strip::Main, 36, "", "ungroup.svg"},
    {Strip::Main, 37, "", "bring-to-front.svg"},
    {Strip::Main, 38, "", "send-to-back.svg"},
    {Strip::Main, 39, "document-save-as", "document-save-as.svg"},
    {Strip::Main, 40, "", "save-all.svg"},
    {Strip::Main, 41, "", "close-all.svg"},
    {Strip::Main, 42, "document-open-recent", "document-open-recent.svg"},
    {Strip::Main, 43, "window-close", "window-close.svg"},
    {Strip::Main, 44, "", "spacing-horizontal.svg"},
    {Strip::Main, 45, "", "spacing-vertical.svg"},
    {Strip::Main, 46, "", "change-control-type.svg"},
    {Strip::Main, 47, "", "whats-this.svg"},
    {Strip::Main, 48, "internet-web-browser", "web-site.svg"},
    {Strip::Main, 49, "help-about", "help-about.svg"},
    {Strip::Main, 50, "", "toolbars.svg"},
    {Strip::Main, 51, "preferences-desktop-locale", "language.svg"},
    {Strip::Main, 52, "", "export.svg"},
    {Strip::Main, 53, "", "visible-in-editor.svg"},

    {Strip::Format, 0, "format-text-bold", "format-text-bold.svg"},
    {Strip::Format, 1, "format-text-italic", "format-text-italic.svg"},
    {Strip::Format, 2, "format-text-underline", "format-text-underline.svg"},
    {Strip::Format, 3, "format-justify-left", "format-justify-left.svg"},
    {Strip::Format, 4, "format-justify-center", "format-justify-center.svg"},
    {Strip::Format, 5, "format-justify-right", "format-justify-right.svg"},
    {Strip::Format, 6, "", "back-colour.svg"},
    {Strip::Format, 7, "", "fore-colour.svg"},
    {Strip::Format, 8, "", "border-colour.svg"},
    {Strip::Format, 9, "format-justify-fill", "format-justify-fill.svg"},

    // The toolbox keeps one look with the design surface: never the theme's.
    {Strip::Toolbox, 0, "", "tool-pointer.svg"},
    {Strip::Toolbox, 1, "", "tool-label.svg"},
    {Strip::Toolbox, 2, "", "tool-text-box.svg"},
    {Strip::Toolbox, 3, "", "tool-check-box.svg"},
    {Strip::Toolbox, 4, "", "tool-option-button.svg"},
    {Strip::Toolbox, 5, "", "tool-line.svg"},
    {Strip::Toolbox, 6, "", "tool-rectangle.svg"},
    {Strip::Toolbox, 7, "", "tool-page-break.svg"},
    {Strip::Toolbox, 8, "", "tool-image.svg"},
    {Strip::Toolbox, 9, "", "tool-object-frame.svg"},
    {Strip::Toolbox, 10, "", "tool-subreport.svg"},
    {Strip::Toolbox, 11, "", "tool-barcode.svg"},
    {Strip::Toolbox, 12, "", "tool-rich-text.svg"},
    // The alignment and sizing buttons repeat the main strip's pictures.
    {Strip::Toolbox, 13, "", "align-left.svg"},
    {Strip::Toolbox, 14, "", "align-right.svg"},
    {Strip::Toolbox, 15, "", "align-top.svg"},
    {Strip::Toolbox, 16, "", "align-bottom.svg"},
    {Strip::Toolbox, 17, "", "align-to-grid.svg"},
    {Strip::Toolbox, 18, "", "same-height.svg"},
    {Strip::Toolbox, 19, "", "same-width.svg"},
    {Strip::Toolbox, 20, "", "same-size.svg"},

    {Strip::Groups, 4, "go-up", "go-up.svg"},
    {Strip::Groups, 5, "go-down", "go-down.svg"},
    {Strip::Groups, 6, "list-add", "list-add.svg"},
    {Strip::Groups, 7, "list-remove", "list-remove.svg"},

    {Strip::Objects, 0, "list-add", "list-add.svg"},
    {Strip::Objects, 1, "edit-delete", "edit-delete.svg"},
    {Strip::Objects, 2, "document-save", "document-save.svg"},
    {Strip::Objects, 3, "folder-new", "folder-new.svg"},

    {Strip::ShowPos, 0, "", "position.svg"},
    {Strip::ShowPos, 1, "", "size.svg"},
};

// The pixel sizes toolbars and menus ask for, up to twice the usual 24 px.
constexpr int kSizes[] = {16, 20, 24, 32, 48};

// A linear search; an unknown pair gives null, which SvgPath and ThemeName turn into empty
// strings.
const Entry* find(Strip strip, int index)
{
    for (const Entry& e : kEntries) {
        if (e.strip == strip && e.index == index)
            return &e;
    }
    return nullptr;
}

// Our own picture: the SVG drawn at one of kSizes when that size is first
// asked for, so a picture shown only in a toolbar costs one drawing and one
// in a closed menu none. Every size counts as available; the drawn sizes
// live in a plain icon, which also makes the disabled and selected looks.
class SvgStripEngine : public QIconEngine {
public:
    // The renderer is shared by clones. clone copies it together with the sizes drawn so far and
    // the plain icon holding them.
    explicit SvgStripEngine(std::shared_ptr<QSvgRenderer> svg) : m_svg(std::move(svg)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // On a 2x screen a 24 px rectangle asks for 48 px, so the drawn picture matches device
        // pixels rather than logical ones.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        draw(rect.size() * ratio);
        m_drawn.paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        draw(size);
        // The plain icon returns a pixmap no larger than the request, scaled from the drawn size,
        // and makes the disabled and selected looks itself.
        return m_drawn.pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        // A 20x20 request gives 20. A 30x30 request gives 32, which is larger and so is scaled
        // back to 30x30. A 100x100 request gives 48, which fits as it is.
        QSize actual(sizeFor(size), sizeFor(size));
        if (actual.width() > size.width() || actual.height() > size.height())
            actual.scale(size, Qt::KeepAspectRatio);
        return actual;
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (int size : kSizes)
            sizes.append(QSize(size, size));
        return sizes;
    }
    // Always false, even before any drawing, so Icon never takes a valid SVG icon for missing; an
    // unreadable SVG never reaches this engine.
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("ImageStrips"); }
    QIconEngine* clone() const override { return new SvgStripEngine(*this); }

    // The size drawn for a request: the smallest that covers it, else the
    // largest (as a plain icon with every size picks).
    static int sizeFor(const QSize& request)
    {
        for (int size : kSizes)
            if (qint64(size) * size >= qint64(request.width()) * request.height())
                return size;
        return kSizes[std::size(kSizes) - 1];
    }

private:
    // Each size is drawn at most once. m_sizesDrawn stops repeated requests from stacking pixmaps
    // of one size in m_drawn.
    void draw(const QSize& request)
    {
        const int size = sizeFor(request);
        if (m_sizesDrawn.contains(size))
            return;
        m_sizesDrawn.append(size);
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // Premultiplied ARGB filled with transparency keeps the area outside the SVG's shapes
        // clear.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        m_svg->render(&painter, QRectF(0, 0, size, size));
        // The painter is ended before the image is converted, so the conversion sees the finished
        // drawing.
        painter.end();
        m_drawn.addPixmap(QPixmap::fromImage(image));
    }

    std::shared_ptr<QSvgRenderer> m_svg;
    QIcon m_drawn;
    // The sizes from kSizes drawn so far, in first-request order.
    QList<int> m_sizesDrawn;
};

// Icons by SVG file, so a picture used by several buttons is drawn once.
// Cleared when the application object goes, before pixmaps lose their
// platform.
QHash<QString, QIcon>& cache()
{
    // The post routine is registered once, on the first call, through the static initialiser.
    // qAddPostRoutine runs it while the QCoreApplication is being destroyed.
    static QHash<QString, QIcon> icons;
    static const bool cleanupRegistered = [] {
        qAddPostRoutine([] { cache().clear(); });
        return true;
    }();
    Q_UNUSED(cleanupRegistered);
    return icons;
}

QIcon ownIcon(const QString& resourcePath)
{
    // The renderer is shared with the engine, which keeps it alive for later draws.
    auto svg = std::make_shared<QSvgRenderer>(resourcePath);
    if (!svg->isValid()) {
        // An unreadable SVG logs a warning and gives a null icon. OwnIcon caches that null too, so
        // the warning appears once per path.
        qWarning("ImageStrips: cannot read %s", qPrintable(resourcePath));
        return QIcon();
    }
    return QIcon(new SvgStripEngine(std::move(svg)));
}

// Pixmaps need a GUI application and its thread; elsewhere there is no icon.
bool canMakePixmaps()
{
    // A QCoreApplication that is not a QGuiApplication fails the cast, as does having no
    // application at all; a worker thread fails the thread check.
    const QCoreApplication* app = QCoreApplication::instance();
    return qobject_cast<const QGuiApplication*>(app) && QThread::currentThread() == app->thread();
}

} // namespace

namespace detail {

QString SvgPath(Strip strip, int index)
{
    const Entry* e = find(strip, index);
    // An unknown pair gives an empty path, which OwnIcon treats as no picture.
    return e ? QStringLiteral(":/icons/") + QLatin1String(e->svg) : QString();
}

QIcon ThemedOrOwn(const QString& themeName, const QIcon& own)
{
    // An empty theme name skips the theme lookup entirely, which keeps the toolbox's rows on our
    // own pictures.
    if (themeName.isEmpty())
        return own;
    // fromTheme returns own when the current theme lacks that name.
    return QIcon::fromTheme(themeName, own);
}

} // namespace detail

// Returns the indices in ascending order, e.g. Groups gives 4, 5, 6, 7; a repeated row would
// appear twice.
QList<int> Indices(Strip strip)
{
    QList<int> indices;
    for (const Entry& e : kEntries) {
        if (e.strip == strip)
            indices.append(e.index);
    }
    std::sort(indices.begin(), indices.end());
    return indices;
}

QString ThemeName(Strip strip, int index)
{
    const Entry* e = find(strip, index);
    // Empty both for rows without a theme name and for pairs not in the table.
    return e ? QLatin1String(e->themeName) : QString();
}

QIcon OwnIcon(Strip strip, int index)
{
    const QString path = detail::SvgPath(strip, index);
    // These early returns leave the cache untouched, so a call made before a GUI application
    // exists caches nothing.
    if (path.isEmpty() || !canMakePixmaps())
        return QIcon();
    QHash<QString, QIcon>& icons = cache();
    auto it = icons.constFind(path);
    // The first request for a path builds and stores its icon, even a null one; later requests and
    // other rows with the same SVG get that stored icon.
    if (it == icons.constEnd())
        it = icons.insert(path, ownIcon(path));
    return *it;
}

QIcon Icon(Strip strip, int index)
{
    const QIcon own = OwnIcon(strip, index);
    // Without our own picture there is no themed one either. A null result therefore means the
    // pair is unknown, its SVG is unreadable or pixmaps cannot be made.
    if (own.isNull())
        return own;
    return detail::ThemedOrOwn(ThemeName(strip, index), own);
}

} // namespace ImageStrips
