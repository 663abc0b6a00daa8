#pragma once
// The persisted settings of a design control: a small key -> value store
// that keeps the order in which keys were written. A value equal to the
// default it is written with is left out, so reading it back yields the
// reader's default.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

class DesignControlSettings {
public:
    // The stored value, or defaultValue when the key is not stored.
    QVariant ReadProperty(const QString& name, const QVariant& defaultValue = {}) const;
    // Stores the value whatever it is (a key written without a default).
    void WriteProperty(const QString& name, const QVariant& value);
    // Stores the value unless it equals defaultValue; then the key is removed.
    void WriteProperty(const QString& name, const QVariant& value, const QVariant& defaultValue);

    bool Contains(const QString& name) const;
    QStringList Keys() const; // in the order they were first written
    void Clear() { m_items.clear(); }

private:
    qsizetype find(const QString& name) const;

    QList<QPair<QString, QVariant>> m_items;
};
