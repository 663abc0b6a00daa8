#include "editor/shell/ListControls.h"

#include <QComboBox>
#include <QListWidget>
#include <QMetaObject>
#include <QVariant>

#include <cstring>
#include <stdexcept>

namespace ListControls {

namespace {

[[noreturn]] void missingMember(const QObject* combo, const char* member)
{
    throw std::runtime_error(std::string(combo->metaObject()->className()) + " has no " + member);
}

void setIntProperty(QObject* combo, const char* name, int value)
{
    if (combo->metaObject()->indexOfProperty(name) < 0 || !combo->setProperty(name, value))
        missingMember(combo, name);
}

} // namespace

Kind KindOf(const QObject* control)
{
    if (!control)
        return Kind::Other;
    const char* className = control->metaObject()->className();
    if (std::strcmp(className, "zcCombo") == 0)
        return Kind::zcCombo;
    if (std::strcmp(className, "VKCombo") == 0)
        return Kind::VKCombo;
    if (qobject_cast<const QListWidget*>(control))
        return Kind::ListBox;
    if (qobject_cast<const QComboBox*>(control))
        return Kind::ComboBox;
    return Kind::Other;
}

bool ReplaceItems(QObject* control, const QStringList& texts)
{
    switch (KindOf(control)) {
    case Kind::ListBox: {
        auto* list = static_cast<QListWidget*>(control);
        list->clear();
        list->addItems(texts);
        return true;
    }
    case Kind::ComboBox: {
        auto* combo = static_cast<QComboBox*>(control);
        combo->clear();
        combo->addItems(texts);
        return true;
    }
    default:
        return false;
    }
}

void MakerClear(QObject* combo)
{
    if (!QMetaObject::invokeMethod(combo, "Clear", Qt::DirectConnection))
        missingMember(combo, "Clear");
}

void MakerSetColumnCount(QObject* combo, int columns)
{
    setIntProperty(combo, "ColumnCount", columns);
}

void MakerAddItem(QObject* combo, const QString& text)
{
    if (!QMetaObject::invokeMethod(combo, "AddItem", Qt::DirectConnection, Q_ARG(QString, text)))
        missingMember(combo, "AddItem");
}

void MakerSetNewItemData(QObject* combo, qint32 value)
{
    bool ok = false;
    const int index = combo->property("NewIndex").toInt(&ok);
    if (!ok)
        missingMember(combo, "NewIndex");
    if (!QMetaObject::invokeMethod(combo, "SetItemData", Qt::DirectConnection, Q_ARG(int, index), Q_ARG(int, value)))
        missingMember(combo, "SetItemData");
}

} // namespace ListControls
