#include "editor/shell/ListControls.h"

#include <QComboBox>
#include <QListWidget>
#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaProperty>
#include <QVariant>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace ListControls {

namespace {

[[noreturn]] void missingMember(const QObject* combo, const char* member)
{
    throw std::runtime_error(std::string(combo->metaObject()->className()) + " has no " + member);
}

// The index of a member of the combo's class (a method by its signature,
// or a property), looked up once per class: a fill adds every entry through
// the same members, and a lookup by name walks all members of the class and
// of its bases. -1 when the class has none.
template <int (QMetaObject::*Find)(const char*) const>
int memberIndex(const QObject* combo, const char* name)
{
    struct Seen {
        const QMetaObject* meta;
        const char* name;
        int index;
    };
    thread_local std::vector<Seen> seen;
    const QMetaObject* meta = combo->metaObject();
    for (const Seen& s : seen)
        if (s.meta == meta && std::strcmp(s.name, name) == 0)
            return s.index;
    const int index = (meta->*Find)(name);
    // A few classes with a few members each; the bound only keeps a
    // program that meets many classes from growing the list.
    if (seen.size() < 64)
        seen.push_back({meta, name, index});
    return index;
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
    const int member = memberIndex<&QMetaObject::indexOfMethod>(combo, "AddItem(QString)");
    if (member < 0
        || !combo->metaObject()->method(member).invoke(combo, Qt::DirectConnection, Q_ARG(QString, text)))
        missingMember(combo, "AddItem");
}

void MakerSetNewItemData(QObject* combo, qint32 value)
{
    bool ok = false;
    const int newIndex = memberIndex<&QMetaObject::indexOfProperty>(combo, "NewIndex");
    const QVariant added =
        newIndex >= 0 ? combo->metaObject()->property(newIndex).read(combo) : combo->property("NewIndex");
    const int index = added.toInt(&ok);
    if (!ok)
        missingMember(combo, "NewIndex");
    const int member = memberIndex<&QMetaObject::indexOfMethod>(combo, "SetItemData(int,int)");
    if (member < 0
        || !combo->metaObject()->method(member).invoke(combo, Qt::DirectConnection, Q_ARG(int, index),
                                                         Q_ARG(int, value)))
        missingMember(combo, "SetItemData");
}

} // namespace ListControls
