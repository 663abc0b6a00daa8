// Report members that belong to the preview, printing, export and
// expressions. They wait for the preview issue and do the least their callers
// need: the embedded preview is an empty area that follows its host, printing
// and export report that nothing was done.

#include "common/engine/PropertyBag.h"
#include "common/engine/Report.h"

#include <QComboBox>
#include <QPrinterInfo>
#include <QWidget>

namespace engine {

namespace {

// Qt offers no paper-bin list on this platform; an installed printer has its
// automatic feed, a missing printer no bin at all.
QStringList paperBins(const QString& printerName)
{
    const QPrinterInfo info = printerName.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(printerName);
    if (info.isNull())
        return {};
    return {QObject::tr("Automatic")};
}

} // namespace

void Report::ShowPreview(QWidget* host, bool embedded)
{
    if (m_preview)
        return;
    auto* area = new QWidget(embedded ? host : nullptr);
    area->setObjectName(QStringLiteral("EnginePreview"));
    area->setAutoFillBackground(true);
    m_preview = area;
    ResizePreview();
    area->show();
}

void Report::ClosePreview(bool cancel)
{
    Q_UNUSED(cancel);
    delete m_preview.data();
    m_preview = nullptr;
}

void Report::RebuildPreview()
{
    RepaintPreview();
}

void Report::RepaintPreview()
{
    if (m_preview)
        m_preview->update();
}

void Report::ResizePreview()
{
    if (m_preview && m_preview->parentWidget())
        m_preview->setGeometry(m_preview->parentWidget()->rect());
}

bool Report::PreviewVisible() const
{
    return m_preview != nullptr;
}

bool Report::PrintOut(int, bool, int, int, bool, int)
{
    return false;
}

bool Report::Export(const QString&, const QString&, const QString&, bool, int, bool, int, bool, bool)
{
    return false;
}

void Report::PageSetup(bool& ok)
{
    ok = false;
}

QVariant Report::Evaluate(const QString& expression, QString& errorText) const
{
    errorText.clear();
    QString text = expression.trimmed();
    if (text.startsWith(QLatin1Char('=')))
        text = text.mid(1).trimmed();
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'))) {
        const QString inner = text.mid(1, text.size() - 2);
        // A lone quote inside would end the text early: not a plain text.
        if (!QString(inner).remove(QLatin1String("\"\"")).contains(QLatin1Char('"')))
            return QString(inner).replace(QLatin1String("\"\""), QLatin1String("\""));
    }
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (ok)
        return number;
    errorText = tr("Expressions are not evaluated yet: \"%1\".").arg(expression);
    return QVariant();
}

QString Report::PaperBinName(int index) const
{
    const QStringList bins = paperBins(m_props->read(ObjectKind::Report, QStringLiteral("PrinterName")).toString());
    return index >= 0 && index < bins.size() ? bins.at(index) : QString();
}

void Report::FillPaperBins(QComboBox* combo, const QString& printerName, int selected, bool clear) const
{
    if (!combo)
        return;
    if (clear)
        combo->clear();
    const QString printer = printerName.isEmpty() ? m_props->read(ObjectKind::Report, QStringLiteral("PrinterName")).toString() : printerName;
    combo->addItems(paperBins(printer));
    if (selected >= 0 && selected < combo->count())
        combo->setCurrentIndex(selected);
}

} // namespace engine
