#include "common/engine/ReportControl.h"

#include "common/engine/Barcode.h"
#include "common/engine/EngineTypes.h"
#include "common/engine/LowerName.h"
#include "common/engine/Report.h"
#include "common/engine/ReportFile.h"
#include "common/engine/ReportXml.h"
#include "common/engine/RichTextPicture.h"
#include "common/vb/Colors.h"
#include "common/xml/Xml.h"

#include <QMetaObject>

#include <cstring>

namespace engine {

// Held by its report's list of controls, not as a child of the report: a
// child leaves its parent's children by a search from the front, and
// thousands taken out at once would cost the square of the report's size.
ReportControl::ReportControl(Report* report, const QString& name, int type, int section)
    : QObject(nullptr)
    , m_report(report)
    , m_name(name)
    , m_type(type)
    , m_section(section)
{
}

std::unique_ptr<ReportControl> ReportControl::detached(int type, int section)
{
    return std::unique_ptr<ReportControl>(new ReportControl(nullptr, QString(), type, section));
}

void ReportControl::markChanged()
{
    if (m_report)
        m_report->markChanged();
}

qint32 ReportControl::intProperty(std::string_view attribute, qint32 fallback) const
{
    return PropertyBag::intOf(m_props.find(attribute), fallback);
}

qint32 ReportControl::bottomTwips() const
{
    if (m_bottomRevision != m_props.revision()) {
        m_bottom = intProperty("top") + intProperty("height");
        m_bottomRevision = m_props.revision();
    }
    return m_bottom;
}

QVariant ReportControl::tableProperty(std::string_view attribute) const
{
    return tableValue(attribute);
}

const QVariant& ReportControl::tableValue(std::string_view attribute) const
{
    if (const QVariant* stored = m_props.find(attribute))
        return *stored;
    static const QVariant none;
    const PropertyDef* def = findAttribute(ObjectKind::Control, attribute);
    return def ? def->defaultValue : none;
}

namespace {

// Whether a name can lower to one of the keys a control answers itself
// ("Name", "ControlType", "SectionType", "XmlStream", "XmlImage"): only an
// ASCII first letter n, c, s or x (or a letter beyond ASCII) can.
bool mayNameOwnKey(const QString& name)
{
    if (name.isEmpty())
        return false;
    const char16_t first = name.front().unicode();
    if (first >= 0x80)
        return true;
    const char16_t lower = first | 0x20;
    return lower == u'n' || lower == u'c' || lower == u's' || lower == u'x';
}

// Whether a lower-case name is a key the control answers itself.
bool isOwnKey(const QString& key)
{
    return key == QLatin1String("name") || key == QLatin1String("controltype") || key == QLatin1String("sectiontype")
           || key == QLatin1String("xmlstream") || key == QLatin1String("xmlimage");
}

} // namespace

const PropertyDef* ReportControl::tableRecord(const QString& name)
{
    if (mayNameOwnKey(name) && isOwnKey(LowerName(name).text()))
        return nullptr;
    if (name.startsWith(QLatin1Char('!')))
        return nullptr;
    return findProperty(ObjectKind::Control, name);
}

const QVariant& ReportControl::tableValue(const PropertyDef& def) const
{
    const QVariant* stored = m_props.find(def.attribute);
    return stored ? *stored : def.defaultValue;
}

QVariant ReportControl::GetProperty(const QString& name) const
{
    // Reads are many while rendering: most names skip the test for own keys.
    if (mayNameOwnKey(name)) {
        const LowerName lower(name);
        const QString& key = lower.text();
        if (key == QLatin1String("name"))
            return m_name;
        if (key == QLatin1String("controltype"))
            return QVariant::fromValue<qint32>(m_type);
        if (key == QLatin1String("sectiontype"))
            return QVariant::fromValue<qint32>(m_section);
        if (key == QLatin1String("xmlstream"))
            return xmlStream();
        if (key == QLatin1String("xmlimage"))
            return pictureToText(m_picture);
    }
    return m_props.read(ObjectKind::Control, name);
}

bool ReportControl::SetProperty(const QString& name, const QVariant& value)
{
    const LowerName lower(name);
    const QString& key = lower.text();
    if (key == QLatin1String("name"))
        return m_report && m_report->renameInIndex(this, value.toString());
    if (key == QLatin1String("controltype") || key == QLatin1String("sectiontype")) {
        bool ok = false;
        const int number = coerceValue(ValueKind::Long, value, &ok).toInt();
        if (!ok)
            return false;
        if (key == QLatin1String("sectiontype")) {
            // A control of no report changes band alone.
            if (!m_report) {
                m_section = number;
                return true;
            }
            return m_report->moveControlToSection(this, number);
        }
        if (!isKnownControlType(number))
            return false;
        if (number != m_type) {
            m_type = number;
            markChanged();
        }
        return true;
    }
    if (key == QLatin1String("xmlstream")) {
        QString error;
        if (setXmlStream(value.toString(), &error))
            return true;
        if (m_report)
            m_report->raiseError(errBadControlStream, error);
        return false;
    }
    if (key == QLatin1String("xmlimage")) {
        ReportPicture picture;
        PictureDecoder spare;
        if (!pictureFromText(value.toString(), m_report ? m_report->pictureDecoder() : spare, picture, pictureFit()))
            return false;
        setPicture(picture);
        if (picture.isPlaceholder() && m_report)
            m_report->tellPicturesNotShown(1);
        return true;
    }
    const PropertyBag::WriteResult result = m_props.write(ObjectKind::Control, name, value);
    if (result == PropertyBag::WriteResult::Changed) {
        markChanged();
        if (key == QLatin1String("picture"))
            embedChosenPicture();
    }
    return result != PropertyBag::WriteResult::Refused;
}

namespace {

bool isAttribute(const char* attribute, const char* other)
{
    return std::strcmp(attribute, other) == 0;
}

// Whether a table attribute is one the control answers itself, or its
// picture file. Told by the first letter first: the places and sizes a
// gesture writes for a thousand controls start with none of these letters.
bool takesNamedWay(const char* attribute)
{
    switch (attribute[0]) {
    case 'n':
        return isAttribute(attribute, "name");
    case 'c':
        return isAttribute(attribute, "controltype");
    case 's':
        return isAttribute(attribute, "sectiontype");
    case 'x':
        return isAttribute(attribute, "xmlstream") || isAttribute(attribute, "xmlimage");
    case 'p':
        return isAttribute(attribute, "picture");
    default:
        return false;
    }
}

// Whether a table attribute is one of the two the lower edge is made of.
bool makesLowerEdge(const char* attribute)
{
    return (attribute[0] == 't' && isAttribute(attribute, "top")) || (attribute[0] == 'h' && isAttribute(attribute, "height"));
}

} // namespace

bool ReportControl::SetProperty(const PropertyDef& def, const QVariant& value)
{
    // The properties the control answers itself go the named way.
    if (takesNamedWay(def.attribute))
        return SetProperty(QString::fromLatin1(def.name), value);
    // Any other value leaves the lower edge where it was: a band fitted to
    // its controls after a thousand of them moved sideways reads none again.
    const bool edgeKept = m_bottomRevision == m_props.revision() && !makesLowerEdge(def.attribute);
    const PropertyBag::WriteResult result = m_props.write(def, value);
    if (edgeKept)
        m_bottomRevision = m_props.revision();
    if (result == PropertyBag::WriteResult::Changed)
        markChanged();
    return result != PropertyBag::WriteResult::Refused;
}

void ReportControl::embedChosenPicture()
{
    // The embedded picture is that of the file chosen before: an embedded
    // control ("PictureType" 0) takes the new file's picture in its place,
    // any other control, or a file that is no picture, shows the file itself.
    m_picture = ReportPicture();
    const QString chosen = linkedPictureFile(m_props.read(ObjectKind::Control, QStringLiteral("Picture")).toString());
    if (chosen.isEmpty() || !m_report || m_props.read(ObjectKind::Control, QStringLiteral("PictureType")).toInt() != 0)
        return;
    QByteArray bytes;
    LoadFailure failure;
    if (!readNamedFile(m_report->ResolvePath(chosen), MaxReportFileBytes, bytes, failure))
        return;
    ReportPicture picture;
    if (m_report->pictureDecoder().decode(bytes, picture, pictureFit()) == PictureDecoder::Result::Unreadable)
        return;
    m_picture = picture;
    if (m_picture.isPlaceholder())
        m_report->tellPicturesNotShown(1);
}

std::optional<PictureFit> ReportControl::pictureFit() const
{
    if (m_type != ControlTypeImage && m_type != ControlTypeObjectFrame)
        return std::nullopt;
    return PictureFit{QSize(tableProperty("width").toInt(), tableProperty("height").toInt()), tableProperty("sizemode").toInt(),
                      tableProperty("picturealignment").toInt()};
}

const ReportPicture& ReportControl::fittedPicture() const
{
    if (const std::optional<PictureFit> fit = pictureFit(); fit && m_report && m_picture.fit() != fit)
        m_report->pictureDecoder().refit(m_picture, *fit);
    return m_picture;
}

QImage ReportControl::Image() const
{
    if (m_type == ControlTypeRichText) {
        // The text as it prints, laid out for the field's size: a rich text
        // itself, else what the field holds (its expression or, without
        // one, its caption) as plain text. A field without text shows what
        // picture it carries.
        QString text = m_props.read(ObjectKind::Control, QStringLiteral("ValueSource")).toString();
        if (text.trimmed().isEmpty())
            text = m_props.read(ObjectKind::Control, QStringLiteral("Caption")).toString();
        if (!text.trimmed().isEmpty())
            return richTextPicture(text, QSize(intProperty("width"), intProperty("height")));
    }
    if (!m_picture.isNull())
        return fittedPicture().image();
    if (m_type == ControlTypeBarcode && m_report) {
        // The bars of the value for the first record (or of the text itself).
        const QString source = m_props.read(ObjectKind::Control, QStringLiteral("ValueSource")).toString().trimmed();
        QString error;
        const QVariant value = source.startsWith(QLatin1Char('=')) ? m_report->Evaluate(source, error) : QVariant(source);
        const QColor color = vb::oleToColor(GetProperty(QStringLiteral("ForeColor")).toLongLong());
        return error.isEmpty() ? renderBarcode(GetProperty(QStringLiteral("BarcodeType")).toInt(), value.toString(), color, error) : QImage();
    }
    const QString path = linkedPicturePath();
    return path.isEmpty() ? QImage() : m_report->linkedPicture(path, pictureFit());
}

QString ReportControl::linkedPicturePath() const
{
    QString picture = linkedPictureFile(m_props.read(ObjectKind::Control, QStringLiteral("Picture")).toString());
    if (picture.isEmpty() && m_type == ControlTypeObjectFrame)
        // An object frame shows its document when that is a picture.
        picture = linkedPictureFile(m_props.read(ObjectKind::Control, QStringLiteral("SourceDocument")).toString());
    if (picture.isEmpty() || !m_report)
        return QString();
    return m_report->ResolvePath(picture);
}

void ReportControl::SetImage(const QImage& image)
{
    setPicture(ReportPicture::fromImage(image));
}

void ReportControl::setPicture(const ReportPicture& picture)
{
    m_picture = picture;
    markChanged();
}

void ReportControl::ZOrder(int position)
{
    if (m_report)
        m_report->bringToFront(this, position == 0);
}

bool ReportControl::DrawBarcode(QObject* pictureBox, const QString& sample, QImage& picture) const
{
    QString error;
    const QColor color = vb::oleToColor(GetProperty(QStringLiteral("ForeColor")).toLongLong());
    picture = renderBarcode(GetProperty(QStringLiteral("BarcodeType")).toInt(), sample, color, error);
    if (picture.isNull()) {
        if (m_report)
            m_report->raiseError(errStatus, tr("The barcode of \"%1\" cannot be drawn: %2").arg(m_name, error));
        return false;
    }
    if (pictureBox && pictureBox->metaObject()->indexOfMethod("update()") >= 0)
        QMetaObject::invokeMethod(pictureBox, "update");
    return true;
}

QString ReportControl::xmlStream() const
{
    pugi::xml_document doc;
    writeControlElement(*this, doc.append_child("control"), nullptr);
    return xml::toText(doc.document_element(), false);
}

bool ReportControl::setXmlStream(const QString& text, QString* error)
{
    pugi::xml_document doc;
    const xml::LoadResult loaded = xml::loadText(doc, text);
    const pugi::xml_node element = doc.document_element();
    if (!loaded.ok || !element || std::string_view(element.name()) != "control") {
        if (error)
            *error = loaded.ok ? tr("The control description is not a \"control\" element.")
                               : tr("The control description is not well-formed XML (%1).").arg(loaded.error);
        return false;
    }
    ReportXmlReader::ControlBody body;
    LoadFailure failure;
    if (!ReportXmlReader::readControlBody(element, nullptr, body, failure)) {
        if (error)
            *error = failure.message;
        return false;
    }
    // Everything but the identity the control was created with, and the
    // editor's session links, comes from the element.
    PropertyBag rebuilt;
    for (const PropertyBag::Entry& e : m_props.entries()) {
        const PropertyDef* def = findAttribute(ObjectKind::Control, e.attribute);
        if (def && (def->flags & PropTransient) && !e.keptText)
            rebuilt.set(e.attribute, e.value);
    }
    for (const auto& [attr, value] : body.attributes) {
        const PropertyDef* def = findAttribute(ObjectKind::Control, attr);
        if (!(def && (def->flags & PropTransient)))
            rebuilt.setFromFileUtf8(ObjectKind::Control, attr, value);
    }
    // The picture is decoded for the control the element describes; a
    // picture that cannot be read changes nothing.
    const int oldType = m_type;
    if (body.hasType)
        m_type = body.type;
    std::swap(m_props, rebuilt);
    PictureDecoder spare;
    ReportPicture picture;
    if (!ReportXmlReader::decodeControlPicture(body, QString::fromUtf8(element.attribute("name").value()), m_report ? m_report->pictureDecoder() : spare, pictureFit(), picture,
                                               failure)) {
        m_type = oldType;
        std::swap(m_props, rebuilt);
        if (error)
            *error = failure.message;
        return false;
    }
    m_picture = picture;
    m_foreign = body.foreign;
    markChanged();
    if (m_picture.isPlaceholder() && m_report)
        m_report->tellPicturesNotShown(1);
    return true;
}

} // namespace engine
