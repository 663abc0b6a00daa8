#pragma once
// Inside the renderer: the expression context of a band and the helpers that
// give a control its value, its size and its draw items.

#include "common/engine/ReportExpressionEvaluator.h"
#include "common/engine/ReportRenderer.h"

#include "common/vb/Variant.h"

namespace engine {

// What an expression of a band sees: the fields of the scope's record, the
// records of its group for sums, and the page number and count.
class RenderContext : public expr::ExpressionContext {
public:
    // `controls` answers names that are no field: the value another control
    // of the report shows for the same record.
    using ControlLookup = std::function<bool(const QString& name, const ReportRenderer::Scope& scope, QVariant& value)>;
    RenderContext(const RecordSet& records, const ReportRenderer::Scope& scope, int pages, ControlLookup controls = {})
        : m_records(records), m_row(scope.row), m_first(scope.first), m_last(scope.last), m_page(scope.page), m_pages(pages)
        , m_controls(std::move(controls))
    {
    }
    bool field(const QString& name, QVariant& value) const override { return fieldAt(m_records.column(name), name, value); }
    bool fieldOf(const expr::Node& node, QVariant& value) const override
    {
        if (node.columnOf != m_records.id()) {
            node.column = m_records.column(node.name);
            node.columnOf = m_records.id();
        }
        return fieldAt(node.column, node.name, value);
    }
    // `aggregates` answers an aggregate call over the scope's records (with
    // the page count the context sees), from what it keeps or by `compute`.
    using AggregateLookup = std::function<QVariant(const expr::Node& call, const ReportRenderer::Scope& scope, int pages,
                                                   const std::function<QVariant()>& compute)>;
    void setAggregates(AggregateLookup aggregates) { m_aggregates = std::move(aggregates); }
    QVariant aggregateInScope(const expr::Node& call, const std::function<QVariant()>& compute) override
    {
        if (!m_aggregates)
            return compute();
        ReportRenderer::Scope scope;
        scope.row = m_row;
        scope.first = m_first;
        scope.last = m_last;
        scope.page = m_page;
        return m_aggregates(call, scope, m_pages, compute);
    }
    // `poll` is called for each record a sum covers, `check` between the
    // pieces of a text function's work: either may end a long evaluation by
    // throwing.
    void setPoll(std::function<void()> poll, std::function<void()> check)
    {
        m_poll = std::move(poll);
        m_check = std::move(check);
    }
    void checkCancel() override
    {
        if (m_check)
            m_check();
    }
    int page() const override { return m_page; }
    int pageCount() const override { return m_pages; }
    bool forEachRecordInScope(const std::function<bool()>& each, QString&) override
    {
        const int saved = m_row;
        for (int r = m_first; r < m_last; ++r) {
            if (m_poll)
                m_poll();
            m_row = r;
            if (!each())
                break;
        }
        m_row = saved;
        return true;
    }

private:
    // `name` has `column` in the records, or none (-1).
    bool fieldAt(int column, const QString& name, QVariant& value) const
    {
        if (column < 0) {
            if (!m_controls)
                return false;
            ReportRenderer::Scope scope;
            scope.row = m_row;
            scope.first = m_first;
            scope.last = m_last;
            scope.page = m_page;
            return m_controls(name, scope, value);
        }
        value = m_row >= 0 && m_row < int(m_records.rows.size()) ? m_records.rows[size_t(m_row)][size_t(column)] : vb::Null();
        return true;
    }

    const RecordSet& m_records;
    int m_row;
    int m_first;
    int m_last;
    int m_page;
    int m_pages;
    ControlLookup m_controls;
    AggregateLookup m_aggregates;
    std::function<void()> m_poll;
    std::function<void()> m_check;
};

// Sets the text and value a control shows for the scope's record.
void fillControlValue(ReportRenderer& renderer, ReportRenderer::ControlBox& box, const ReportRenderer::Scope& scope);
// The height (twips) the control needs for what it shows at its width.
qint32 measureControl(ReportRenderer& renderer, ReportRenderer::ControlBox& box, const ReportRenderer::Scope& scope);
// A value as a text box shows it by its "Format" and "DecimalPlaces".
QString formatValue(const QVariant& value, const QString& format, int decimalPlaces);

} // namespace engine
