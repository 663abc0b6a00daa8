/*
 * Builds a sorted, per-printer font list and copies it into list controls.
 * PrinterFontSource::System wires the system's printers and font families into four callables.
 * PrinterFontCache::refresh picks the printer (the report's, else the default), empties the cache
 * when that printer differs from m_lastFontPrinter, and refills only an empty cache, from the
 * printer's fonts or the screen's. FillPrinterFontList runs refresh first and then writes m_fonts
 * into the control by its kind. ThePrinterFontCache holds the one cache of the process.
 */
#include "editor/shell/PrinterFonts.h"

#include "editor/shell/Application.h"
#include "editor/shell/FontList.h"
#include "editor/shell/ListControls.h"
#include "editor/shell/StatusText.h"
#include "editor/foundation/UiTexts.h"

#include <QPrinterInfo>

#include <algorithm>
#include <exception>

PrinterFontSource PrinterFontSource::System()
{
    PrinterFontSource source;
    source.defaultPrinterName = [] { return shell::DefaultPrinterName(); };
    source.printerNames = [] { return QPrinterInfo::availablePrinterNames(); };
    // Printers and screen share one font system here, so a printer's fonts
    // are the system's families; reading them shows the status text.
    source.printerFonts = [](const QString&) {
        shell::ShowStatusText(foundation::ResText(QStringLiteral("idMsgReadFonts")));
        const QStringList families = shell::FontFamilies();
        shell::RestoreStatusText();
        return families;
    };
    source.screenFonts = [] { return shell::FontFamilies(); };
    return source;
}

PrinterFontCache::PrinterFontCache(PrinterFontSource source)
    : m_source(std::move(source))
{
}

void PrinterFontCache::SetSource(PrinterFontSource source)
{
    // Clearing both the names and the last printer makes the next refresh read from the new
    // source, even for the same printer.
    m_source = std::move(source);
    m_fonts.clear();
    m_lastFontPrinter.clear();
}

void PrinterFontCache::addSorted(const QStringList& names)
{
    // Names are appended to what the list already holds and duplicates stay; the stable sort keeps
    // names that differ only in case in their incoming order.
    for (const QString& name : names) {
        if (!name.isEmpty())
            m_fonts.append(name);
    }
    std::stable_sort(m_fonts.begin(), m_fonts.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
}

void PrinterFontCache::refresh(const QString& reportPrinterName)
{
    const QString defaultPrinter = m_source.defaultPrinterName ? m_source.defaultPrinterName() : QString();
    const QString printer = reportPrinterName.isEmpty() ? defaultPrinter : reportPrinterName;
    // Example: report printer "" with default "P1" gives "P1"; if the cache stood for "P2" it is
    // emptied and read again, else the cached names are kept.
    if (printer != m_lastFontPrinter)
        m_fonts.clear();
    if (!m_fonts.isEmpty())
        return;
    // In this branch m_lastFontPrinter is left as it was.
    if (defaultPrinter.isEmpty()) {
        // No printer installed: the screen's fonts, for whatever printer.
        addSorted(m_source.screenFonts ? m_source.screenFonts() : QStringList());
        return;
    }
    const QStringList printers = m_source.printerNames ? m_source.printerNames() : QStringList();
    // The match is case-sensitive, so a name differing only in case is treated as another
    // machine's printer and gets the screen fonts.
    if (printers.contains(printer, Qt::CaseSensitive) && m_source.printerFonts)
        addSorted(m_source.printerFonts(printer));
    else // a printer of another machine
        addSorted(m_source.screenFonts ? m_source.screenFonts() : QStringList());
    m_lastFontPrinter = printer;
}

void PrinterFontCache::FillPrinterFontList(QObject* target, const QString& reportPrinterName)
{
    try {
        refresh(reportPrinterName);
        if (!target)
            return;
        // List and combo boxes get their items replaced in one call; maker combos are cleared, set
        // to one column and filled name by name, so a throw leaves the names added so far.
        switch (ListControls::KindOf(target)) {
        case ListControls::Kind::ListBox:
        case ListControls::Kind::ComboBox:
            ListControls::ReplaceItems(target, m_fonts);
            break;
        case ListControls::Kind::zcCombo:
        case ListControls::Kind::VKCombo:
            ListControls::MakerClear(target);
            ListControls::MakerSetColumnCount(target, 1);
            for (const QString& name : std::as_const(m_fonts))
                ListControls::MakerAddItem(target, name);
            break;
        case ListControls::Kind::Other:
            break;
        }
    } catch (const std::exception&) {
        // The fill ends at the failing step; the font box keeps what it got.
    }
}

PrinterFontCache& ThePrinterFontCache()
{
    // Built on the first call with the System() source.
    static PrinterFontCache cache;
    return cache;
}
