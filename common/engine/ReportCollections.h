#pragma once
// The controls and the sections of a report as the callers see them:
// counted, looked up and enumerated in the engine's order.

#include <QHash>
#include <QObject>
#include <QString>

#include <array>
#include <set>
#include <unordered_set>
#include <vector>

namespace engine {

class Report;
class ReportControl;
class ReportSection;

class ReportControls : public QObject {
    Q_OBJECT
public:
    int Count() const { return int(m_items.size()); }
    // nullptr when no control has that name (names compare without case).
    ReportControl* Item(const QString& name) const;
    ReportControl* Item(int index) const;
    int indexOf(const ReportControl* control) const;
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }
    const std::vector<ReportControl*>& items() const { return m_items; }
    // Changes whenever a control comes, goes or takes another place in the
    // drawing order: a view that shows the controls in that order sees
    // whether the order it follows is still the report's.
    quint64 orderStamp() const { return m_orderStamp; }
    // The prefix followed by the lowest number (1, 2, ...) no control's
    // name has.
    QString firstFreeName(const QString& prefix) const;

private:
    friend class Report;
    explicit ReportControls(QObject* parent) : QObject(parent) {}
    void append(ReportControl* control);
    void insert(int position, ReportControl* control);
    void removeAt(int index);
    // Takes every control of the set out in one pass; the others keep
    // their order.
    void removeAll(const std::unordered_set<const ReportControl*>& gone);
    void rename(ReportControl* control, const QString& oldName);
    void clear();
    void assign(std::vector<ReportControl*> items);
    // The same controls in another order; the names stay indexed.
    void reorder(std::vector<ReportControl*> items)
    {
        m_items = std::move(items);
        ++m_orderStamp;
    }

    // A name left the index: its number becomes a candidate again.
    void released(const QString& key);

    std::vector<ReportControl*> m_items;
    quint64 m_orderStamp = 0;
    QHash<QString, ReportControl*> m_byName; // lower-case name
    // Per lower-case prefix asked for: every number below `next` is taken
    // or in `freed`, so a new name is found without trying them all again.
    struct Numbering {
        int next = 1;
        std::set<int> freed;
    };
    mutable QHash<QString, Numbering> m_numbering;
};

class ReportSections : public QObject {
    Q_OBJECT
public:
    int Count() const { return int(m_order.size()); }
    // nullptr for a band the report does not have (or outside 0..25).
    ReportSection* Item(int sectionType) const;
    // In band order 0..25, present bands only.
    auto begin() const { return m_order.begin(); }
    auto end() const { return m_order.end(); }
    const std::vector<ReportSection*>& items() const { return m_order; }

private:
    friend class Report;
    explicit ReportSections(QObject* parent) : QObject(parent) { m_slots.fill(nullptr); }
    void put(int index, ReportSection* section);
    ReportSection* take(int index);
    void reorder();

    std::array<ReportSection*, 26> m_slots;
    std::vector<ReportSection*> m_order;
};

} // namespace engine
