#pragma once
// The font list of the current printer, cached per printer: the font boxes
// of the main window and the property grid copy it, and a printer's fonts
// are read again only when the printer changes or the cache is empty.

#include <QString>
#include <QStringList>

#include <functional>

class QObject;

// Where printers and fonts come from (replaceable for tests).
struct PrinterFontSource {
    std::function<QString()> defaultPrinterName;               // "" when no printer is installed
    std::function<QStringList()> printerNames;                 // device names of the installed printers
    std::function<QStringList(const QString&)> printerFonts;   // font names of one printer
    std::function<QStringList()> screenFonts;                  // font names of the screen

    // The system's printers (QPrinterInfo) and fonts (QFontDatabase); the
    // default printer as the application recorded it at start.
    static PrinterFontSource System();
};

class PrinterFontCache {
public:
    explicit PrinterFontCache(PrinterFontSource source = PrinterFontSource::System());

    // Refreshes the cache for the printer of the active report
    // (reportPrinterName, "" for none: the default printer) and copies the
    // non-empty names into target: a platform list box or combo box, or a
    // maker combo (one column). nullptr or another control only refreshes.
    // A failing step ends the fill; what was added stays.
    void FillPrinterFontList(QObject* target, const QString& reportPrinterName);

    // The cached names, sorted as a sorted list box sorts (case ignored).
    const QStringList& Fonts() const { return m_fonts; }
    // The printer the cache stands for ("" until a printer filled it).
    const QString& LastFontPrinter() const { return m_lastFontPrinter; }

    void SetSource(PrinterFontSource source);

private:
    void refresh(const QString& reportPrinterName);
    void addSorted(const QStringList& names);

    PrinterFontSource m_source;
    QStringList m_fonts;
    QString m_lastFontPrinter;
};

// The process's cache (it lives as long as the application).
PrinterFontCache& ThePrinterFontCache();
