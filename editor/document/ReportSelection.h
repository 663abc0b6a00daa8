#pragma once
// The selection of one report document: its controls by name (in the order
// they joined it), its band and its reference control. It is the one owner
// of the selection's mirror in the report (the engine's "HighLighted",
// which the preview shows), and tells its listeners each change.

#include <QObject>
#include <QHash>
#include <QString>
#include <QStringList>

class ReportDocument;

class ReportSelection : public QObject {
    Q_OBJECT
public:
    explicit ReportSelection(ReportDocument& document);

    const QStringList& Controls() const;
    bool Contains(const QString& name) const;
    int Count() const { return int(m_folded.size()); }
    // Changes with every control that joins or leaves the selection or is
    // renamed in it; never 0, and never the same in two selections.
    quint64 Revision() const { return m_revision; }
    // The selected band; -1 when none.
    int Band() const { return m_band; }
    // The control the others are aligned and sized like; "" when none.
    const QString& Reference() const { return m_reference; }

    // A control joins or leaves the selection; the engine control's
    // highlight follows (a control's takes its band's off).
    void SelectControl(const QString& name, bool selected);
    // The band is selected or not; its highlight follows.
    void SelectBand(int band, bool selected);
    void SetReference(const QString& name);

    // The document renamed a control or removed it.
    void ControlRenamed(const QString& oldName, const QString& newName);
    void ControlRemoved(const QString& name);

Q_SIGNALS:
    void Changed();
    // One control joined or left the selection; sent before Changed.
    void ControlSelectionChanged(const QString& name, bool selected);

private:
    // The name's place in m_controls taken out; false when not selected.
    bool drop(const QString& name);
    void closeGaps() const;

    ReportDocument& m_document;
    // In the order they joined; a name that left is a null entry until
    // Controls() is asked, so that leaving costs the same in any selection.
    mutable QStringList m_controls;
    mutable qsizetype m_gaps = 0;
    // The selected names case-folded, with their places in m_controls: the
    // design controls ask for each of theirs at every paint and selection
    // step.
    mutable QHash<QString, qsizetype> m_folded;
    // Where Contains folds the name it is asked for: reused, so that a scan
    // over thousands of controls allocates nothing.
    mutable QString m_probe;
    int m_band = -1;
    QString m_reference;
    quint64 m_revision;
    void revise();
};
