/*
 * Keeps one report: its properties in a PropertyBag, its controls and sections in collections, its
 * data access and its page picture. GetProperty and SetProperty first handle a fixed set of
 * lower-cased names that are computed or held in members, then hand every other name to the bag; a
 * write that changes a stored value marks the report changed. The controls list owns the controls,
 * and the friend collection holds the same pointers in sorted order, so both are cleared before
 * any control is deleted. Page size comes from an explicit paper width and height or else from the
 * paper code. ResolvePath and StoredPath turn paths between the report's stored form and absolute
 * form, using the report's folder.
 */
#include "common/engine/Report.h"

#include "common/engine/EngineTypes.h"
#include "common/engine/PaperSizes.h"
#include "common/engine/LowerName.h"
#include "common/engine/PropertyBag.h"
#include "common/engine/ReportCollections.h"
#include "common/engine/ReportControl.h"
#include "common/engine/ReportData.h"
#include "common/engine/ReportFile.h"
#include "common/engine/ReportRenderer.h"
#include "common/engine/ReportSection.h"
#include "common/engine/ReportXml.h"

#include "common/vb/Variant.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <unordered_set>

namespace engine {

Report::Report(qint32 id, QObject* parent)
    : QObject(parent)
    , m_id(id)
    , m_props(std::make_unique<PropertyBag>())
    , m_controls(new ReportControls(this))
    , m_sections(new ReportSections(this))
{
}

Report::~Report()
{
    // The preview is closed and the data deleted before any control goes, so neither can still
    // reach a control while it is being deleted.
    ClosePreview(false);
    delete m_data; // removes the database connection before the objects go
    m_data = nullptr;
    // The report's list owns its controls (they are no children of it).
    const std::vector<ReportControl*> controls = m_controls->items();
    // The list is copied first and then both collections are emptied, so no collection still
    // points to a control that qDeleteAll has freed.
    m_controls->clear();
    if (m_friends)
        m_friends->clear();
    qDeleteAll(controls);
}

const PropertyBag& Report::properties() const
{
    return *m_props;
}

PropertyBag& Report::properties()
{
    return *m_props;
}

void Report::raiseError(qint32 number, const QString& description)
{
    Q_EMIT Error(number, description);
}

QString Report::folder() const
{
    // An unsaved report has no folder: StoredPathIn then returns paths unchanged and ResolvePath
    // tries only the application folder.
    return m_fileName.isEmpty() ? QString() : QFileInfo(m_fileName).absolutePath();
}

// ---- properties ---------------------------------------------------------

QVariant Report::GetProperty(const QString& name) const
{
    // Names are compared lower-cased, so "ReportID" and "reportid" match; the last fallback still
    // passes the caller's spelling to the bag.
    const LowerName lower(name);
    const QString& key = lower.text();
    if (key == QLatin1String("reportid"))
        return QVariant::fromValue<qint32>(m_id);
    if (key == QLatin1String("filename"))
        return m_fileName;
    if (key == QLatin1String("zippedfile"))
        return isArchivePath(m_fileName);
    if (key == QLatin1String("reportwidth"))
        return QVariant::fromValue<qint32>(ReportWidth());
    // The printable height is whatever roomBetween leaves between the page height and the top and
    // bottom margins.
    if (key == QLatin1String("reportheight")) // the printable height of a page
        return QVariant::fromValue<qint32>(roomBetween(PageHeight(), m_props->read(ObjectKind::Report, QStringLiteral("TopMargin")).toInt(),
                                                       m_props->read(ObjectKind::Report, QStringLiteral("BottomMargin")).toInt()));
    if (key == QLatin1String("issubreport"))
        return m_isSubReport;
    // With controls in groups 0, 3 and 2 this returns 4; with no controls, or all groups at 0 or
    // below, it returns 1. Null entries are skipped.
    if (key == QLatin1String("newgroup")) { // a group number no control uses yet
        qint32 highest = 0;
        for (const ReportControl* control : *m_controls)
            if (control)
                highest = std::max(highest, control->GetProperty(QStringLiteral("Group")).toInt());
        return QVariant::fromValue<qint32>(highest + 1);
    }
    if (key == QLatin1String("oleimagesloaded"))
        return m_oleImagesLoaded;
    if (key == QLatin1String("changed"))
        return m_changed;
    if (key == QLatin1String("xmlimage"))
        return pictureToText(m_picture);
    if (key == QLatin1String("picturesnotshown"))
        return QVariant::fromValue<qint32>(picturesNotShown());
    // Names or descriptions are joined with "|"; with no data object the result is an empty
    // string. Data() is not const, hence the const_cast.
    if (key == QLatin1String("fields") || key == QLatin1String("fielddescriptions")) {
        ReportData* data = const_cast<Report*>(this)->Data();
        QStringList parts;
        if (data) {
            for (const FieldInfo& f : data->fields())
                parts << (key == QLatin1String("fields") ? f.name : f.description);
        }
        return parts.join(QLatin1Char('|'));
    }
    if (key == QLatin1String("recordsources")) {
        ReportData* data = const_cast<Report*>(this)->Data();
        return data ? data->recordSources() : QStringList();
    }
    if (key == QLatin1String("conndesc")) {
        const QString connection = m_props->read(ObjectKind::Report, QStringLiteral("Connection")).toString();
        // For example, a Connection of "/data/sales.db" reads as "SQLite: sales.db"; no connection
        // reads as an empty string.
        return connection.isEmpty() ? QString() : QStringLiteral("SQLite: %1").arg(QFileInfo(connection).fileName());
    }
    return m_props->read(ObjectKind::Report, name);
}

bool Report::SetProperty(const QString& name, const QVariant& value)
{
    const LowerName lower(name);
    const QString& key = lower.text();
    // Writes to these computed or session names return false without raising Error.
    static const QStringList readOnly = {QStringLiteral("reportid"), QStringLiteral("filename"), QStringLiteral("zippedfile"),
                                         QStringLiteral("fields"), QStringLiteral("fielddescriptions"),
                                         QStringLiteral("recordsources"), QStringLiteral("conndesc"), QStringLiteral("issubreport"),
                                         QStringLiteral("oleimagesloaded"), QStringLiteral("picturesnotshown")};
    if (readOnly.contains(key))
        return false;
    // The value is coerced to a 32-bit Long. SetReportWidth marks the report changed only when the
    // stored width differs.
    if (key == QLatin1String("reportwidth")) {
        bool ok = false;
        const QVariant width = coerceValue(ValueKind::Long, value, &ok);
        if (ok)
            SetReportWidth(width.toInt());
        return ok;
    }
    // The text is decoded with the current page fit. On failure false is returned and the old
    // picture stays. A placeholder raises the pictures-not-shown Error with a count of 1.
    if (key == QLatin1String("xmlimage")) {
        ReportPicture picture;
        if (!pictureFromText(value.toString(), m_pictureDecoder, picture, pictureFit()))
            return false;
        setPicture(picture);
        if (picture.isPlaceholder())
            tellPicturesNotShown(1);
        return true;
    }
    // Sets the flag directly and does not call markChanged, so writing False clears the changed
    // state.
    if (key == QLatin1String("changed")) {
        bool ok = false;
        const QVariant changed = coerceValue(ValueKind::Boolean, value, &ok);
        if (ok)
            m_changed = changed.toBool();
        return ok;
    }
    // Any result other than Refused or Changed returns true without marking the report changed.
    const PropertyBag::WriteResult result = m_props->write(ObjectKind::Report, name, value);
    if (result == PropertyBag::WriteResult::Refused)
        return false;
    if (result == PropertyBag::WriteResult::Changed)
        markChanged();
    // These resets run whenever the write was not refused, even when the bag reported no change.
    if (key == QLatin1String("connection"))
        ResetConnection();
    else if (key == QLatin1String("recordsource"))
        ResetData();
    return true;
}

void Report::SetImage(const QImage& image)
{
    setPicture(ReportPicture::fromImage(image));
}

void Report::setPicture(const ReportPicture& picture)
{
    // Shared by SetImage and the xmlimage write; both mark the report changed.
    m_picture = picture;
    markChanged();
}

PictureFit Report::pictureFit() const
{
    const auto [width, height] = pageSize();
    return PictureFit{QSize(width, height), m_props->read(ObjectKind::Report, QStringLiteral("PictureSizeMode")).toInt(),
                      m_props->read(ObjectKind::Report, QStringLiteral("PictureAlignment")).toInt()};
}

const ReportPicture& Report::fittedPicture() const
{
    // The picture is refit only when the page box, size mode or alignment differ from the fit it
    // already carries.
    if (const PictureFit fit = pictureFit(); m_picture.fit() != fit)
        m_pictureDecoder.refit(m_picture, fit);
    return m_picture;
}

QImage Report::linkedPicture(const QString& path, const std::optional<PictureFit>& fit)
{
    const QFileInfo file(path);
    const QDateTime modified = file.lastModified();
    const qint64 size = file.size();
    // Fit fields are -1 when no fit is given, so one file asked for with two different fits is
    // cached under two keys.
    const LinkedKey key{path, fit ? fit->box.width() : -1, fit ? fit->box.height() : -1, fit ? fit->sizeMode : -1,
                        fit ? fit->alignment : -1};
    // A cached entry is used only while the file's modification time and size are both unchanged.
    if (const auto known = m_linkedPictures.find(key);
        known != m_linkedPictures.end() && known->second.modified == modified && known->second.size == size)
        return known->second.picture.image();
    // A report of many different files keeps few of them decoded at a time.
    constexpr size_t KeptFiles = 64;
    // Once 64 entries are held, the whole cache is dropped rather than one entry at a time.
    if (m_linkedPictures.size() >= KeptFiles)
        m_linkedPictures.clear();
    LinkedPicture read{modified, size, {}};
    QByteArray bytes;
    LoadFailure failure;
    // If the read fails or exceeds MaxReportFileBytes, read.picture stays empty and is still
    // cached below.
    if (readNamedFile(path, MaxReportFileBytes, bytes, failure)) {
        switch (m_pictureDecoder.decode(bytes, read.picture, fit)) {
        // A cancelled decode returns an empty image and leaves the cache untouched.
        case PictureDecoder::Result::Cancelled:
            // Not kept: the next look reads it again.
            return QImage();
        case PictureDecoder::Result::Unreadable:
            // An unreadable file is cached as an empty picture, so it is not decoded again until
            // it changes.
            read.picture = ReportPicture();
            break;
        case PictureDecoder::Result::Decoded:
        case PictureDecoder::Result::Placeholder:
            break;
        }
    }
    // A file not read, or no picture, is kept too: asked again, it is read
    // again only once it changes.
    return m_linkedPictures.insert_or_assign(key, std::move(read)).first->second.picture.image();
}

int Report::picturesNotShown() const
{
    // Counts the report's own picture plus every control whose picture is a placeholder.
    int count = m_picture.isPlaceholder() ? 1 : 0;
    for (const ReportControl* control : *m_controls)
        count += control->picture().isPlaceholder() ? 1 : 0;
    return count;
}

void Report::tellPicturesNotShown(int count)
{
    raiseError(errPicturesNotShown, tr("Pictures not shown: %1 of the report's pictures are beyond the memory set aside "
                                       "for pictures. They are kept unchanged and shown as placeholders.")
                                        .arg(count));
}

// ---- files --------------------------------------------------------------

bool Report::mayHandOn()
{
    // A listener refuses by setting cancel through the reference; the value is read after emit
    // returns.
    bool cancel = false;
    Q_EMIT HandingOn(cancel);
    return !cancel;
}

bool Report::Save(const QString& fileName)
{
    // The listener that refused has told why.
    if (!mayHandOn())
        return false;
    // An empty argument saves to the current name; an error is raised only when neither name
    // exists.
    const QString target = fileName.isEmpty() ? m_fileName : fileName;
    if (target.isEmpty()) {
        raiseError(errSaveFailed, tr("The report has no file name to save to."));
        return false;
    }
    // "Version" is the editor's to stamp: a save keeps what the report bears.
    QString error;
    if (!saveReportFile(*this, target, error)) {
        raiseError(errSaveFailed, tr("The report cannot be saved as \"%1\": %2").arg(target, error));
        return false;
    }
    // Only a successful save stores the absolute name and clears the flags; a failure leaves the
    // name and flags as they were.
    m_fileName = QFileInfo(target).absoluteFilePath();
    m_changed = false;
    m_oleImagesLoaded = false; // the file holds them now
    return true;
}

// ---- controls -----------------------------------------------------------

ReportControl* Report::createControl(const QString& name, int type, int section)
{
    return new ReportControl(this, name, type, section);
}

void Report::appendControl(ReportControl* control)
{
    m_controls->append(control);
}

bool Report::IsUniqueName(const QString& name) const
{
    return !m_controls->Item(name);
}

QString Report::NewControlName(int controlType) const
{
    return m_controls->firstFreeName(controlNamePrefix(controlType));
}

ReportControl* Report::AddControl(int sectionType, int controlType, const QString& name)
{
    // Checks run in order (section, type, then name); each failure raises Error and returns
    // nullptr before any control is made.
    if (!m_sections->Item(sectionType)) {
        raiseError(errNoSuchSection, tr("The report has no section %1.").arg(sectionType));
        return nullptr;
    }
    if (!isKnownControlType(controlType)) {
        raiseError(errUnknownControlType, tr("The control type %1 is unknown.").arg(controlType));
        return nullptr;
    }
    // A blank name gets the first free name for the type's prefix; a non-blank name is used as
    // given, untrimmed.
    const QString controlName = name.trimmed().isEmpty() ? NewControlName(controlType) : name;
    if (!IsUniqueName(controlName)) {
        raiseError(errNameNotUnique, tr("A control named \"%1\" exists already.").arg(controlName));
        return nullptr;
    }
    ReportControl* control = createControl(controlName, controlType, sectionType);
    // Default size is 1701 × 283 twips, written straight into the control's bag; a ControlTypeNone
    // control gets no size.
    if (controlType != ControlTypeNone) {
        control->m_props.write(ObjectKind::Control, QStringLiteral("Width"), 1701); // 3 cm
        control->m_props.write(ObjectKind::Control, QStringLiteral("Height"), 283); // 5 mm
    }
    appendControl(control);
    markChanged();
    return control;
}

bool Report::RemoveControl(const QString& name)
{
    ReportControl* control = m_controls->Item(name);
    if (!control)
        return false;
    // The control is taken out of the list before it is deleted, so the list never holds a freed
    // pointer.
    m_controls->removeAt(m_controls->indexOf(control));
    delete control;
    markChanged();
    return true;
}

int Report::RemoveControls(const std::vector<ReportControl*>& controls)
{
    // The set removes duplicates. Pointers that are not in the report are ignored: passing [a, a,
    // x] with only a held removes a and returns 1.
    std::unordered_set<const ReportControl*> gone;
    gone.reserve(controls.size());
    for (const ReportControl* control : controls)
        gone.insert(control);
    std::vector<ReportControl*> removed;
    removed.reserve(gone.size());
    for (ReportControl* control : m_controls->items())
        if (gone.contains(control))
            removed.push_back(control);
    // When nothing matched, the report is not marked changed.
    if (removed.empty())
        return 0;
    m_controls->removeAll(gone);
    for (ReportControl* control : removed)
        delete control;
    markChanged();
    return int(removed.size());
}

bool Report::PlaceControl(const QString& name, int position)
{
    ReportControl* control = m_controls->Item(name);
    // indexOf runs before the null check; either a missing name or a control absent from the list
    // returns false.
    const int index = m_controls->indexOf(control);
    if (!control || index < 0)
        return false;
    if (index != position) {
        // The position indexes the list without the control: placing a in [a, b, c] at 2 gives [b,
        // c, a].
        m_controls->removeAt(index);
        m_controls->insert(position, control);
        markChanged();
    }
    return true;
}

bool Report::ArrangeControls(const std::vector<ReportControl*>& order)
{
    const std::vector<ReportControl*>& items = m_controls->items();
    // The order must hold exactly the held controls, each once: erase fails on a duplicate or on a
    // stranger. For example, [a, a] against [a, b] fails at the second a.
    if (order.size() != items.size())
        return false;
    // Each control once: the two lists hold the same set.
    std::unordered_set<const ReportControl*> held(items.begin(), items.end());
    for (const ReportControl* control : order)
        if (!held.erase(control))
            return false;
    // An unchanged order returns true without marking the report changed.
    if (order == items)
        return true;
    m_controls->reorder(order);
    markChanged();
    return true;
}

void Report::RenameControl(const QString& oldName, const QString& newName, bool& ok)
{
    ReportControl* control = m_controls->Item(oldName);
    // ok is false when no control has oldName, or when renameInIndex refuses.
    ok = control && renameInIndex(control, newName);
}

bool Report::renameInIndex(ReportControl* control, const QString& newName)
{
    // A blank name is refused; the identical name succeeds without marking a change.
    if (newName.trimmed().isEmpty())
        return false;
    if (newName == control->m_name)
        return true;
    // A change of case only is the same control.
    if (ReportControl* other = m_controls->Item(newName); other && other != control)
        return false;
    const QString oldName = control->m_name;
    control->m_name = newName;
    // m_name is set first, and the index is given the old name, so the entry can move from the old
    // key to the new one.
    m_controls->rename(control, oldName);
    markChanged();
    return true;
}

bool Report::moveControlToSection(ReportControl* control, int sectionType)
{
    // An unknown section returns false and leaves the control where it was.
    if (!m_sections->Item(sectionType))
        return false;
    if (control->m_section != sectionType) {
        control->m_section = sectionType;
        markChanged();
    }
    return true;
}

void Report::bringToFront(ReportControl* control, bool front)
{
    const int index = m_controls->indexOf(control);
    if (index < 0)
        return;
    m_controls->removeAt(index);
    // After removal Count() is the list's end, so front puts the control last and back puts it at
    // index 0.
    m_controls->insert(front ? m_controls->Count() : 0, control);
    markChanged();
}

std::vector<ReportControl*> Report::sortedControls() const
{
    // One key a control, read once: band, top, left and its place in the
    // collection (32 bits hold any place a report's memory allows), each
    // made unsigned in the same order. The keys differ in their places, so
    // their plain sort is the stable sort by band, top and left, without a
    // comparison of three fields at every step.
    struct Key {
        quint64 high, low;
        bool operator<(const Key& other) const
        {
            return high < other.high || (high == other.high && low < other.low);
        }
    };
    // Flipping the sign bit keeps signed order in unsigned form: -1 becomes 0x7FFFFFFF and 0
    // becomes 0x80000000, so negatives sort first.
    const auto ordered = [](qint32 value) { return quint64(quint32(value) ^ 0x80000000u); };
    const std::vector<ReportControl*>& items = m_controls->items();
    std::vector<Key> keys;
    keys.reserve(items.size());
    for (size_t place = 0; place < items.size(); ++place) {
        const ReportControl* c = items[place];
        const auto [top, left] = c->properties().find(std::array<std::string_view, 2>{"top", "left"});
        // The high word holds section then top; the low word holds left then the control's place,
        // which is read back from the low 32 bits below.
        keys.push_back({ordered(c->sectionType()) << 32 | ordered(PropertyBag::intOf(top)),
                        ordered(PropertyBag::intOf(left)) << 32 | quint64(place)});
    }
    std::sort(keys.begin(), keys.end());
    std::vector<ReportControl*> sorted;
    sorted.reserve(keys.size());
    for (const Key& k : keys)
        sorted.push_back(items[size_t(quint32(k.low))]);
    return sorted;
}

ReportControls* Report::FriendObject()
{
    // The friend collection is reused and reassigned on each call, so an earlier returned pointer
    // sees the new order. "BackSortedControls" in any case reverses it.
    std::vector<ReportControl*> sorted = sortedControls();
    const QString mode = m_props->read(ObjectKind::Report, QStringLiteral("GetFriendObject")).toString();
    if (mode.compare(QLatin1String("BackSortedControls"), Qt::CaseInsensitive) == 0)
        std::reverse(sorted.begin(), sorted.end());
    if (!m_friends)
        m_friends = new ReportControls(this);
    m_friends->assign(std::move(sorted));
    return m_friends;
}

// ---- sizes --------------------------------------------------------------

qint32 Report::MinReportWidth() const
{
    // The rightmost control edge outside the page-layout section: left 1000 plus width 500 gives
    // 1500. With no such controls it is 0.
    qint32 right = 0;
    for (const ReportControl* control : *m_controls) {
        if (control->sectionType() == SectionPageLayout)
            continue;
        right = std::max(right, control->intProperty("left") + control->intProperty("width"));
    }
    return right;
}

qint32 Report::ReportWidth() const
{
    // Only a stored Int counts as a set width; any other stored type falls through to the computed
    // width.
    if (const QVariant* stored = m_props->find("reportwidth"); stored && stored->typeId() == QMetaType::Int)
        return stored->toInt();
    const qint32 printable = roomBetween(PageWidth(), m_props->read(ObjectKind::Report, QStringLiteral("LeftMargin")).toInt(),
                                         m_props->read(ObjectKind::Report, QStringLiteral("RightMargin")).toInt());
    // If the printable room is 9638 and a control reaches 10000, the width is 10000.
    return std::max(MinReportWidth(), printable);
}

void Report::SetReportWidth(qint32 width)
{
    // An unchanged width writes nothing and keeps the changed flag as it is.
    if (const QVariant* stored = m_props->find("reportwidth"); stored && stored->toInt() == width)
        return;
    m_props->write(ObjectKind::Report, QStringLiteral("ReportWidth"), QVariant::fromValue<qint32>(width));
    markChanged();
}

// Width and height of the page as printed: the report's own paper size when
// it has one, else the size of its paper code; turned for landscape.
std::pair<qint32, qint32> Report::pageSize() const
{
    const double width = m_props->read(ObjectKind::Report, QStringLiteral("PaperWidth")).toDouble();
    const double height = m_props->read(ObjectKind::Report, QStringLiteral("PaperHeight")).toDouble();
    // A size beyond 32 bits stays at their limit: the layout refuses it by name.
    const auto twips = [](double value) { return qint32(vb::roundHalfEven(std::min(value, double(INT32_MAX)))); };
    // Both paper sizes must be positive; otherwise the paper code decides both sides.
    const auto [w, h] = (width > 0 && height > 0)
        ? std::pair{std::max(1, twips(width)), std::max(1, twips(height))}
        : paperOfCode();
    // Orientation 2 swaps width and height.
    const bool landscape = m_props->read(ObjectKind::Report, QStringLiteral("PageOrientation")).toInt() == 2;
    return landscape ? std::pair{h, w} : std::pair{w, h};
}

// The paper of the report's code; A4 for a code not in the table (the
// layout names it).
std::pair<qint32, qint32> Report::paperOfCode() const
{
    // An unknown code falls back to the size of DefaultPaperCode.
    const QSize paper = paperSizeOfCode(m_props->read(ObjectKind::Report, QStringLiteral("PageSize")).toInt())
                            .value_or(*paperSizeOfCode(DefaultPaperCode));
    return {paper.width(), paper.height()};
}

std::optional<int> Report::unknownPaperCode() const
{
    // With an explicit paper size the code is unused, so even an unknown code is not reported.
    if (m_props->read(ObjectKind::Report, QStringLiteral("PaperWidth")).toDouble() > 0
        && m_props->read(ObjectKind::Report, QStringLiteral("PaperHeight")).toDouble() > 0)
        return std::nullopt;
    const int code = m_props->read(ObjectKind::Report, QStringLiteral("PageSize")).toInt();
    return paperSizeOfCode(code) ? std::nullopt : std::optional<int>(code);
}

qint32 Report::PageWidth() const
{
    return pageSize().first;
}

qint32 Report::PageHeight() const
{
    return pageSize().second;
}

// ---- paths --------------------------------------------------------------

QString Report::ResolvePath(const QString& path) const
{
    // Backslashes become slashes; absolute paths are only cleaned. A relative path is tried in the
    // report's folder, then the application folder, and the first existing file wins.
    QString p = path.trimmed();
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (p.isEmpty())
        return QString();
    if (QFileInfo(p).isAbsolute())
        return QDir::cleanPath(p);
    QStringList candidates;
    if (!folder().isEmpty())
        candidates << QDir(folder()).absoluteFilePath(p);
    candidates << QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(p);
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isFile())
            return QDir::cleanPath(candidate);
    }
    // When neither file exists, the first candidate is returned: the report's folder when it is
    // saved, else the application folder.
    return QDir::cleanPath(candidates.first());
}

