// The door to the properties of report controls: one write goes into the
// engine control, is told before and after by the control's name, the band
// grows to hold a moved or resized control, and one undo record is kept
// per effective change. A change of type converts the content first.

#include "editor/document/ReportDocument.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/PropertyTable.h"
#include "common/engine/Report.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportFile.h"
#include "common/engine/ReportPicture.h"
#include "common/engine/ReportXml.h"
#include "common/vb/ResumeNext.h"
#include "common/vb/Variant.h"
#include "editor/document/ControlConversion.h"
#include "editor/document/DoorSteps.h"
#include "common/richtext/RichTextConversion.h"

#include <QHash>
#include <QImage>
#include <QScopedValueRollback>

#include <array>
#include <optional>
#include <string_view>

using document::valuesDiffer;

namespace {

using engine::ControlTypeImage;
using engine::ControlTypeLabel;
using engine::ControlTypeObjectFrame;
using engine::ControlTypeRichText;
using engine::ControlTypeTextBox;

// The picture file a write would have the control show: the chosen file
// of a picture, embedded or linked (a linked one is read when printed), or
// an object frame's document. Empty for any other write.
QString shownPictureFile(const engine::Report& report, const QString& upper, const QVariant& value)
{
    QString named;
    if (upper == QLatin1String("PICTURE")) {
        named = engine::linkedPictureFile(vb::CStr(value));
    } else if (upper == QLatin1String("SOURCEDOCUMENT")) {
        named = vb::CStr(value);
    }
    return named.isEmpty() ? QString() : report.ResolvePath(named);
}

// Whether the property names a file the control links to: a picture
// that is no field ("PictureType" 2), a document, a sub-report.
bool namesLinkedFile(const engine::ReportControl& control, const QString& upper)
{
    if (upper == QLatin1String("PICTURE"))
        return vb::CLng(control.GetProperty(QStringLiteral("PictureType"))) != 2;
    return upper == QLatin1String("SOURCEDOCUMENT") || upper == QLatin1String("SOURCEOBJECT");
}

// The names the design control shows at once, each with whether a change
// reaches the printed layout.
const QHash<QString, bool>& controlRows()
{
    static const QHash<QString, bool> rows = {
        {"LEFT", true},          {"TOP", true},           {"WIDTH", true},          {"HEIGHT", true},
        {"FORECOLOR", true},     {"BACKCOLOR", true},     {"BACKSTYLE", true},      {"BORDERSTYLE", true},
        {"BORDERWIDTH", true},   {"BORDERCOLOR", false},  {"FONTNAME", true},       {"FONTBOLD", true},
        {"FONTWEIGHT", true},    {"FONTITALIC", true},    {"FONTSIZE", true},       {"FONTUNDERLINE", false},
        {"HTMLFORMAT", true},    {"FORMAT", true},        {"DECIMALPLACES", true},  {"ALIGNMENT", false},
        {"CAPTION", true},       {"PICTURE", true},       {"SIZEMODE", true},       {"VALUESOURCE", true},
        {"PRINTCONDITION", true}, {"CANGROW", true},      {"CANSHRINK", true},      {"VISIBLE", true},
        {"SLANTUP", false},      {"SOURCEOBJECT", true},  {"SOURCEDOCUMENT", true},
    };
    return rows;
}

// Names the design control does not show but that change what prints: the
// preview is laid out anew after their write.
bool printsOnly(const QString& upper)
{
    static const QStringList names = {"PICTURETYPE",   "PICTUREALIGNMENT", "PICTURETILING", "FLIPHORIZONTAL",
                                      "FLIPVERTICAL",  "HIDEDUPLICATES",   "RUNNINGSUM",    "CHECKEDCHAR",
                                      "SHAPE",         "SPECIALEFFECT",    "BARCODETYPE",   "OLETYPE",
                                      "LINKCHILDFIELDS", "LINKMASTERFIELDS"};
    return names.contains(upper);
}

// Bold is one fact kept in two properties.
bool isBoldProperty(const QString& upper)
{
    return upper == QLatin1String("FONTBOLD") || upper == QLatin1String("FONTWEIGHT");
}

bool isGeometry(const QString& upper)
{
    return upper == QLatin1String("LEFT") || upper == QLatin1String("TOP") || upper == QLatin1String("WIDTH") ||
           upper == QLatin1String("HEIGHT");
}

QString text(const engine::ReportControl& control, const char* name)
{
    return vb::CStr(control.GetProperty(QString::fromLatin1(name)));
}

// A read of one name as the door shows it, worked out once for all the
// controls it reads: the table record the value is held under, and
// whether the shown value may differ from the held one.
class ShownRead {
public:
    ShownRead(const QString& name, const engine::Report* report)
        : m_name(name), m_def(engine::ReportControl::tableRecord(name))
    {
        if (name.compare(QLatin1String("FontWeight"), Qt::CaseInsensitive) == 0) {
            m_shown = Shown::Weight;
        } else if (name.compare(QLatin1String("FontName"), Qt::CaseInsensitive) == 0 && report) {
            // The engine prints a control without a font name of its own
            // in the report's font; its size is its own.
            m_shown = Shown::ReportFont;
            m_reportFont = report->GetProperty(QStringLiteral("FontName"));
        }
    }

