/*
 * Finds a widget by wildcard patterns on its class and its caption. Candidates are gathered depth
 * first, each widget before its children, without descending into nested windows. The list is then
 * scanned from just after start, so passing the previous result as start steps through the later
 * matches.
 */
#include "common/utility/UtilityWindows.h"

#include "common/utility/TextBoxAccess.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QWidget>

namespace UtilityGlobal {
namespace {

// "*" stands for any text; everything else matches literally.
QRegularExpression wildcardPattern(const QString& pattern, bool ignoreCase)
{
    // Splitting on "*" and escaping each piece leaves only the stars as ".*". Anchoring requires
    // the whole string to match, so "Q*Edit" matches "QLineEdit" but not "QLineEditX".
    QStringList pieces = pattern.split(QLatin1Char('*'));
    for (QString& piece : pieces)
        piece = QRegularExpression::escape(piece);
    return QRegularExpression(QRegularExpression::anchoredPattern(pieces.join(QStringLiteral(".*"))),
                              ignoreCase ? QRegularExpression::CaseInsensitiveOption
                                         : QRegularExpression::NoPatternOption);
}

QString captionOf(const QWidget* widget)
{
    // A window always reports its windowTitle, even when it is a label or a button.
    if (widget->isWindow())
        return widget->windowTitle();
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QLabel*>(widget) ||
        qobject_cast<const QAbstractButton*>(widget))
        return detail::widgetText(widget).value_or(QString());
    return widget->windowTitle();
}

void collect(QWidget* widget, QList<QWidget*>& out)
{
    out.append(widget);
    for (QObject* child : widget->children()) {
        // Nested windows are skipped, so a dialog parented to a widget is not searched under that
        // widget.
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow())
            collect(w, out);
    }
}

} // namespace

QWidget* FindWindowByPattern(QWidget* parent, const QString& classPattern, const QString& captionPattern,
                             QWidget* start)
{
    QList<QWidget*> candidates;
    // With a parent, the parent itself is not a candidate, only its widget children and their
    // descendants.
    if (parent) {
        for (QObject* child : parent->children()) {
            if (auto* w = qobject_cast<QWidget*>(child))
                collect(w, candidates);
        }
    } else {
        for (QWidget* top : QApplication::topLevelWidgets())
            collect(top, candidates);
    }
    const QRegularExpression classRe = wildcardPattern(classPattern, true);
    const QRegularExpression captionRe = wildcardPattern(captionPattern, false);
    qsizetype from = 0;
    if (start) {
        const qsizetype at = candidates.indexOf(start);
        // A start that is not in the list is ignored, and the search begins at the first
        // candidate.
        if (at >= 0)
            from = at + 1;
    }
    for (qsizetype i = from; i < candidates.size(); ++i) {
        QWidget* w = candidates[i];
        // The class pattern ignores case and matches either the Qt class name or a non-empty
        // object name. The caption pattern is case-sensitive, and an empty caption pattern matches
        // only an empty caption.
        const bool classMatches = classRe.match(QString::fromLatin1(w->metaObject()->className())).hasMatch() ||
                                  (!w->objectName().isEmpty() && classRe.match(w->objectName()).hasMatch());
        if (classMatches && captionRe.match(captionOf(w)).hasMatch())
            return w;
    }
    return nullptr;
}

} // namespace UtilityGlobal
