#pragma once
// The print settings that version-control tools for Access keep beside a
// report's export, "<report>.json" (UTF-8, mostly with a byte-order mark),
// when they take them out of the export:
//
//   {"Info": {"Class": "clsDbReport", ...},
//    "Items": {"Printer": {"Orientation": "Portrait" | "Landscape",
//                          "PaperSize": "A4" | "Letter" | ... | "User",
//                          "PaperWidth", "PaperLength" (tenths of a mm)},
//              "Margins": {"LeftMargin", "TopMargin", "RightMargin",
//                          "BotMargin", "Width", "Height", "ColumnSpacing",
//                          "RowSpacing" (inches), "Columns", "DefaultSize",
//                          "DataOnly", "ItemLayout": "Horizontal Columns" |
//                          "Vertical Columns"},
//              "Device": {...}}}
//
// Other tools keep the printer's part as "<report>.pv", five lines (LF or
// CR LF): the orientation (1 portrait, 2 landscape), the paper code, the
// paper length and width (tenths of a millimetre) and the scale (percent).
//
// Access holds them as the report's PrtMip (margins and columns, twips) and
// its DEVMODE (orientation, paper and scale); the readers give them in that
// form.
// A field the file leaves out keeps what the export (or Access's default)
// has; a field that cannot be read is named and kept likewise.

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

namespace msaccess {

struct PrintSettings {
    // The 14 items of a PrtMip in its order (left, top, right and bottom
    // margin, data only, item width and height, default size, columns,
    // column and row spacing, item layout, fast printing, datasheet).
    std::array<std::optional<qint32>, 14> mip;
    std::optional<qint16> orientation; // 1 portrait, 2 landscape
    std::optional<qint16> paperSize;   // the printer's paper code, 256 user-defined
    std::optional<qint16> paperWidth;  // user-defined size, tenths of a millimetre
    std::optional<qint16> paperLength;
    std::optional<qint16> scale;       // percent

    bool empty() const;
};

// The largest settings file read; real ones are a few hundred bytes.
inline constexpr qint64 kMaxPrintSettingsSize = 256 * 1024;

struct PrintSettingsReading {
    PrintSettings settings;
    // Why the file, or some of its fields, could not be read (in the
    // user's language); empty when all was read.
    QString problem;
};

// The ".json" form.
PrintSettingsReading readPrintSettings(const QByteArray& bytes);
// The five lines of a ".pv".
PrintSettingsReading readPrintSettingsLines(const QByteArray& bytes);
// Either form, by the file's extension (".pv" the lines, else JSON).
PrintSettingsReading readPrintSettingsFile(const QString& path);
bool isPrintSettingsLinesFile(const QString& path);

// A PrtMip with the settings' items put in; mip empty: Access's default.
QByteArray applyPrintLayout(const PrintSettings& settings, const QByteArray& mip);
// A DEVMODE (single-byte form) with orientation, paper and scale put in; devMode
// empty: a fresh one for the default printer. Empty when the settings give
// neither and there was none.
QByteArray applyPrinterSettings(const PrintSettings& settings, const QByteArray& devMode);
// The scale (percent) a DEVMODE asks the printer for: its dmScale when its
// fields name it; nothing else.
std::optional<qint16> printScale(const QByteArray& devMode);

} // namespace msaccess