    // The control's value, held where it is when shown as held, else made
    // in made.
    const QVariant& of(const engine::ReportControl& control, QVariant& made) const
    {
        const QVariant* value = m_def ? &control.tableValue(*m_def) : &(made = control.GetProperty(m_name));
        switch (m_shown) {
        case Shown::Held:
            break;
        case Shown::Weight:
            if (vb::CLng(*value) < engine::BoldWeight && vb::CBool(control.GetProperty(QStringLiteral("FontBold"))))
                return made = QVariant::fromValue<qint16>(700);
            break;
        case Shown::ReportFont:
            if (vb::CStr(*value).isEmpty())
                return made = m_reportFont;
            break;
        }
        return *value;
    }

private:
    enum class Shown { Held, Weight, ReportFont };
    const QString& m_name;
    const engine::PropertyDef* m_def;
    Shown m_shown = Shown::Held;
    QVariant m_reportFont;
};

} // namespace

QVariant ReportDocument::ShownControlValue(const engine::ReportControl& control, const QString& name) const
{
    QVariant made;
    return ShownRead(name, m_report).of(control, made);
}

QVariant ReportDocument::ControlProps(const QString& sPropName, const QString& sControlName) const
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.ControlProps"));
    QVariant result;
    if (!m_report)
        return result;
    goOn([&] {
        if (const engine::ReportControl* control = m_report->Controls()->Item(sControlName))
            result = ShownControlValue(*control, sPropName);
    });
    return result;
}

QVariant ReportDocument::ControlProps(const QString& sPropName, const std::vector<const engine::ReportControl*>& controls) const
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.ControlProps"));
    QVariant result;
    std::optional<ShownRead> read;
    goOn([&] { read.emplace(sPropName, m_report); });
    if (!read)
        return result;
    QVariant made;
    for (const engine::ReportControl* control : controls) {
        if (!control)
            continue;
        goOn([&] {
            const QVariant& value = read->of(*control, made);
            if (vb::isEmpty(result))
                result = value;
            else if (valuesDiffer(result, value))
                result = QString();
        });
    }
    return result;
}

QVariant ReportDocument::ControlProps(const QString& sPropName, bool bOnlyFirstControl, const QString& sControlName) const
{
    if (!m_report)
        return {};
    if (!sControlName.isEmpty())
        return ControlProps(sPropName, sControlName);
    if (bOnlyFirstControl) {
        const engine::ReportControl* first = FirstSelectedControl();
        return first ? ControlProps(sPropName, std::vector<const engine::ReportControl*>{first}) : QVariant();
    }
    const std::vector<engine::ReportControl*> selected = SelectedControls();
    return ControlProps(sPropName, std::vector<const engine::ReportControl*>(selected.begin(), selected.end()));
}

ReportDocument::ControlWrites ReportDocument::SetControlProps(const QString& sPropName, bool bOnlyFirstControl,
                                                             const QString& sControlName, const QVariant& vNewValue)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.SetControlProps"));
    ControlWrites writes;
    const QScopedValueRollback once(m_pictureRefusalOnce, true);
    m_pictureRefusalTold = false;
    const auto write = [&](engine::ReportControl* control) {
        ControlWrite done = ControlWrite::Refused;
        goOn([&] { done = SetControlProperty(control, sPropName, vNewValue); });
        ++(done == ControlWrite::Written ? writes.written : done == ControlWrite::Unchanged ? writes.unchanged : writes.refused);
    };
    if (m_report && !sControlName.isEmpty()) {
        write(m_report->Controls()->Item(sControlName));
    } else if (m_report && bOnlyFirstControl) {
        if (engine::ReportControl* first = FirstSelectedControl())
            write(first);
    } else if (m_report) {
        for (engine::ReportControl* control : SelectedControls())
            write(control);
    }
    // What the preview shows is repainted after any write through this door.
    Q_EMIT PreviewOutdated(false);
    return writes;
}

