// The report control's reading and writing of its persisted settings.

#include "editor/design/TablControl.h"

#include "common/vb/ResumeNext.h"
#include "editor/design/DesignControlSettings.h"

#include <QHash>

#include <algorithm>

using namespace TablControlTypes;
using namespace TablControlItems;

namespace {

// Gives the value a key takes when the bag holds none: the current font for "Font", the table
// entry for any other listed key, and an invalid QVariant for a name not in the table.
QVariant bagDefault(const QString& key, const QFont& currentFont)
{
    // Built once on first call and shared by every later call.
    static const QHash<QString, QVariant> defaults{
        {QStringLiteral("ControlType"), qint32(ControlTypeLabel)},
        {QStringLiteral("BorderStyle"), qint32(1)},
        {QStringLiteral("BackStyle"), qint32(1)},
        {QStringLiteral("BackColor"), qint32(White)},
        {QStringLiteral("ForeColor"), qint32(0)},
        {QStringLiteral("BorderColor"), qint32(0)},
        {QStringLiteral("BorderWidth"), qint16(1)},
        {QStringLiteral("SpecialEffect"), qint32(0)},
        {QStringLiteral("SlantUp"), false},
        {QStringLiteral("Text"), QString()},
        {QStringLiteral("Picture"), QString()},
        {QStringLiteral("SourceDoc"), QString()},
        {QStringLiteral("Alignment"), qint32(0)},
        {QStringLiteral("MarkPointBack"), qint32(DarkGrey)},
        {QStringLiteral("MarkPointBorder"), qint32(0)},
    };
    // A missing Font setting therefore leaves the control's font as it is.
    if (key == QLatin1String("Font"))
        return QVariant::fromValue(currentFont);
    return defaults.value(key);
}

} // namespace

void TablControl::ReadProperties(const DesignControlSettings& bag)
{
    // The setters run with m_SuspendDraw set, and a single Redraw follows once every key is
    // applied.
    m_SuspendDraw = true;
    // Sorts a copy of the key table by readOrder, so ControlType is applied first and BorderWidth
    // (order 3) before BackStyle (order 4), while WriteProperties keeps the table's own order.
    auto keys = TablControlBag::Keys;
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.readOrder < b.readOrder; });
    for (const auto& key : keys) {
        const QString name = QString::fromLatin1(key.name);
        // Each read falls back to bagDefault, so a bag without a key still passes a value to its
        // setter.
        const QVariant value = bag.ReadProperty(name, bagDefault(name, m_Items.text.font));
        // A value of the wrong kind is skipped, as each let ignores its errors.
        try {
            // A conversion that throws vb::Error stops only this key; the loop goes on with the
            // next one.
            if (name == QLatin1String("ControlType")) setControlType(vb::CLng(value));
            else if (name == QLatin1String("BorderStyle")) setBorderStyle(vb::CLng(value));
            else if (name == QLatin1String("BorderWidth")) setBorderWidth(vb::CInt(value));
            else if (name == QLatin1String("BackStyle")) setBackStyle(vb::CLng(value));
            else if (name == QLatin1String("BackColor")) setBackColor(vb::CLng(value));
            else if (name == QLatin1String("ForeColor")) setForeColor(vb::CLng(value));
            else if (name == QLatin1String("BorderColor")) setBorderColor(vb::CLng(value));
            else if (name == QLatin1String("SpecialEffect")) setSpecialEffect(vb::CLng(value));
            else if (name == QLatin1String("SlantUp")) setSlantUp(vb::CBool(value));
            else if (name == QLatin1String("Text")) setText(vb::CStr(value));
            else if (name == QLatin1String("Picture")) setPicture(vb::CStr(value));
            else if (name == QLatin1String("SourceDoc")) setSourceDoc(vb::CStr(value));
            else if (name == QLatin1String("Alignment")) setAlignment(vb::CLng(value));
            else if (name == QLatin1String("Font")) {
                // A Font value that cannot become a QFont is skipped here without raising an
                // error.
                if (value.canConvert<QFont>())
                    setFont(value.value<QFont>());
            } else if (name == QLatin1String("MarkPointBack")) setMarkPointBack(vb::CLng(value));
            else if (name == QLatin1String("MarkPointBorder")) setMarkPointBorder(vb::CLng(value));
        } catch (const vb::Error&) {
            // The error is handed to the ResumeNext handler under this method's name, and the loop
            // continues.
            vb::ResumeNext(QStringLiteral("TablControl.ReadProperties")).handleCaught();
        }
    }
    // Runs after all settings are in place, so it sees the final type, border and font before the
    // redraw.
    computeHandleMargin();
    m_SuspendDraw = false;
    Redraw();
}

void TablControl::WriteProperties(DesignControlSettings& bag)
{
    m_SuspendDraw = true;
    // Writes in the table's order, not in readOrder, with one write per key.
    for (const auto& key : TablControlBag::Keys) {
        const QString name = QString::fromLatin1(key.name);
        // A name matched by no branch leaves value as an invalid QVariant, which is still written.
        QVariant value;
        if (name == QLatin1String("ControlType")) value = ControlType();
        else if (name == QLatin1String("BorderStyle")) value = BorderStyle();
        else if (name == QLatin1String("BackStyle")) value = BackStyle();
        else if (name == QLatin1String("BackColor")) value = BackColor();
        else if (name == QLatin1String("ForeColor")) value = ForeColor();
        else if (name == QLatin1String("BorderColor")) value = BorderColor();
        else if (name == QLatin1String("BorderWidth")) value = BorderWidth();
        else if (name == QLatin1String("SpecialEffect")) value = SpecialEffect();
        else if (name == QLatin1String("SlantUp")) value = SlantUp();
        else if (name == QLatin1String("Text")) value = Text();
        else if (name == QLatin1String("Picture")) value = Picture();
        else if (name == QLatin1String("SourceDoc")) value = SourceDoc();
        else if (name == QLatin1String("Alignment")) value = Alignment();
        else if (name == QLatin1String("Font")) value = QVariant::fromValue(Font());
        else if (name == QLatin1String("MarkPointBack")) value = qint32(m_Items.handles[1].fill);
        else if (name == QLatin1String("MarkPointBorder")) value = qint32(m_Items.handles[1].border);
        // MarkPointBack and MarkPointBorder come from the second handle's fill and border, which
        // the read path restores through setMarkPointBack and setMarkPointBorder.
        bag.WriteProperty(name, value);
    }
    // The flag is cleared and the control redrawn after the last write, as in ReadProperties.
    m_SuspendDraw = false;
    Redraw();
}
