/*
 * Adapts a ReportSelection to the DesignSelection interface. Each query, the revision and each
 * change pass straight through to the referenced document selection, which must outlive this
 * adapter.
 */
#pragma once
// The report document's selection as its design controls read it.

#include "editor/design/DesignSelection.h"
#include "editor/document/ReportSelection.h"

class DocumentDesignSelection final : public DesignSelection {
public:
    explicit DocumentDesignSelection(ReportSelection& selection)
        : m_selection(selection)
    {
    }
    bool IsControlSelected(const QString& name) const override { return m_selection.Contains(name); }
    quint64 Revision() const override { return m_selection.Revision(); }
    void SelectControl(const QString& name, bool selected) override { m_selection.SelectControl(name, selected); }

private:
    ReportSelection& m_selection;
};