bool ReportDocument::refusesPictureFile(const QString& path)
{
    QByteArray bytes;
    engine::LoadFailure failure;
    if (path.isEmpty() || !engine::readNamedFile(path, engine::MaxReportFileBytes, bytes, failure))
        return false;
    const engine::PictureDecoder::Refused refused = engine::PictureDecoder::refusalOfDecoded(bytes);
    if (refused.why == engine::PictureDecoder::Refusal::None)
        return false;
    if (!(m_pictureRefusalOnce && m_pictureRefusalTold))
        Q_EMIT PictureFileRefused(path, refused);
    m_pictureRefusalTold = true;
    return true;
}

bool ReportDocument::prepareControlWrite(engine::ReportControl& control, const QString& upper, const QVariant& oldValue,
                                         const QVariant& newValue, ControlWriteKind& kind, const vb::ResumeNext& goOn)
{
    if (upper == QLatin1String("NAME")) {
        bool ok = false;
        goOn([&] { m_report->RenameControl(vb::CStr(oldValue), vb::CStr(newValue), ok); });
        if (!ok) {
            Q_EMIT ControlNameNotUnique();
            return false;
        }
        m_selection.ControlRenamed(vb::CStr(oldValue), control.name());
        Q_EMIT ControlRenamed(vb::CStr(oldValue), control.name());
        kind.rebuild = true;
    } else if (upper == QLatin1String("CONTROLTYPE")) {
        goOn([&] { convertControlType(control, vb::CLng(newValue), kind.pendingSourceDocument); });
    } else if (const auto row = controlRows().constFind(upper); row != controlRows().constEnd()) {
        Q_EMIT ControlPropertyChanging(control.name(), upper, newValue);
        kind.rebuild = *row;
        if (upper == QLatin1String("BORDERCOLOR")) {
            // A border colour shows only with a border.
            goOn([&] {
                if (vb::CLng(control.GetProperty(QStringLiteral("BorderStyle"))) == 0)
                    SetControlProperty(&control, QStringLiteral("BorderStyle"), QVariant::fromValue<qint32>(1));
            });
        } else if (upper == QLatin1String("VALUESOURCE")) {
            goOn([&] { m_report->SetProperty(QStringLiteral("NeedRefresh"), true); });
        } else if (upper == QLatin1String("SOURCEDOCUMENT")) {
            kind.forced = true;
        }
    } else {
        kind.rebuild = printsOnly(upper);
    }
    return true;
}

// The document's picture is what the frame shows and what the engine keeps
// with it.
void ReportDocument::readSourceDocument(engine::ReportControl& control, const QVariant& newValue)
{
    const QString path = m_report->ResolvePath(vb::CStr(newValue));
    if (path.isEmpty())
        return;
    // Read as every file a report names is: a regular file only, within the
    // bound. The file's bytes are kept as they are; the image is decoded by
    // the report's decoder, within its budget, no larger than the frame
    // shows it.
    QByteArray bytes;
    engine::LoadFailure failure;
    if (!engine::readNamedFile(path, engine::MaxReportFileBytes, bytes, failure))
        return;
    engine::ReportPicture picture;
    if (m_report->pictureDecoder().decode(bytes, picture, control.pictureFit()) != engine::PictureDecoder::Result::Decoded
        && !picture.isPlaceholder())
        return;
    control.setPicture(picture);
    Q_EMIT ControlPictureChanged(control.name(), control.Image());
    if (picture.isPlaceholder())
        m_report->tellPicturesNotShown(1);
}

