#pragma once
// The list controls the shell's services fill, told apart by their type:
// the platform list box (QListWidget) and combo box (QComboBox), and the
// maker's combos "zcCombo" and "VKCombo", recognised by their class name
// (exactly) and reached through the meta-object system:
//     Q_INVOKABLE void Clear();
//     Q_INVOKABLE void AddItem(const QString& text);
//     Q_PROPERTY(int ColumnCount ...)      ";"-separated columns per entry
// and for "zcCombo" also
//     Q_PROPERTY(int NewIndex READ ...)    index of the entry added last
//     Q_INVOKABLE void SetItemData(int index, int value);
// A maker combo that lacks a member throws std::runtime_error.

#include <QString>
#include <QStringList>

class QObject;

namespace ListControls {

enum class Kind { Other, ListBox, ComboBox, zcCombo, VKCombo };

Kind KindOf(const QObject* control);

// Platform list box or combo box: replaces the items by texts. Other kinds
// are left alone (false).
bool ReplaceItems(QObject* control, const QStringList& texts);

// The maker's combos.
void MakerClear(QObject* combo);
void MakerSetColumnCount(QObject* combo, int columns);
void MakerAddItem(QObject* combo, const QString& text);
void MakerSetNewItemData(QObject* combo, qint32 value); // ItemData of the entry added last

} // namespace ListControls
