// Pastes arbitrary text as the editor's clipboard text into the sample
// report, into the bands the controls name and into the detail band. Each
// pasted control stands in the report under a name of its own; copying the
// pasted controls gives clipboard text that pastes again into as many
// controls; deleting them leaves the report with the controls it had.

#include "common/engine/EngineTypes.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/testsupport/FuzzSupport.h"
#include "editor/document/tests/DocumentFixture.h"

#include <QSet>

#include <cstddef>
#include <cstdint>

namespace {

DocumentFixture* g_fixture = nullptr;
int g_runs = 0;

// A fresh copy of the sample now and then, so the undo history and the
// report stay small however long the run.
ReportDocument& currentDocument()
{
    if (!g_fixture || ++g_runs % 500 == 0) {
        delete g_fixture;
        g_fixture = new DocumentFixture;
        if (!g_fixture->openSample())
            fuzzsupport::fail(QStringLiteral("the sample report does not open"));
    }
    return g_fixture->doc;
}

int controlCount(const ReportDocument& doc)
{
    return doc.Report()->Controls()->Count();
}

// Pastes into target; the names, each checked to stand in the report once.
QStringList paste(ReportDocument& doc, const QString& text, int target)
{
    const int before = controlCount(doc);
    const QStringList added = doc.PasteControls(text, target);
    if (controlCount(doc) != before + added.size())
        fuzzsupport::fail(QStringLiteral("a paste of %1 controls made %2").arg(added.size()).arg(controlCount(doc) - before));
    QSet<QString> seen;
    for (const QString& name : added) {
        if (!doc.Report()->Controls()->Item(name))
            fuzzsupport::fail(QStringLiteral("a pasted control is not in the report: ") + fuzzsupport::visible(name));
        seen.insert(name.toLower());
    }
    if (seen.size() != qsizetype(added.size()))
        fuzzsupport::fail(QStringLiteral("two pasted controls share a name"));
    return added;
}

void remove(ReportDocument& doc, const QStringList& names)
{
    const int before = controlCount(doc);
    doc.DeleteControls(names);
    if (controlCount(doc) != before - names.size())
        fuzzsupport::fail(QStringLiteral("deleting %1 pasted controls left %2").arg(names.size()).arg(controlCount(doc)));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::initialize(fuzzsupport::Application::Widgets);
    currentDocument();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ReportDocument& doc = currentDocument();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    doc.InitNewUndoGroup();
    for (const int target : {-1, int(engine::SectionDetail)}) {
        const QStringList added = paste(doc, text, target);
        if (added.isEmpty())
            continue;
        const QString copied = doc.ControlClipboardText(added);
        if (!ReportDocument::IsControlClipboardText(copied))
            fuzzsupport::fail(QStringLiteral("the copied controls are no clipboard text"));
        remove(doc, added);
        const QStringList again = paste(doc, copied, -1);
        if (again.size() != added.size())
            fuzzsupport::fail(QStringLiteral("%1 copied controls pasted as %2:\n%3")
                                  .arg(added.size())
                                  .arg(again.size())
                                  .arg(fuzzsupport::visible(copied)));
        remove(doc, again);
    }
    return 0;
}