void ReportDocument::followControlWrite(engine::ReportControl& control, const QString& upper, const QVariant& newValue,
                                        const ControlWriteKind& kind, const vb::ResumeNext& goOn)
{
    // A new place is all a view has to show again; an undo of a move puts
    // back thousands of them.
    if (upper == QLatin1String("LEFT") || upper == QLatin1String("TOP"))
        goOn([&] { tellPlaced(control.name()); });
    else
        Q_EMIT ControlPropertyChanged(control.name());

    if (isGeometry(upper)) {
        goOn([&] { FitSectionToControls(control.sectionType(), false); });
    } else if (upper == QLatin1String("CONTROLTYPE")) {
        if (kind.pendingSourceDocument) {
            SetControlProperty(&control, QStringLiteral("OLEType"), QVariant::fromValue<qint32>(0));
            SetControlProperty(&control, QStringLiteral("SourceDocument"), *kind.pendingSourceDocument);
        }
        Q_EMIT ControlTypeChanged(control.name());
    } else if (upper == QLatin1String("SOURCEDOCUMENT") && !m_undo.Suspended()) {
        goOn([&] { readSourceDocument(control, newValue); });
    }
}

ReportDocument::ControlWrite ReportDocument::SetControlProperty(engine::ReportControl* control, const QString& PropertyName,
                                                               QVariant NewValue)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.SetControlProperty"));
    if (!m_report || !control)
        return ControlWrite::Refused;
    const QString upper = upperPropertyName(PropertyName);
    const QVariant oldValue = control->GetProperty(PropertyName);
    const bool oldAbsent = heldAbsent(control->properties(), engine::ObjectKind::Control, PropertyName);
    NewValue = document::inKindOf(NewValue, oldValue);
    // A chosen file is kept as the report keeps the files it links to; a
    // replay puts back what was recorded.
    if (!m_undo.Suspended() && NewValue.typeId() == QMetaType::QString && namesLinkedFile(*control, upper))
        NewValue = m_report->StoredPath(NewValue.toString());

    // A picture that would only show the placeholder is refused before
    // anything is written or recorded; a replay puts back what was taken.
    if (!m_undo.Suspended()
        && refusesPictureFile(shownPictureFile(*m_report, upper, NewValue)))
        return ControlWrite::Refused;
    ControlWriteKind kind;
    if (!prepareControlWrite(*control, upper, oldValue, NewValue, kind, goOn))
        return ControlWrite::Refused;

    if (!kind.forced && !valuesDiffer(NewValue, oldValue)) {
        // Writing what bold already holds still makes the other agree: a
        // control bold by its weight alone is made not bold by "no".
        if (isBoldProperty(upper) && !m_undo.Suspended())
            goOn([&] { followBold(*control, upper); });
        return ControlWrite::Unchanged;
    }
    // A chosen picture file or object document takes the place of the
    // picture the control holds. The history keeps the bytes before and
    // after: a replay puts back exactly those, whatever the named files hold
    // by then, and leaves the picture to them.
    const bool embedsFile = upper == QLatin1String("PICTURE") || upper == QLatin1String("SOURCEDOCUMENT");
    const engine::ReportPicture heldPicture = embedsFile ? control->picture() : engine::ReportPicture();
    // A value the control does not take is neither recorded nor told: the
    // history would undo and redo a change that never was.
    bool taken = false;
    goOn([&] { taken = control->SetProperty(PropertyName, NewValue); });
    if (!taken)
        return ControlWrite::Refused;
    if (embedsFile && m_undo.Suspended() && control->picture().bytes() != heldPicture.bytes())
        goOn([&] { control->setPicture(heldPicture); });
    followControlWrite(*control, upper, NewValue, kind, goOn);

    // The same document read again into a frame that held no picture
    // replaces nothing.
    if (embedsFile && control->picture().bytes() != heldPicture.bytes()
        && (!heldPicture.isNull() || valuesDiffer(NewValue, oldValue)))
        AddUndoCommand(UndoPropertyChange, control->name(), control->sectionType(), EmbeddedPictureRecord,
                       heldPicture.bytes(), control->picture().bytes());
    AddUndoCommand(UndoPropertyChange, control->name(), control->sectionType(), PropertyName, oldValue, NewValue, oldAbsent);
    // Bold is one fact kept in two properties (the page prints a control
    // bold when either says so): the other follows, in the same undo step
    // and recorded, so that an undo gives back both exactly. A replay puts
    // back each as recorded.
    if (isBoldProperty(upper) && !m_undo.Suspended())
        goOn([&] { followBold(*control, upper); });
    noteUpperControl(control->name(), upper);
    if (kind.rebuild)
        previewRebuildNeeded();
    return ControlWrite::Written;
}

