/*
 * Turns a parsed report document into a Report, and a Report back into a document. load checks the
 * root, reads the report's attributes and picture, then reads each section and control element in
 * file order and keeps other elements as text; at the end it completes the bands and checks each
 * control's band. Attribute values are bounded in size before use. Values that fit no property are
 * collected as bad values and do not fail the load. An OpenProgress object, alive for one load,
 * lets the progress handler cancel between picture decodes and during them.
 */
#include "common/engine/ReportXml.h"
#include "common/vb/GermanTexts.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/PropertyBag.h"
#include "common/engine/PropertyTable.h"
#include "common/engine/Report.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportSection.h"

#include <QBuffer>
#include <QSet>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

namespace engine {

namespace {

QString qs(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// A whole number attribute ("12", also "12.0"), or nullopt when it is none.
std::optional<int> wholeAttribute(const pugi::xml_attribute& a, int min, int max)
{
    // Plain digits, as files write them, are read from the bytes.
    int plain = 0;
    const char* text = a.value();
    const char* end = text + std::strlen(text);
    // Example: "12" is read here directly. "12.0" stops at the dot, so stop != end and the general
    // reader below takes it and gives 12; "12.5" gives nullopt.
    if (const auto [stop, error] = std::from_chars(text, end, plain); error == std::errc() && stop == end)
        return plain >= min && plain <= max ? std::optional<int>(plain) : std::nullopt;
    bool ok = false;
    const double d = numberFromText(qs(a.value()), &ok);
    // The range is checked before int(d), so a value outside int, such as 1e30, never reaches the
    // conversion.
    if (!ok || d != std::floor(d) || d < min || d > max)
        return std::nullopt;
    return int(d);
}

// The attribute's value and its length when it is within its bound.
std::optional<std::string_view> boundedValue(const pugi::xml_attribute& a, LoadFailure& failure)
{
    const std::string_view value = a.value();
    // The assertion keeps this fast return below the picture limit too, so any attribute is
    // accepted up to MaxAttributeBytes.
    static_assert(MaxAttributeBytes <= MaxPictureBytes);
    if (value.size() <= size_t(MaxAttributeBytes))
        return value;
    const bool picture = std::strcmp(a.name(), "imagedata") == 0;
    // Example: a 10 MiB imagedata passes against the 64 MiB limit, while a 10 MiB value of any
    // other attribute fails with errValueTooLarge.
    const size_t limit = size_t(picture ? MaxPictureBytes : MaxAttributeBytes);
    if (value.size() <= limit)
        return value;
    failure = {errValueTooLarge, vb::translated("The attribute \"%1\" is larger than the engine accepts (%2 bytes).")
                                     .arg(qs(a.name()))
                                     .arg(limit)};
    return std::nullopt;
}

QString elementText(const pugi::xml_node& node)
{
    std::ostringstream out;
    // The raw format adds no indentation or newlines, so the element is kept as one text and
    // appendForeign can parse it back.
    node.print(out, "", pugi::format_raw);
    return QString::fromStdString(out.str());
}

void appendForeign(pugi::xml_node parent, const QStringList& foreign)
{
    for (const QString& text : foreign) {
        // Each kept text is parsed on its own. A text that fails to parse adds nothing, and a text
        // with several top-level nodes adds all of them.
        pugi::xml_document fragment;
        const QByteArray bytes = text.toUtf8();
        if (fragment.load_buffer(bytes.constData(), size_t(bytes.size())))
            for (pugi::xml_node child : fragment.children())
                parent.append_copy(child);
    }
}

bool isAmong(const std::vector<std::string_view>& attributes, std::string_view attribute)
{
    return std::find(attributes.begin(), attributes.end(), attribute) != attributes.end();
}

// The text as UTF-8 up to its first NUL; a short ASCII text, as most values
// are, goes without a converted copy.
void setText(pugi::xml_attribute a, const QString& text)
{
    char buffer[256];
    const qsizetype size = text.size();
    // Up to 256 characters are tried in place. The loop stops at the first NUL or non-ASCII
    // character, and the buffer is written only when the loop reached the end; the explicit length
    // means no terminator is needed.
    if (size_t(size) <= sizeof buffer) {
        const QChar* in = text.constData();
        qsizetype i = 0;
        for (; i < size && in[i].unicode() != 0 && in[i].unicode() < 0x80; ++i)
            buffer[i] = char(in[i].unicode());
        if (i == size) {
            a.set_value(buffer, size_t(size));
            return;
        }
    }
    // Otherwise the UTF-8 copy is passed as a C string, which is read only up to its first NUL.
    a.set_value(text.toUtf8().constData());
}

// The shortest text that reads back as the same number, as valueToText
// writes it.
template <typename T>
void setNumber(pugi::xml_attribute a, T value)
{
    char buffer[64];
    // std::to_chars without a precision gives the shortest round-trip form, so 0.1 becomes "0.1".
    // 64 bytes hold any float or double in that form.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    a.set_value(buffer, size_t(result.ptr - buffer));
}

void writeBag(pugi::xml_node element, ObjectKind kind, const PropertyBag& bag)
{
    const std::vector<std::string_view>& transient = transientAttributes(kind);
    for (const PropertyBag::Entry& e : bag.entries()) {
        // Invalid values and the kind's transient attributes are left out, so they never reach the
        // file and come back absent on the next load.
        if (!e.value.isValid() || isAmong(transient, e.attribute))
            continue;
        pugi::xml_attribute a = element.append_attribute(e.attribute.c_str());
        // An entry flagged keptText is written as its stored text, whatever the value's type.
        if (e.keptText) {
            setText(a, e.value.toString());
            continue;
        }
        // Numbers, Booleans and texts are written without a detour through
        // another QString.
        switch (e.value.typeId()) {
        case QMetaType::Int: a.set_value(e.value.toInt()); break;
        case QMetaType::Short: a.set_value(int(e.value.value<qint16>())); break;
        case QMetaType::Bool: a.set_value(e.value.toBool() ? "True" : "False"); break;
        case QMetaType::Float: setNumber(a, e.value.toFloat()); break;
        case QMetaType::Double: setNumber(a, e.value.toDouble()); break;
        case QMetaType::QString: setText(a, *static_cast<const QString*>(e.value.constData())); break;
        default: setText(a, valueToText(e.value)); break;
        }
    }
}

// One value of the file that did not fit its property: the element (the
// report, a band or a control by name), the attribute and the text.
QString badValue(const QString& element, const QString& attribute, const QString& text)
{
    // Example: badValue("band 3", "height", "abc") gives: band 3, "height": "abc".
    return QStringLiteral("%1, \"%2\": \"%3\"").arg(element, attribute, text);
}

bool readSection(const pugi::xml_node& element, QSet<int>& seen, LoadFailure& failure,
                 const std::function<ReportSection*(int)>& create, ReportSection*& section, QStringList& badValues)
{
    const pugi::xml_attribute typeAttr = element.attribute("sectiontype");
    // A missing attribute and a number outside 0..SectionCount-1 both end as nullopt. For a
    // missing attribute, the message quotes its empty value.
    const std::optional<int> index = typeAttr ? wholeAttribute(typeAttr, 0, SectionCount - 1) : std::nullopt;
    if (!index) {
        failure = {errBadStructure, vb::translated("A section has no valid \"sectiontype\" (0 to 25): \"%1\".").arg(qs(typeAttr.value()))};
        return false;
    }
    // A second element for the same band fails the whole load; it is not merged into the first.
    if (seen.contains(*index)) {
        failure = {errBadStructure, vb::translated("The report holds section %1 twice.").arg(*index)};
        return false;
    }
    seen.insert(*index);
    // The attributes are read only after the band exists, into its bag. The section pointer is
    // handed back so that load can attach the band's child elements.
    section = create(*index);
    PropertyBag& bag = section->properties();
    const QString name = qs(element.attribute("name").value());
    for (const pugi::xml_attribute& a : element.attributes()) {
        const std::optional<std::string_view> value = boundedValue(a, failure);
        if (!value)
            return false;
        // Every attribute except sectiontype goes into the bag, name included. A value the bag
        // refuses is recorded as a bad value, and reading goes on.
        if (std::strcmp(a.name(), "sectiontype") != 0 && !bag.setFromFileUtf8(ObjectKind::Section, a.name(), *value))
            badValues << badValue(name.isEmpty() ? vb::translated("band %1").arg(*index) : vb::translated("band \"%1\"").arg(name),
                                  qs(a.name()), qs(a.value()));
    }
    return true;
}

bool isPictureAttribute(const char* attr)
{
    return std::strcmp(attr, "imagedata") == 0 || std::strcmp(attr, "imagefile") == 0;
}

// `imagedata` holds the picture file inline, `imagefile` names an archive
// entry. The picture is decoded once its owner's size is known.
bool readPicture(const pugi::xml_attribute& a, const PictureReader* pictures, std::optional<QByteArray>& picture)
{
    if (std::strcmp(a.name(), "imagedata") == 0) {
        // An empty imagedata means no picture. It leaves the optional empty, so nothing is decoded
        // later.
        if (*a.value() == '\0')
            return true; // no picture
        picture = QByteArray::fromBase64(QByteArray(a.value()));
        return true;
    }
    QByteArray bytes;
    if (!pictures || !(*pictures)(qs(a.value()), bytes))
        return false;
    picture = bytes;
    return true;
}

void writePicture(pugi::xml_node element, const ReportPicture& picture, PictureList* pictures)
{
    if (picture.isNull())
        return;
    const QByteArray& bytes = picture.bytes();
    if (pictures) {
        // Pictures are keyed by their bytes. The first new picture becomes "pictures/1.<suffix>"
        // and the next "pictures/2.<suffix>"; a repeated picture reuses its entry and is not added
        // to entries a second time.
        QString& entry = pictures->entryOf[bytes];
        if (entry.isEmpty()) {
            entry = QStringLiteral("pictures/%1.%2").arg(pictures->entries.size() + 1).arg(picture.suffix());
            pictures->entries.emplace_back(entry, bytes);
        }
        element.append_attribute("imagefile").set_value(entry.toUtf8().constData());
    } else {
        element.append_attribute("imagedata").set_value(bytes.toBase64().constData());
    }
}

} // namespace

QByteArray imageToPng(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // QBuffer writes straight into bytes, which is returned once the PNG is saved.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString pictureToText(const ReportPicture& picture)
{
    return picture.isNull() ? QString() : QString::fromLatin1(picture.bytes().toBase64());
}

bool pictureFromText(const QString& text, PictureDecoder& decoder, ReportPicture& picture, const std::optional<PictureFit>& fit)
{
    // The picture is reset first, so an empty or failed text never leaves an earlier picture
    // behind.
    picture = ReportPicture();
    // Only an Unreadable result gives false. An empty text gives true with no picture.
    return text.isEmpty() || decoder.decode(QByteArray::fromBase64(text.toLatin1()), picture, fit) != PictureDecoder::Result::Unreadable;
}

bool ReportXmlReader::decodeControlPicture(const ControlBody& body, const QString& name, PictureDecoder& decoder,
                                           const std::optional<PictureFit>& fit, ReportPicture& picture, LoadFailure& failure)
{
    picture = ReportPicture();
    // A body without a picture counts as decoded and leaves the reset, null picture.
    const PictureDecoder::Result result = body.picture ? decoder.decode(*body.picture, picture, fit) : PictureDecoder::Result::Decoded;
    if (result == PictureDecoder::Result::Cancelled) {
        failure = {errCancelled, vb::translated("The opening of the report was cancelled.")};
        return false;
    }
    // Any result other than Cancelled and Unreadable counts as success.
    if (result != PictureDecoder::Result::Unreadable)
        return true;
    failure = {errBadStructure, vb::translated("The picture of the control \"%1\" cannot be read.").arg(name)};
    return false;
}

bool ReportXmlReader::readControlBody(const pugi::xml_node& element, const PictureReader* pictures, ControlBody& body,
                                      LoadFailure& failure)
{
    // The name only for a message: a file of thousands of controls reads
    // every body, and its load has the name already.
    const auto name = [&element] { return qs(element.attribute("name").value()); };
    // Counting first lets the vector be sized once. The views it will hold point into the
    // document's own strings.
    size_t count = 0;
    for (auto a = element.first_attribute(); a; a = a.next_attribute())
        ++count;
    body.attributes.reserve(count);
    for (const pugi::xml_attribute& a : element.attributes()) {
        const std::optional<std::string_view> value = boundedValue(a, failure);
        if (!value)
            return false;
        const char* attr = a.name();
        // Only these first letters can start the names read here; the
        // other attributes, nearly all of them, go straight to the list.
        if (!std::strchr("cins", attr[0]) || attr[0] == '\0') {
            // strchr also matches the terminator of its set, which is why there is a second test:
            // an empty name lands here too.
            body.attributes.emplace_back(attr, *value);
            continue;
        }
        // The name is skipped because the caller already holds it and keeps it apart from the
        // attribute list.
        if (std::strcmp(attr, "name") == 0)
            continue;
        if (std::strcmp(attr, "controltype") == 0) {
            // The value must be a whole number from -1 to 32767 and also a known control type.
            // Failing either test stops the load with errUnknownControlType.
            const std::optional<int> type = wholeAttribute(a, -1, 32767);
            if (!type || !isKnownControlType(*type)) {
                failure = {errUnknownControlType,
                           vb::translated("The control \"%1\" has the unknown control type \"%2\".").arg(name(), qs(a.value()))};
                return false;
            }
            body.type = *type;
            body.hasType = true;
        } else if (std::strcmp(attr, "sectiontype") == 0) {
            // Example: "3" or "3.0" gives band 3, while "-1" or "x" fails the load.
            const std::optional<int> section = wholeAttribute(a, 0, SectionCount - 1);
            if (!section) {
                failure = {errBadStructure,
                           vb::translated("The control \"%1\" has no valid \"sectiontype\": \"%2\".").arg(name(), qs(a.value()))};
                return false;
            }
            body.section = *section;
            body.hasSection = true;
        } else if (isPictureAttribute(attr)) {
            // The bytes are only gathered here. Decoding waits for decodeControlPicture, once the
            // control's properties give its fit.
            if (!readPicture(a, pictures, body.picture)) {
                failure = {errBadStructure, vb::translated("The picture of the control \"%1\" cannot be read.").arg(name())};
                return false;
            }
        } else {
            body.attributes.emplace_back(attr, *value);
        }
    }
    for (const pugi::xml_node& child : element.children()) {
        // Only element children are kept, each as its raw XML text. Text and comment nodes are
        // dropped.
        if (child.type() == pugi::node_element)
            body.foreign << elementText(child);
    }
    return true;
}

// A large picture takes long to read: before each the handler hears how many
// were read, and may cancel the opening. A long decode asks again between its
// pieces (the bands of a drawing, the reads of a large file), telling the
// pictures read before it.
class ReportXmlReader::OpenProgress {
public:
    explicit OpenProgress(Report& report) : m_report(report)
    {
        // The check is installed for this object's lifetime and cleared in the destructor, because
        // the lambda captures this.
        report.pictureDecoder().setCancelCheck([this] {
            // While m_renderRuns is 0, the check reports nothing and never cancels.
            if (m_report.m_renderRuns == 0)
                return false;
            RenderProgress progress;
            progress.stage = RenderProgress::Stage::Open;
            // cancelled() has already counted the picture being decoded, so minus one gives the
            // pictures finished: during the third picture's decode it reports 2.
            progress.pages = std::max(0, m_picturesRead - 1);
            m_report.reportProgress(progress);
            return progress.cancel;
        });
    }
    ~OpenProgress() { m_report.pictureDecoder().setCancelCheck({}); }
    OpenProgress(const OpenProgress&) = delete;
    OpenProgress& operator=(const OpenProgress&) = delete;

    // Asked before each picture is decoded.
    bool cancelled(LoadFailure& failure)
    {
        if (m_report.m_renderRuns == 0)
            return false;
        RenderProgress progress;
        progress.stage = RenderProgress::Stage::Open;
        // Reports the count before this picture, then counts it: before the first picture pages is
        // 0, and before the third it is 2.
        progress.pages = m_picturesRead++;
        m_report.reportProgress(progress);
        if (progress.cancel)
            failure = {errCancelled, vb::translated("The opening of the report was cancelled.")};
        return progress.cancel;
    }

private:
    Report& m_report;
    int m_picturesRead = 0;
};

bool ReportXmlReader::readReportAttributes(Report& report, const pugi::xml_node& root, const PictureReader* pictures,
                                           OpenProgress& progress, LoadFailure& failure)
{
    PropertyBag& bag = report.properties();
    std::optional<QByteArray> reportPicture;
    for (const pugi::xml_attribute& a : root.attributes()) {
        const std::optional<std::string_view> value = boundedValue(a, failure);
        if (!value)
            return false;
        // Both picture attributes fill one optional, so when a file has both, the later non-empty
        // one is kept.
        if (!isPictureAttribute(a.name())) {
            if (!bag.setFromFileUtf8(ObjectKind::Report, a.name(), *value))
                report.m_badValues << badValue(vb::translated("report"), qs(a.name()), qs(a.value()));
        } else if (!readPicture(a, pictures, reportPicture)) {
            failure = {errBadStructure, vb::translated("The picture of the report cannot be read.")};
            return false;
        }
    }
    if (!reportPicture)
        return true;
    // Decoded for the page its attributes give.
    if (progress.cancelled(failure))
        return false;
    // Only after the loop is every attribute in the bag, so pictureFit() reads the file's full
    // settings. Decoding inside the loop could see them half read.
    const PictureDecoder::Result result = report.pictureDecoder().decode(*reportPicture, report.m_picture, report.pictureFit());
    if (result == PictureDecoder::Result::Cancelled) {
        failure = {errCancelled, vb::translated("The opening of the report was cancelled.")};
        return false;
    }
    if (result == PictureDecoder::Result::Unreadable) {
        failure = {errBadStructure, vb::translated("The picture of the report cannot be read.")};
        return false;
    }
    return true;
}

bool ReportXmlReader::readControl(Report& report, const pugi::xml_node& element, const PictureReader* pictures,
                                  OpenProgress& progress, LoadFailure& failure)
{
    const QString name = qs(element.attribute("name").value());
    if (name.trimmed().isEmpty()) {
        failure = {errBadStructure, vb::translated("A control has no name.")};
        return false;
    }
    if (!report.IsUniqueName(name)) {
        failure = {errDuplicateName, vb::translated("The report holds two controls named \"%1\".").arg(name)};
        return false;
    }
    ControlBody body;
    if (!readControlBody(element, pictures, body, failure))
        return false;
    // Owned here until the report's list takes it.
    std::unique_ptr<ReportControl> control(report.createControl(name, body.type, body.section));
    // The attributes are applied before the picture is decoded, so pictureFit() reflects the
    // file's settings.
    control->m_props.reserve(body.attributes.size());
    for (const auto& [attr, text] : body.attributes)
        if (!control->m_props.setFromFileUtf8(ObjectKind::Control, attr, text))
            report.m_badValues << badValue(vb::translated("control \"%1\"").arg(name), qs(attr.data()),
                                           QString::fromUtf8(text.data(), qsizetype(text.size())));
    // Progress is asked only for controls that carry a picture, so its count is of pictures, not
    // of controls.
    if (body.picture && progress.cancelled(failure))
        return false;
    if (!decodeControlPicture(body, name, report.pictureDecoder(), control->pictureFit(), control->m_picture, failure))
        return false;
    control->m_foreign = body.foreign;
    report.appendControl(control.release());
    return true;
}

bool ReportXmlReader::completeSections(Report& report, LoadFailure& failure)
{
    report.createFixedSections();
    // Group bands come in pairs: a header without its footer (or the reverse)
    // gets the missing partner.
    for (int i = SectionFirstGroupHeader; i <= SectionLastGroupHeader; ++i) {
        // Example: a file with only group header i also gets partnerSection(i). A pair with
        // neither band stays absent.
        if (report.Sections()->Item(i) || report.Sections()->Item(partnerSection(i))) {
            report.ensureSection(i);
            report.ensureSection(partnerSection(i));
        }
    }
    // Controls are checked only after the bands are completed, so a control in a band added just
    // above passes.
    for (ReportControl* control : *report.Controls()) {
        if (!report.Sections()->Item(control->sectionType())) {
            failure = {errNoSuchSection, vb::translated("The control \"%1\" lies in section %2, which the report does not have.")
                                             .arg(control->name())
                                             .arg(control->sectionType())};
            return false;
        }
    }
    return true;
}

bool ReportXmlReader::load(Report& report, const pugi::xml_document& doc, const PictureReader* pictures, LoadFailure& failure)
{
    const pugi::xml_node root = doc.document_element();
    // A missing root and a wrong root name both give errNotReport, with messages that tell the two
    // cases apart.
    if (!root || std::strcmp(root.name(), "report") != 0) {
        failure = {errNotReport, root ? vb::translated("The file is not a report: its root element is \"%1\", not \"report\".").arg(qs(root.name()))
                                      : vb::translated("The file is not a report: it holds no XML element.")};
        return false;
    }
    // The object lives for the whole load, so the decoder's cancel check stays installed through
    // every picture. It is removed on any return.
    OpenProgress progress(report);
    // The report's attributes come first, so its picture is decoded before any band or control is
    // read.
    if (!readReportAttributes(report, root, pictures, progress, failure))
        return false;

    QSet<int> seenSections;
    const auto createSection = [&report](int index) { return report.ensureSection(index); };
    for (const pugi::xml_node& child : root.children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (std::strcmp(child.name(), "section") == 0) {
            ReportSection* section = nullptr;
            if (!readSection(child, seenSections, failure, createSection, section, report.m_badValues))
                return false;
            for (const pugi::xml_node& grandChild : child.children()) {
                if (grandChild.type() == pugi::node_element)
                    section->m_foreign << elementText(grandChild);
            }
        } else if (std::strcmp(child.name(), "control") == 0 && child.attribute("controltype")
                   && child.attribute("sectiontype")) {
            // Both attribute checks above mean that body.type and body.section are always set from
            // the file when readControl runs.
            if (!readControl(report, child, pictures, progress, failure))
                return false;
        } else {
            // Includes a `control` without a type or band, which converted
            // reports use for markers and for kinds they place nowhere.
            report.m_foreign << elementText(child);
        }
    }
    return completeSections(report, failure);
}

void writeControlElement(const ReportControl& control, pugi::xml_node element, PictureList* pictures)
{
    // Name, band and type are written from the control's own fields, ahead of the bag's
    // attributes.
    element.append_attribute("name").set_value(control.name().toUtf8().constData());
    element.append_attribute("sectiontype").set_value(control.sectionType());
    element.append_attribute("controltype").set_value(control.controlType());
    writeBag(element, ObjectKind::Control, control.properties());
    writePicture(element, control.picture(), pictures);
    appendForeign(element, control.foreignChildren());
}

void writeReportDocument(const Report& report, pugi::xml_document& doc, PictureList* pictures)
{
    doc.reset();
    pugi::xml_node root = doc.append_child("report");
    writeBag(root, ObjectKind::Report, report.properties());
    // With a list set, the report's own picture goes into it too, as the controls' pictures do.
    writePicture(root, report.picture(), pictures);
    for (const ReportSection* section : *report.Sections()) {
        pugi::xml_node element = root.append_child("section");
        // Bands are written in the order report.Sections() yields. All controls follow, and the
        // report's kept elements come last.
        element.append_attribute("sectiontype").set_value(section->index());
        writeBag(element, ObjectKind::Section, section->properties());
        appendForeign(element, section->foreignChildren());
    }
    for (const ReportControl* control : *report.Controls())
        writeControlElement(*control, root.append_child("control"), pictures);
    appendForeign(root, report.foreignChildren());
}

} // namespace engine