QString Report::StoredPath(const QString& path) const
{
    return StoredPathIn(folder(), path);
}

QString Report::StoredPathIn(const QString& folder, const QString& path)
{
    // Empty inputs and relative paths are returned unchanged in their original spelling,
    // backslashes included.
    if (folder.isEmpty() || path.isEmpty())
        return path;
    // Only a path that names its file fully is turned: a relative one
    // already is the report's own form.
    const QString slashed = QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!QDir::isAbsolutePath(slashed))
        return path;
    // Rejects results that leave the base: with folder /r, /r/img/a.png gives "img/a.png", but
    // /x/a.png gives "../x/a.png" and is refused.
    const auto inside = [](const QString& base, const QString& file) -> std::optional<QString> {
        const QString relative = QDir(base).relativeFilePath(file);
        if (relative.isEmpty() || relative == QLatin1String(".") || relative == QLatin1String("..")
            || relative.startsWith(QLatin1String("../")) || QDir::isAbsolutePath(relative))
            return std::nullopt;
        return relative;
    };
    if (const std::optional<QString> relative = inside(QDir::cleanPath(folder), QDir::cleanPath(slashed)))
        return *relative;
    // The same folder reached by another name (a link): the part below the
    // folder is what the reader puts after the report's folder.
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    const QString realFile = QFileInfo(slashed).canonicalFilePath();
    if (!realFolder.isEmpty() && !realFile.isEmpty())
        if (const std::optional<QString> relative = inside(realFolder, realFile))
            return *relative;
    return path;
}

} // namespace engine