void ReportDocument::followBold(engine::ReportControl& control, const QString& written)
{
    const qint32 weight = vb::CLng(control.GetProperty(QStringLiteral("FontWeight")));
    if (written == QLatin1String("FONTWEIGHT")) {
        SetControlProperty(&control, QStringLiteral("FontBold"), weight >= engine::BoldWeight);
        return;
    }
    const bool bold = vb::CBool(control.GetProperty(QStringLiteral("FontBold")));
    if (bold != (weight >= engine::BoldWeight))
        SetControlProperty(&control, QStringLiteral("FontWeight"), QVariant::fromValue<qint16>(bold ? 700 : 400));
}

namespace {

// Whether no control is found twice among the controls found.
bool eachControlOnce(const std::vector<engine::ReportControl*>& found)
{
    std::vector<const engine::ReportControl*> distinct(found.begin(), found.end());
    std::erase(distinct, nullptr);
    std::sort(distinct.begin(), distinct.end());
    return std::adjacent_find(distinct.begin(), distinct.end()) == distinct.end();
}

} // namespace

bool ReportDocument::SetControlsGeometry(const std::vector<ControlGeometry>& changes)
{
    if (!m_report)
        return false;
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.SetControlsGeometry"));
    const Operation operation(*this);
    // Each side's name, its upper case and its table entry found once for
    // all the controls: a drag writes a thousand of them.
    const auto& sides = document::geometrySides();
    // Each control is looked up by its name once, for the count and the
    // writes.
    std::vector<engine::ReportControl*> found;
    found.reserve(changes.size());
    // The values that differ are counted before any is written: so many
    // that the history cannot keep them are asked about first.
    qsizetype differing = 0;
    // The sides of each change that differ (bit i for side i): a side that
    // holds its value already is not read again for the writes.
    std::vector<unsigned char> differs(changes.size(), 0);
    for (size_t k = 0; k < changes.size(); ++k) {
        const ControlGeometry& change = changes[k];
        engine::ReportControl* control = m_report->Controls()->Item(change.name);
        found.push_back(control);
        if (!control)
            continue;
        const std::optional<double> values[] = {change.left, change.top, change.width, change.height};
        for (int i = 0; i < 4; ++i)
            if (values[i])
                goOn([&] {
                    if (vb::CDbl(control->tableValue(sides[size_t(i)].attribute)) != *values[i]) {
                        ++differing;
                        differs[k] |= 1u << i;
                    }
                });
    }
    QStringList placed;
    placed.reserve(qsizetype(changes.size()));
    // A question asked on the way lets events run: the controls are found
    // again after it.
    const bool mayAsk = differing + m_undo.ActionRecords() > m_undo.HistoryLimit();
    if (!RoomForUndo(differing)) {
        // Given up: the views show the places the report keeps.
        for (const engine::ReportControl* control : found)
            if (control)
                placed << control->name();
        if (!placed.isEmpty())
            Q_EMIT ControlsGeometryChanged(placed);
        return false;
    }
    if (mayAsk)
        for (size_t k = 0; k < changes.size(); ++k)
            found[k] = m_report ? m_report->Controls()->Item(changes[k].name) : nullptr;
    // A control named twice would have its second change merge with its
    // first in the history: only then are the records merged one by one.
    const bool unique = eachControlOnce(found);
    // The sides found equal still hold their values unless events ran in
    // between or an earlier change of the same control wrote one.
    const bool differsKnown = unique && !mayAsk;
    std::vector<UndoRecord> records;
    records.reserve(changes.size() * 2);
    QStringList written;
    bool sideWritten[4] = {};
    for (size_t k = 0; k < changes.size(); ++k) {
        const ControlGeometry& change = changes[k];
        engine::ReportControl* control = found[k];
        if (!control)
            continue;
        placed << control->name();
        const std::optional<double> values[] = {change.left, change.top, change.width, change.height};
        bool wrote = false;
        for (int i = 0; i < 4; ++i) {
            if (!values[i] || (differsKnown && !(differs[k] & (1u << i))))
                continue;
            const document::GeometrySide& side = sides[size_t(i)];
            goOn([&] {
                const QVariant old = control->tableValue(side.attribute);
                if (vb::CDbl(old) == *values[i])
                    return;
                if (!control->SetProperty(*side.def, float(*values[i])))
                    throw vb::Error(vb::errInvalidCall,
                                    QStringLiteral("The report control refused the value of \"%1\".").arg(side.name));
                // The history takes them all at once, after the writes.
                records.push_back(UndoRecord{UndoPropertyChange, control->name(), control->sectionType(), side.name,
                                             old, control->tableValue(side.attribute)});
                wrote = true;
                sideWritten[i] = true;
            });
        }
        if (wrote)
            written << control->name();
    }
    // Any value written tells the undo state, as a write one by one does.
    const bool recorded = !records.empty();
    if (recorded)
        m_undo.AddPropertyChanges(std::move(records), unique);
    if (!written.isEmpty()) {
        QSet<QString> writtenSides;
        for (int i = 0; i < 4; ++i)
            if (sideWritten[i])
                writtenSides.insert(sides[size_t(i)].upper);
        noteUpperControls(written, writtenSides, unique);
    }
    if (recorded)
        Q_EMIT UndoStateChanged();
    // The views take the places in one go: one layout and one paint for a
    // drag of a thousand controls. Unchanged places are told too: a view
    // that shows another (a frame resized and snapped back to where it
    // was) takes the one the report holds.
    if (!placed.isEmpty())
        Q_EMIT ControlsGeometryChanged(placed);
    return true;
}

