#include "common/utility/GuardedApplication.h"

#include <QMetaEnum>
#include <QWidget>

#include <cstdio>

namespace {

GuardedApplication::Reporter& reporter()
{
    static GuardedApplication::Reporter current;
    return current;
}

QString objectText(const QObject* object)
{
    const QString name = object->objectName();
    return name.isEmpty() ? QString::fromLatin1(object->metaObject()->className()) : name;
}

} // namespace

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

GuardedApplication::Reporter GuardedApplication::SetReporter(Reporter newReporter)
{
    Reporter previous = std::move(reporter());
    reporter() = std::move(newReporter);
    return previous;
}

QString GuardedApplication::EventSource(const QObject* receiver, const QEvent* event)
{
    QString source = receiver ? objectText(receiver) : QStringLiteral("?");
    if (const auto* widget = qobject_cast<const QWidget*>(receiver)) {
        // The window first, and the nearest named widget when the receiver
        // is an unnamed inner part (the edit field of a combo box).
        const QWidget* named = widget;
        while (named->objectName().isEmpty() && named->parentWidget())
            named = named->parentWidget();
        if (named != widget)
            source = objectText(named) + QLatin1Char('.') + source;
        const QWidget* window = widget->window();
        if (window && window != named)
            source = objectText(window) + QLatin1Char('.') + source;
    }
    if (event) {
        const char* type = QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type());
        source += QStringLiteral(" (%1)").arg(type ? QString::fromLatin1(type) : QString::number(event->type()));
    }
    return source;
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        const Reporter report = reporter();
        if (!report) {
            std::fputs("An event handler let an exception escape; no reporter is installed.\n", stderr);
            std::terminate();
        }
        try {
            report(error, EventSource(receiver, event));
        } catch (...) {
            // The report itself failed: the program still goes on.
            std::fputs("The report of an escaped exception failed.\n", stderr);
        }
        return false;
    }
}
