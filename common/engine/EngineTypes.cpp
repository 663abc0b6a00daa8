/*
 * Small helpers over the engine's shared codes. They test control types and bands, recognise a
 * group source that is still unset, pick the prefix for new control names, give the engine version
 * as text and number, and subtract margins without overflow.
 */
#include "common/engine/EngineTypes.h"

#include <QStringList>

#include <algorithm>

#ifndef TABULON_ENGINE_VERSION
// A build may define its own version; otherwise this text is used.
#define TABULON_ENGINE_VERSION "5.6.0"
#endif

namespace engine {

bool isKnownControlType(int type)
{
    // The range test also accepts numbers without a named kind: 104 passes, while 99 and 162 do
    // not.
    return type == ControlTypeNone || (type >= FirstKnownControlType && type <= LastKnownControlType);
}

bool isFixedSection(int index)
{
    // The group bands 2..11 and 13..22 are not fixed.
    return index == SectionReportHeader || index == SectionPageHeader || index == SectionDetail
        || index == SectionPageFooter || index == SectionReportFooter || index == SectionPageLayout;
}

bool isUnsetGroupSource(const QString& source)
{
    const QString trimmed = source.trimmed();
    // The source is trimmed first, so " = " also counts as unset.
    return trimmed.isEmpty() || trimmed == QLatin1String("=") || trimmed == QLatin1String("{Expression}");
}

QString controlNamePrefix(int type)
{
    switch (type) {
    case ControlTypeLabel: return QStringLiteral("Label");
    case ControlTypeRectangle: return QStringLiteral("Rectangle");
    case ControlTypeLine: return QStringLiteral("Line");
    case ControlTypeImage: return QStringLiteral("Image");
    case ControlTypeOptionButton: return QStringLiteral("Option");
    case ControlTypeCheckBox: return QStringLiteral("Check");
    case ControlTypeTextBox: return QStringLiteral("Text");
    case ControlTypeSubReport: return QStringLiteral("SubReport");
    case ControlTypeObjectFrame: return QStringLiteral("Object");
    case ControlTypePageBreak: return QStringLiteral("PageBreak");
    case ControlTypeBarcode: return QStringLiteral("Barcode");
    case ControlTypeRichText: return QStringLiteral("RichText");
    // Unnamed kinds from the range, such as 104, get "Control".
    default: return QStringLiteral("Control");
    }
}

QString engineVersionText()
{
    return QStringLiteral(TABULON_ENGINE_VERSION);
}

qint32 engineVersionNumber()
{
    const QStringList parts = engineVersionText().split(QLatin1Char('.'));
    const auto part = [&parts](int i) { return i < parts.size() ? parts.at(i).toInt() : 0; };
    // "5.6.0" gives 5*100000 + 6*1000 + 0 = 506000; a missing or non-numeric part counts as 0.
    return part(0) * 100000 + part(1) * 1000 + part(2);
}

qint32 roomBetween(qint32 side, qint32 before, qint32 after)
{
    // For example, 11906 - 2000 - 2000 = 7906. The result may be negative when the margins exceed
    // the side, and extreme values clamp to the int32 limits instead of wrapping.
    return qint32(std::clamp<qint64>(qint64(side) - before - after, INT32_MIN, INT32_MAX));
}

} // namespace engine