// The content moves to where the new type keeps it, by nested writes (each
// with its own undo record, before the record of the type).
void ReportDocument::convertControlType(engine::ReportControl& control, qint32 newType,
                                        std::optional<QString>& pendingSourceDocument)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.ConvertControlType"));
    const qint32 oldType = control.controlType();
    const auto write = [&](const char* name, const QVariant& value) {
        SetControlProperty(&control, QString::fromLatin1(name), value);
    };
    if (newType == ControlTypeLabel && oldType == ControlTypeTextBox) {
        const QString source = text(control, "ValueSource");
        write("Caption", document::TextOfLiteral(source).value_or(source));
        write("ValueSource", QString());
    } else if (newType == ControlTypeLabel && oldType == ControlTypeRichText) {
        write("Caption", takeOverRichTextFormat(control));
    } else if (newType == ControlTypeTextBox && oldType == ControlTypeLabel) {
        write("ValueSource", document::TextLiteral(text(control, "Caption")));
        write("Caption", QString());
    } else if (newType == ControlTypeTextBox && oldType == ControlTypeRichText) {
        write("ValueSource", document::TextLiteral(takeOverRichTextFormat(control)));
    } else if (newType == ControlTypeRichText && (oldType == ControlTypeTextBox || oldType == ControlTypeLabel)) {
        QString source;
        if (oldType == ControlTypeLabel) {
            source = text(control, "Caption");
        } else {
            const QString valueSource = text(control, "ValueSource");
            const std::optional<QString> literal = document::TextOfLiteral(valueSource);
            source = literal ? *literal : (valueSource.startsWith(QLatin1Char('=')) ? valueSource.mid(1) : valueSource);
        }
        bool bold = false, italic = false, underline = false;
        qint32 color = 0;
        goOn([&] { bold = vb::CBool(control.GetProperty(QStringLiteral("FontBold"))); });
        goOn([&] { italic = vb::CBool(control.GetProperty(QStringLiteral("FontItalic"))); });
        goOn([&] { underline = vb::CBool(control.GetProperty(QStringLiteral("FontUnderline"))); });
        goOn([&] { color = vb::CLng(control.GetProperty(QStringLiteral("ForeColor"))); });
        write("ValueSource", richtext::RichTextOf(source, text(control, "FontName"),
                                                  control.GetProperty(QStringLiteral("FontSize")), bold, italic, underline,
                                                  color));
    } else if (newType == ControlTypeObjectFrame && oldType == ControlTypeImage) {
        pendingSourceDocument = text(control, "Picture");
    }
}

QString ReportDocument::takeOverRichTextFormat(engine::ReportControl& control)
{
    const vb::ResumeNext goOn(QStringLiteral("ReportEditor.TakeOverRichTextFormat"));
    const document::RichTextFormat format = richtext::RichTextFormatAtStart(text(control, "ValueSource"));
    const std::pair<const char*, QVariant> writes[] = {
        {"FontName", format.FontName},       {"FontSize", format.FontSize},           {"FontBold", format.FontBold},
        {"FontItalic", format.FontItalic}, {"FontUnderline", format.FontUnderline}, {"ForeColor", format.ForeColor},
    };
    for (const auto& write : writes)
        goOn([&] { SetControlProperty(&control, QString::fromLatin1(write.first), write.second); });
    return format.Text;
}
