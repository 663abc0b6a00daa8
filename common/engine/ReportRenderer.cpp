// The renderer's data side: the bands it prints, the values of expressions
// for a record, sub-reports and the page cache.

#include "common/engine/ReportData.h"
#include "common/engine/ReportRenderer.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportEngine.h"
#include "common/engine/ReportExpressionEvaluator.h"
#include "common/engine/ReportExpressionFunctions.h"
#include "common/engine/ReportFile.h"
#include "common/engine/ReportPicture.h"
#include "common/engine/ReportRendererControls.h"
#include "common/engine/ReportSection.h"
#include "common/engine/ReportXml.h"

#include "common/vb/Colors.h"
#include "common/vb/Variant.h"

#include <QDir>
#include <QScopeGuard>
#include <QFileInfo>

#include <algorithm>

namespace engine {

// The print and the converter's prediction of #Error stop a chain at one bound.
static_assert(ReportRenderer::MaxValueChain == size_t(expr::MaxReferenceChain));

namespace {

// The error a value fails with when it depends on itself ("invalid
// procedure call"; callers see its text).
using expr::errCircularReference;

// A value source the report marks as script: it starts with the comment
// line "// Javascript" that the editor writes above every script. It is
// shown with a marker and never run. Any other text without "=" is a field
// or text to print as typed, whatever its words or lines.
bool isScript(const QString& text)
{
    return text.startsWith(QLatin1String("// Javascript"), Qt::CaseInsensitive);
}

} // namespace

ReportRenderer::ReportRenderer(Report& report)
    : m_report(report)
{
}

ReportRenderer::~ReportRenderer()
{
    dropSubReports();
}

void ReportRenderer::dropSubReports()
{
    // The renderers refer to the reports: they go first.
    m_subRenderers.clear();
    m_subReports.clear();
    m_subReportCount = 0;
    m_subReportBytes = 0;
}

std::shared_ptr<const expr::Expression> ReportRenderer::parsed(const QString& text, QString& error)
{
    if (const auto it = m_parsed.constFind(text); it != m_parsed.constEnd()) {
        // Asked for every record: the errors are looked up only for a text that failed.
        if (it.value())
            error.clear();
        else
            error = m_parseErrors.value(text);
        return it.value();
    }
    std::shared_ptr<const expr::Expression> e = expr::Expression::parse(text, error);
    m_parsed.insert(text, e);
    if (!e)
        m_parseErrors.insert(text, error);
    return e;
}

bool ReportRenderer::progress(RenderProgress::Stage stage, int done, int total)
{
    if (m_cancelled || m_drawCancelled)
        return true;
    // An output tells how far it has come before each page: the values of
    // the page drawn next tell the same.
    if (m_drawRun && stage == RenderProgress::Stage::Output && m_drawingPages == 0) {
        m_drawDone = done;
        m_drawTotal = total;
    }
    // Outside a layout only a run that draws pages hears of them: a repaint
    // of the preview asks no one.
    if (!m_progress || (stage == RenderProgress::Stage::Layout && !m_inLayout && !m_drawRun))
        return false;
    RenderProgress step;
    step.stage = stage;
    step.pages = done;
    step.total = total;
    step.records = m_readingRecords;
    m_progress(step);
    // A cancelled layout stays cancelled until the next one starts; a run
    // cancelled while a page is drawn until the run ends.
    if (step.cancel && m_inLayout)
        m_cancelled = true;
    else if (step.cancel && m_drawRun && m_drawingPages > 0)
        m_drawCancelled = true;
    return step.cancel;
}

bool ReportRenderer::stopRequested()
{
    ReportRenderer* main = &mainRenderer();
    if (!main->m_inLayout && main->m_drawRun && main->m_drawingPages > 0) {
        const bool output = main->m_drawStage == RenderProgress::Stage::Output;
        return main->progress(main->m_drawStage, output ? main->m_drawDone : main->pageCount(), output ? main->m_drawTotal : 0);
    }
    const int pages = main->layoutPagesTold();
    main->m_toldPages = pages;
    main->m_quietSteps = 0;
    return main->progress(RenderProgress::Stage::Layout, pages);
}

void ReportRenderer::beginDrawRun(RenderProgress::Stage stage, int total)
{
    m_drawRun = true;
    m_drawStage = stage;
    m_drawDone = 0;
    m_drawTotal = total;
    m_drawCancelled = false;
    m_polls = 0;
}

void ReportRenderer::endDrawRun()
{
    m_drawRun = false;
    m_drawCancelled = false;
}

void ReportRenderer::dropCancelledPages()
{
    m_pages.clear();
    m_instances.clear();
    m_cache.clear();
    m_cacheOrder.clear();
    dropSubReports();
    m_laidOut = false;
    m_cancelled = true;
    m_failure = errCancelled;
}

ReportRenderer& ReportRenderer::mainRenderer()
{
    ReportRenderer* main = this;
    while (main->m_parent)
        main = main->m_parent;
    return *main;
}

bool ReportRenderer::stopping()
{
    const ReportRenderer& main = mainRenderer();
    return main.m_cancelled || main.m_drawCancelled;
}

bool ReportRenderer::cancelDue()
{
    ReportRenderer* main = &mainRenderer();
    if (stopping())
        return true;
    // Asking the handler each time would cost more than the evaluation.
    constexpr unsigned PollEvery = 256;
    if (++main->m_polls % PollEvery != 0)
        return false;
    return stopRequested();
}

bool ReportRenderer::cancelDueAfter(qsizetype characters)
{
    ReportRenderer* main = &mainRenderer();
    main->m_textWork += characters;
    if (main->m_textWork < expr::TextPieceBetweenCancels)
        return cancelDue();
    main->m_textWork = std::min(main->m_textWork - expr::TextPieceBetweenCancels, expr::TextPieceBetweenCancels);
    return workStopped();
}

bool ReportRenderer::workStopped()
{
    return stopping() || stopRequested();
}

void ReportRenderer::pollCancel(bool now)
{
    if (now ? workStopped() : cancelDue())
        throw vb::Error(errCancelled, layoutCancelledText());
}

void ReportRenderer::noteError(const QString& owner, const QString& error, qint32 number)
{
    // What fails while a cancel unwinds is no error of the report.
    if (stopping())
        return;
    if (m_parent) {
        m_parent->noteError(QFileInfo(m_report.FileName()).fileName() + QStringLiteral(": ") + owner, error, number);
        return;
    }
    const QString entry = owner + QStringLiteral(": ") + error;
    if (m_errors.size() < 100 && !m_errors.contains(entry)) {
        m_errors << entry;
        m_errorNumbers << number;
        if (m_errorHandler && !m_inLayout)
            m_errorHandler();
    }
}

QVariant ReportRenderer::valueOf(const ReportControl& control, const QString& source, const Scope& scope, bool& failed)
{
    QString error;
    const QVariant value = sourceValue(control, source, scope, error);
    failed = !error.isEmpty();
    if (!failed)
        return value;
    noteError(control.name(), error);
    return expr::errorMarker();
}

QVariant ReportRenderer::sourceValue(const ReportControl& control, const QString& source, const Scope& scope, QString& error)
{
    error.clear();
    const QString text = source.trimmed();
    if (text.isEmpty())
        return QVariant();
    if (!text.startsWith(QLatin1Char('='))) {
        const int column = m_records.column(text);
        if (column >= 0)
            return scope.row >= 0 && scope.row < int(m_records.rows.size()) ? m_records.rows[size_t(scope.row)][size_t(column)] : vb::Null();
        if (isScript(text))
            return QStringLiteral("[Script] ") + text.section(QLatin1Char('\n'), 0, 0).trimmed();
        // Text prints as it was typed, its blanks and every line kept.
        return source;
    }
    // An evaluation too deep unwinds through here to the outermost one.
    m_valueChain.push_back(valueKey(control, scope));
    const auto popped = qScopeGuard([this] { m_valueChain.pop_back(); });
    return evaluateFor(text, scope, error);
}

QVariant ReportRenderer::evaluateFor(const QString& text, const Scope& scope, QString& error, int pages)
{
    const std::shared_ptr<const expr::Expression> e = parsed(text, error);
    if (!e)
        return QVariant();
    if (m_evaluationDepth == 0)
        m_chainError.clear();
    RenderContext context(m_records, scope, pages < 0 ? pagesSeen() : pages, [this](const QString& name, const Scope& at, QVariant& value) {
        return controlValue(name, at, value);
    });
    context.setAggregates([this, &e](const expr::Node& call, const Scope& at, int seen, const std::function<QVariant()>& compute) {
        return aggregateValue(call, e, at, seen, compute);
    });
    context.setPoll(
        [this] {
            ++m_work.aggregateRecords;
            pollCancel();
        },
        [this] { pollCancel(true); });
    ++m_work.evaluations;
    ++m_evaluationDepth;
    const auto left = qScopeGuard([this] { --m_evaluationDepth; });
    QVariant value = expr::evaluate(*e, context, error);
    // Also where a function of the expression swallowed the error.
    if (!m_chainError.isEmpty()) {
        error = m_chainError;
        value = QVariant();
    }
    return value;
}

bool ReportRenderer::controlValue(const QString& name, const Scope& scope, QVariant& value)
{
    const ReportControl* control = m_report.Controls()->Item(name);
    if (!control || control->controlType() != ControlTypeTextBox)
        return false;
    value = valueOfControl(*control, scope);
    return true;
}

ReportRenderer::ValueKey ReportRenderer::valueKey(const ReportControl& control, const Scope& scope) const
{
    return ValueKey{&control, scope.row, scope.first, scope.last, scope.page, pagesSeen()};
}

bool ReportRenderer::onValueChain(const ReportControl* control) const
{
    return std::any_of(m_valueChain.begin(), m_valueChain.end(), [control](const ValueKey& key) { return key.control == control; });
}

QVariant ReportRenderer::valueOfControl(const ReportControl& control, const Scope& scope)
{
    pollCancel();
    // The converter's prediction of #Error follows the same bounds
    // (expr::judgeWithoutData).
    const ValueKey key = valueKey(control, scope);
    if (const auto known = m_controlValues.constFind(key); known != m_controlValues.constEnd())
        return known.value();
    if (const auto seen = std::find_if(m_valueChain.begin(), m_valueChain.end(), [&](const ValueKey& k) { return k.control == &control; });
        seen != m_valueChain.end()) {
        QStringList circle;
        for (auto it = seen; it != m_valueChain.end(); ++it)
            circle << it->control->name();
        circle << control.name();
        m_chainError = expr::circularReferenceText(circle);
    } else if (m_valueChain.size() >= MaxValueChain) {
        m_chainError = expr::referenceChainTooLongText();
        chainTooDeep(key);
    }
    if (!m_chainError.isEmpty())
        throw vb::Error(errCircularReference, m_chainError);
    knownChainFailure(key);
    QString error;
    QVariant value = sourceValue(control, styleOf(control).valueSource, scope, error);
    if (!m_chainError.isEmpty())
        throw vb::Error(errCircularReference, m_chainError);
    // Another control's failure reads as Null here; it shows its own error.
    if (!error.isEmpty())
        value = vb::Null();
    // A value cut short by a cancel is no value.
    if (stopping())
        return value;
    // Bounded: sums over many records make a value per record.
    constexpr qsizetype MaxKnownValues = 65536;
    if (m_controlValues.size() >= MaxKnownValues)
        m_controlValues.clear();
    m_controlValues.insert(key, value);
    return value;
}

void ReportRenderer::chainTooDeep(const ValueKey& frontier)
{
    // Every value on the chain fails with it. Kept with the chain, so that
    // the next of them asked for does not walk the same links again.
    auto path = std::make_shared<std::vector<ValueKey>>(m_valueChain);
    path->push_back(frontier);
    constexpr qsizetype MaxKnownFailures = 65536;
    if (m_chainFailures.size() + qsizetype(m_valueChain.size()) > MaxKnownFailures)
        m_chainFailures.clear();
    for (size_t i = 0; i + 1 < path->size(); ++i)
        m_chainFailures.insert((*path)[i], ChainFailure{path, i});
}

void ReportRenderer::knownChainFailure(const ValueKey& key)
{
    const auto found = m_chainFailures.constFind(key);
    if (found == m_chainFailures.constEnd())
        return;
    // Walked before, the value went along the chain kept to the control that
    // passed the bound (the frontier) while none of them had a value: the
    // same walk follows the same links while the frontier has none yet. It
    // would meet the frontier `reach` links further down.
    const ChainFailure failure = found.value();
    const std::vector<ValueKey>& path = *failure.path;
    const ValueKey& frontier = path.back();
    if (m_controlValues.contains(frontier)) {
        m_chainFailures.remove(key);
        return;
    }
    const size_t reach = path.size() - 1 - failure.at;
    // A control of the kept links that is on the chain now closes a circle
    // on the way: the walk tells that.
    for (size_t i = failure.at + 1; i < path.size(); ++i)
        if (onValueChain(path[i].control))
            return;
    if (m_valueChain.size() + reach >= MaxValueChain) {
        m_chainError = expr::referenceChainTooLongText();
        throw vb::Error(errCircularReference, m_chainError);
    }
    // Room for more links than before: only what lies past the frontier is
    // new. The frontier is worked out where the walk would meet it, the kept
    // links standing in for the walk there; a failure there is this value's,
    // a value there is kept, and this value's own walk finds it.
    const size_t depth = m_valueChain.size();
    m_valueChain.insert(m_valueChain.end(), path.begin() + qsizetype(failure.at), path.end() - 1);
    const auto popped = qScopeGuard([this, depth] { m_valueChain.resize(depth); });
    Scope at;
    at.row = frontier.row;
    at.first = frontier.first;
    at.last = frontier.last;
    at.page = frontier.page;
    valueOfControl(*frontier.control, at);
}

QVariant ReportRenderer::aggregateValue(const expr::Node& call, const std::shared_ptr<const expr::Expression>& in, const Scope& scope,
                                        int pages, const std::function<QVariant()>& compute)
{
    // A sum that names no page is the same on every page its records print
    // on: asked for on each of them, it is worked out once.
    const bool byPage = call.args.empty() || !pageFree(*call.args.front());
    AggregateKey key{&call, scope.first, scope.last, byPage ? scope.page : 0, byPage ? pages : 0, {}};
    key.chain.reserve(m_valueChain.size());
    for (const ValueKey& link : m_valueChain)
        key.chain.push_back(link.control);
    if (const auto known = m_aggregates.constFind(key); known != m_aggregates.constEnd())
        return known->value;
    const QVariant value = compute();
    // A value cut short by a cancel, or worked out on a chain that failed,
    // is no value.
    if (stopping() || !m_chainError.isEmpty())
        return value;
    // Bounded as the values of controls are.
    constexpr qsizetype MaxKnownAggregates = 65536;
    if (m_aggregates.size() >= MaxKnownAggregates)
        m_aggregates.clear();
    m_aggregates.insert(std::move(key), KnownAggregate{value, in});
    return value;
}

bool ReportRenderer::pageFree(const expr::Node& node)
{
    using Kind = expr::Node::Kind;
    if (node.kind == Kind::Field || node.kind == Kind::Name) {
        if (node.name.compare(QLatin1String("Page"), Qt::CaseInsensitive) == 0
            || node.name.compare(QLatin1String("Pages"), Qt::CaseInsensitive) == 0)
            return false;
        if (m_records.column(node.name) >= 0)
            return true;
        const ReportControl* control = m_report.Controls()->Item(node.name);
        if (control && control->controlType() == ControlTypeTextBox)
            return controlPageFree(*control);
        // Another name (one nothing has) reads no page.
        return true;
    }
    return std::all_of(node.args.begin(), node.args.end(), [this](const std::unique_ptr<expr::Node>& arg) { return pageFree(*arg); });
}

bool ReportRenderer::controlPageFree(const ReportControl& control)
{
    if (const auto judged = m_pageFree.find(&control); judged != m_pageFree.end())
        return judged->second.value_or(false);
    // Judged as deep as a value may reach; deeper, it is taken to read one.
    if (m_pageFreeDepth >= int(MaxValueChain))
        return false;
    ++m_pageFreeDepth;
    const auto left = qScopeGuard([this] { --m_pageFreeDepth; });
    m_pageFree[&control] = std::nullopt;
    const QString source = styleOf(control).valueSource.trimmed();
    bool free = true;
    if (source.startsWith(QLatin1Char('='))) {
        QString error;
        const std::shared_ptr<const expr::Expression> e = parsed(source, error);
        free = e && !e->usesPage() && !e->usesPageCount() && pageFree(e->root());
    }
    m_pageFree[&control] = free;
    return free;
}

bool ReportRenderer::conditionHolds(const QString& condition, const Scope& scope, const QString& owner)
{
    if (condition.trimmed().isEmpty())
        return true;
    QString error;
    const QVariant value = evaluateFor(condition, scope, error);
    if (error.isEmpty()) {
        try {
            return !vb::isNull(value) && vb::CBool(value);
        } catch (const vb::Error& err) {
            error = err.description();
        }
    }
    // A broken condition prints the band: nothing is lost from the output.
    noteError(owner, error);
    return true;
}

bool ReportRenderer::bandPrints(int section, const Scope& scope)
{
    const SectionInfo& info = m_sections[size_t(section)];
    // Most bands have no condition: their name is not looked up for each record.
    if (info.printCondition.trimmed().isEmpty())
        return true;
    return conditionHolds(info.printCondition, scope, info.section ? info.section->GetProperty(QStringLiteral("Name")).toString() : QString());
}

QString ReportRenderer::sourceKeyOf(const Report& report)
{
    return report.GetProperty(QStringLiteral("Connection")).toString() + QLatin1Char('\n')
        + report.GetProperty(QStringLiteral("RecordSource")).toString();
}

bool ReportRenderer::readsCurrentSource() const
{
    return m_laidOut && m_sourceKey == sourceKeyOf(m_report) && dataUnchanged();
}

bool ReportRenderer::dataUnchanged() const
{
    return m_dataPath.isEmpty() || ReportData::fileStamp(m_dataPath) == m_dataStamp;
}

QVariant ReportRenderer::evaluate(const QString& text, QString& error, int section, const ReportControl* as)
{
    error.clear();
    if (!m_laidOut) {
        QString loadError;
        if (m_records.fields.isEmpty() && !loadRecords(m_report, m_records, loadError)) {
            error = loadError;
            return QVariant();
        }
    }
    // Seen as a text box of the report sees it on its first page: the
    // fields of the first record, the other controls' values, the pages.
    Scope scope;
    scope.row = m_records.rows.empty() ? -1 : 0;
    scope.last = int(m_records.rows.size());
    // A band's text sees what the band's first print shows.
    if (const std::optional<Scope> printed = firstPrintOf(section))
        scope = *printed;
    if (as)
        m_valueChain.push_back(valueKey(*as, scope));
    QVariant value;
    try {
        value = evaluateFor(text, scope, error, std::max(1, pageCount()));
    } catch (const vb::Error& e) {
        error = e.description();
    }
    if (as)
        m_valueChain.pop_back();
    return error.isEmpty() ? value : QVariant();
}

std::optional<ReportRenderer::Scope> ReportRenderer::firstPrintOf(int section) const
{
    if (section < 0 || !m_laidOut)
        return std::nullopt;
    for (const PageLayout& page : m_pages) {
        for (const Placement& placement : page.placements) {
            if (placement.instance < 0 || m_instances[size_t(placement.instance)].section != section)
                continue;
            Scope scope = m_instances[size_t(placement.instance)].scope;
            scope.page = placement.page;
            return scope;
        }
    }
    // A band that prints nowhere: its first record, as it would show it.
    for (const Instance& instance : m_instances) {
        if (instance.section == section)
            return instance.scope;
    }
    return std::nullopt;
}

void ReportRenderer::readSections()
{
    m_styles.clear();
    m_sections.assign(SectionCount, SectionInfo());
    for (ReportSection* s : *m_report.Sections()) {
        SectionInfo& info = m_sections[size_t(s->index())];
        info.section = s;
        info.present = true;
        info.visible = s->GetProperty(QStringLiteral("Visible")).toBool();
        info.height = std::clamp(s->GetProperty(QStringLiteral("Height")).toInt(), 0, MaxTwips);
        info.canShrink = s->GetProperty(QStringLiteral("CanShrink")).toBool();
        info.measure = s->GetProperty(QStringLiteral("CanGrow")).toBool() || info.canShrink;
        info.forceNewPage = s->GetProperty(QStringLiteral("ForceNewPage")).toInt();
        info.newRowOrCol = s->GetProperty(QStringLiteral("NewRowOrCol")).toInt();
        info.keepTogether = isGroupHeader(s->index()) ? s->GetProperty(QStringLiteral("KeepTogether")).toInt() : 0;
        info.repeat = isGroupHeader(s->index()) && s->GetProperty(QStringLiteral("RepeatSection")).toBool();
        info.printCondition = s->GetProperty(QStringLiteral("PrintCondition")).toString();
        if (!info.printCondition.trimmed().isEmpty()) {
            QString error; // told when the condition is asked
            const std::shared_ptr<const expr::Expression> condition = parsed(info.printCondition, error);
            info.conditionByPage = condition && (condition->usesPage() || condition->usesPageCount());
            info.conditionByPageCount = condition && condition->usesPageCount();
        }
        info.opaque = s->GetProperty(QStringLiteral("BackStyle")).toInt() == 1;
        info.back = vb::oleToColor(s->GetProperty(QStringLiteral("BackColor")).toLongLong());
    }
    for (const ReportControl* c : *m_report.Controls()) {
        if (!inPrintedSection(*c))
            continue;
        const int index = c->sectionType();
        // A control that starts beyond the paper's right edge is on no
        // page: it is left out and named, not printed as a blank page.
        if (!m_parent && !m_pageSize.isEmpty() && startsBeyondPaper(*c, m_printable.left(), m_pageSize.width())) {
            noteError(c->name(),
                      QObject::tr("The control is left out: it starts %1 twips right of the left margin, beyond the paper, "
                                  "which ends %2 twips right of it.")
                          .arg(c->intProperty("left"))
                          .arg(m_pageSize.width() - m_printable.left()),
                      errNoRoomOnPage);
            continue;
        }
        SectionInfo& info = m_sections[size_t(index)];
        info.controls.push_back(c);
        if (c->controlType() == ControlTypePageBreak)
            info.breaks.push_back(c->intProperty("top"));
        if (c->GetProperty(QStringLiteral("CanGrow")).toBool() || c->GetProperty(QStringLiteral("CanShrink")).toBool()
            || c->controlType() == ControlTypeSubReport)
            info.measure = true;
        // Controls reaching below the band make the band that tall.
        info.height = std::max(info.height, c->controlType() == ControlTypePageBreak ? 0 : c->intProperty("top") + c->intProperty("height"));
    }
    for (SectionInfo& info : m_sections)
        std::sort(info.breaks.begin(), info.breaks.end());
}

bool ReportRenderer::isColumnBand(int section) const
{
    return m_columns > 1 && engine::isColumnBand(section);
}

namespace {

// The file of a sub-report. A converted report names its sub-report
// "X.TLP", while the conversion leaves "x.tlp" or, once the engine saved
// it, only "X.tlz": a missing file is looked for ignoring case, then as the
// ".tlz" of the same name.
QString subReportFile(const Report& report, const QString& source)
{
    const QString path = report.ResolvePath(source);
    if (path.isEmpty() || QFileInfo(path).isFile())
        return path;
    const QFileInfo wanted(path);
    QStringList names{wanted.fileName()};
    if (wanted.suffix().compare(QLatin1String("tlp"), Qt::CaseInsensitive) == 0)
        names << wanted.completeBaseName() + QStringLiteral(".tlz");
    const QString found = findFileIgnoringCase(wanted.absolutePath(), names);
    return found.isEmpty() ? path : found;
}

} // namespace

ReportRenderer* ReportRenderer::subRenderer(const ReportControl& control)
{
    if (const auto it = m_subRenderers.find(&control); it != m_subRenderers.end())
        return it->second.get();
    m_subRenderers[&control] = nullptr;
    const QString source = control.GetProperty(QStringLiteral("SourceObject")).toString();
    const QString path = subReportFile(m_report, source);
    if (source.isEmpty() || !QFileInfo(path).isFile()) {
        // A pipe, a device, a folder or a loop of links is named as what it is.
        LoadFailure failure;
        if (QFile file; !source.isEmpty() && !openNamedFile(path, MaxReportFileBytes, file, failure) && failure.number != errFileNotFound)
            noteError(control.name(), QObject::tr("The sub-report \"%1\" cannot be opened: %2").arg(source, failure.message));
        else
            noteError(control.name(), QObject::tr("The sub-report \"%1\" cannot be found.").arg(source));
        return nullptr;
    }
    // A report that is being printed further up the chain would print itself
    // without end: its place stays empty.
    const QString file = QFileInfo(path).canonicalFilePath();
    std::vector<const ReportRenderer*> chain; // this report's, then those above it
    for (const ReportRenderer* r = this; r; r = r->m_parent)
        chain.push_back(r);
    const auto repeated = std::find_if(chain.begin(), chain.end(), [&file](const ReportRenderer* r) {
        return !r->m_report.FileName().isEmpty() && QFileInfo(r->m_report.FileName()).canonicalFilePath() == file;
    });
    if (repeated != chain.end()) {
        QStringList circle;
        for (auto it = std::make_reverse_iterator(repeated + 1); it != chain.rend(); ++it)
            circle << QFileInfo((*it)->m_report.FileName()).fileName();
        circle << QFileInfo(path).fileName();
        noteError(control.name(), QObject::tr("The sub-reports contain each other: %1").arg(circle.join(QStringLiteral(" -> "))),
                  errSubReportCycle);
        return nullptr;
    }
    if (m_depth >= MaxSubReportDepth) {
        noteError(control.name(), QObject::tr("The sub-report \"%1\" is left out: sub-reports nest no more than %2 levels deep.")
                                      .arg(source)
                                      .arg(MaxSubReportDepth),
                  errSubReportTooDeep);
        return nullptr;
    }
    ReportRenderer& main = mainRenderer();
    if (main.m_subReportCount >= MaxSubReports) {
        noteError(control.name(), QObject::tr("The sub-report \"%1\" is left out: a report prints no more than %2 sub-reports.")
                                      .arg(source)
                                      .arg(MaxSubReports),
                  errSubReportsTooMany);
        return nullptr;
    }
    QString error;
    std::unique_ptr<Report>& shared = main.m_subReports[file];
    if (!shared) {
        QString leftOut;
        shared.reset(ReportEngine::instance()->loadDetachedReport(path, error, &leftOut));
        if (!shared) {
            main.m_subReports.erase(file);
            noteError(control.name(), QObject::tr("The sub-report \"%1\" cannot be opened: %2").arg(source, error));
            return nullptr;
        }
        shared->setSubReport(true);
        // The sub-report prints without the pictures beside it: said, as
        // for a report opened on its own.
        if (!leftOut.isEmpty())
            noteError(control.name(), leftOut, errPicturesNotShown);
    }
    Report* sub = shared.get();
    ++main.m_subReportCount;
    auto renderer = std::make_unique<ReportRenderer>(*sub);
    renderer->m_parent = this;
    renderer->m_depth = m_depth + 1;
    bool stopped = false;
    if (!loadRecords(*sub, renderer->m_records, error, [this](int) { return stopRequested(); }, &stopped) && !stopped)
        noteError(control.name(), error);
    // The copy before the link filter shares the texts of the records.
    if (main.m_subReportBytes + renderer->m_records.heldBytes > MaxRecordBytes) {
        noteError(control.name(), QObject::tr("The sub-report \"%1\" is left out: the records of the report's sub-reports take more than %2 MB.")
                                      .arg(source)
                                      .arg(MaxRecordBytes / (1024 * 1024)),
                  errSubReportsTooMany);
        return nullptr;
    }
    main.m_subReportBytes += renderer->m_records.heldBytes;
    renderer->m_allRows = renderer->m_records.rows;
    renderer->readSections();
    ReportRenderer* raw = renderer.get();
    m_subRenderers[&control] = std::move(renderer);
    return raw;
}

// The report's own picture behind the page: on every page ("PicturePages"
// 0) or on the first only (1), sized by "PictureSizeMode".
void ReportRenderer::pageBackground(int number, std::vector<DrawItem>& out)
{
    // Known before the picture is looked at: a page without it reads nothing.
    const int pages = m_report.GetProperty(QStringLiteral("PicturePages")).toInt();
    if (pages > 1 || (pages == 1 && number != 1))
        return;
    DrawItem item;
    const ReportPicture& embedded = m_report.fittedPicture();
    if (!embedded.isNull()) {
        item.image = embedded.drawnImage();
        item.pictureSize = embedded.pixelSize();
        item.picturePart = embedded.drawnPart();
    } else if (const QString file = linkedPictureFile(m_report.GetProperty(QStringLiteral("Picture")).toString()); !file.isEmpty()) {
        const LinkedPicture& linked =
            linkedPicture(m_report.GetProperty(QStringLiteral("Name")).toString(), m_report.ResolvePath(file), m_report.pictureFit());
        item.image = linked.image;
        item.pictureSize = linked.pixels;
        item.picturePart = linked.part;
    }
    if (item.image.isNull())
        return;
    item.kind = DrawItem::Kind::Picture;
    item.rect = QRect(QPoint(0, 0), m_pageSize);
    item.sizeMode = m_report.GetProperty(QStringLiteral("PictureSizeMode")).toInt();
    item.pictureAlignment = m_report.GetProperty(QStringLiteral("PictureAlignment")).toInt();
    item.report = &m_report;
    out.push_back(std::move(item));
}

const ReportRenderer::LinkedPicture& ReportRenderer::linkedPicture(const QString& owner, const QString& path, const PictureFit& fit)
{
    const LinkedKey key{path, fit.box.width(), fit.box.height(), fit.sizeMode, fit.alignment};
    auto it = m_linkedPictures.find(key);
    if (it == m_linkedPictures.end()) {
        LinkedPicture read = readLinkedPicture(path, fit);
        if (read.cancelled) {
            // Not kept: the next layout or page reads it again.
            static const LinkedPicture none;
            return none;
        }
        it = m_linkedPictures.emplace(key, std::move(read)).first;
    }
    // Each owner that shows it is named, once (noteError keeps each once).
    if (!it->second.error.isEmpty())
        noteError(owner, it->second.error, errPicturesNotShown);
    return it->second;
}

ReportRenderer::LinkedPicture ReportRenderer::readLinkedPicture(const QString& path, const PictureFit& fit)
{
    LinkedPicture linked;
    QByteArray bytes;
    LoadFailure failure;
    if (!readNamedFile(path, MaxReportFileBytes, bytes, failure)) {
        linked.error = QObject::tr("The picture is not shown: %1").arg(failure.message);
        return linked;
    }
    ReportPicture picture;
    PictureDecoder::Result result = PictureDecoder::Result::Placeholder;
    if (m_linkedBytes + bytes.size() <= MaxLinkedPictureBytes) {
        // A long decode (a large file, a drawing drawn in bands) hears the
        // layout's cancel between its pieces.
        PictureDecoder& decoder = m_report.pictureDecoder();
        struct CancelCheck {
            PictureDecoder& decoder;
            ~CancelCheck() { decoder.setCancelCheck({}); }
        } cancelCheck{decoder};
        decoder.setCancelCheck([this] { return workStopped(); });
        result = decoder.decode(bytes, picture, fit);
    }
    switch (result) {
    case PictureDecoder::Result::Cancelled:
        // A layout unwinds here; a page being drawn is cut short and not kept.
        if (mainRenderer().m_inLayout)
            pollCancel(true);
        linked.cancelled = true;
        return linked;
    case PictureDecoder::Result::Unreadable:
        // Nothing to draw, but not without a word.
        linked.error = QObject::tr("The picture \"%1\" is not shown: the file holds no picture that can be read.").arg(path);
        return linked;
    case PictureDecoder::Result::Placeholder:
        // As an embedded picture refused or beyond the budget: the placeholder, and a word why.
        linked.image = ReportPicture::placeholder();
        linked.pixels = linked.image.size();
        linked.part = linked.image.rect();
        switch (PictureDecoder::refusalOf(bytes).why) {
        case PictureDecoder::Refusal::TooManyElements:
        case PictureDecoder::Refusal::Unsafe:
            linked.error = QObject::tr("The picture \"%1\" is not shown: it is a drawing too complex or unsafe to draw, "
                                       "and a placeholder shows in its place.")
                               .arg(path);
            break;
        case PictureDecoder::Refusal::Bomb:
        case PictureDecoder::Refusal::TooLarge:
        case PictureDecoder::Refusal::NotAPicture:
        case PictureDecoder::Refusal::None:
            linked.error = QObject::tr("The picture \"%1\" is not shown: it is beyond the memory set aside for pictures, "
                                       "and a placeholder shows in its place.")
                               .arg(path);
            break;
        }
        return linked;
    case PictureDecoder::Result::Decoded:
        break;
    }
    // Only its decoded image is kept; the decoder keeps the bytes beside it.
    m_linkedBytes += bytes.size();
    linked.image = picture.drawnImage();
    linked.pixels = picture.pixelSize();
    linked.part = picture.drawnPart();
    return linked;
}

void ReportRenderer::refreshItems()
{
    forgetControlValues();
    m_cache.clear();
    m_cacheOrder.clear();
    dropSubReports();
    m_runningSums.clear();
    m_parsed.clear();
    m_parseErrors.clear();
    // A file may have changed since: it is read again.
    m_linkedPictures.clear();
    m_linkedBytes = 0;
    // The pages are drawn anew and meet their errors again; those of the
    // layout stay, as the layout stays.
    m_errors.resize(std::min(m_errors.size(), m_layoutErrors));
    m_errorNumbers.resize(m_errors.size());
    readSections();
}

const ReportPage& ReportRenderer::page(int number)
{
    static const ReportPage empty;
    if (number < 1 || number > pageCount())
        return empty;
    if (const auto it = m_cache.find(number); it != m_cache.end())
        return it->second;
    // Asked while another page is drawn (the progress window let a repaint
    // through), or while a cancel unwinds: only a page drawn before serves.
    if (m_drawingPages > 0 || stopping()) {
        m_pageRefused = true;
        return empty;
    }
    ReportPage drawn;
    drawn.number = number;
    ++m_drawingPages;
    pageBackground(number, drawn.items);
    for (const Placement& p : m_pages[size_t(number - 1)].placements) {
        if (cancelDue())
            break;
        drawn.bands.push_back({QRect(p.origin, QSize(p.width, p.sliceHeight)), m_instances[size_t(p.instance)].section});
        itemsForPlacement(p, drawn.items);
    }
    --m_drawingPages;
    // A page cut short is not kept, nor are the sub-reports read for it.
    if (stopping()) {
        dropSubReports();
        return empty;
    }
    ReportPage& page = m_cache[number];
    page = std::move(drawn);
    m_cacheOrder.push_back(number);
    // Keep the pages around the one shown; drop the oldest beyond that.
    while (m_cacheOrder.size() > 24) {
        m_cache.erase(m_cacheOrder.front());
        m_cacheOrder.pop_front();
    }
    return m_cache[number];
}

QString layoutCancelledText()
{
    return QObject::tr("The layout of the report was cancelled.");
}

} // namespace engine
