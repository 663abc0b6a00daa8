#pragma once
// The report definition document: root `report` with the report's settings as
// attributes, then `section` and `control` elements with lower-case attribute
// names. Unknown attributes and elements are kept and written back.
//
// Pictures the report and its controls hold (ReportPicture.h) are written
// inline as the attribute `imagedata` (the base64 picture file) in
// ".tlp"/".tlt" and in "XMLStream", and as a zip entry named by the attribute
// `imagefile` in ".tlz"; identical pictures share one entry. A picture file
// is PNG unless it came in another format Qt reads; it is written back as read.

#include "common/engine/ReportPicture.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

#include <pugixml.hpp>

#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class PropertyBag;
class Report;
class ReportControl;

struct LoadFailure {
    qint32 number = 0;
    QString message;
};

// Reads an archive entry for `imagefile`; false when it cannot.
using PictureReader = std::function<bool(const QString& entry, QByteArray& bytes)>;
// Pictures collected while writing a ".tlz": entry name and picture file.
struct PictureList {
    std::vector<std::pair<QString, QByteArray>> entries;
    QHash<QByteArray, QString> entryOf; // picture file -> its entry
};

// Largest attribute value a file may hold; pictures may be larger.
constexpr qsizetype MaxAttributeBytes = 4 * 1024 * 1024;
constexpr qsizetype MaxPictureBytes = 64 * 1024 * 1024;

class ReportXmlReader {
public:
    // Fills an empty report from a parsed document; false with the reason
    // when the document is not a report the engine can hold. Pictures are
    // decoded within the report's budget (Report::pictureDecoder).
    static bool load(Report& report, const pugi::xml_document& doc, const PictureReader* pictures, LoadFailure& failure);

    // What a `control` element says about a control besides its name and
    // band; used by the file reader and by "XMLStream".
    struct ControlBody {
        int type = -1;
        bool hasType = false;
        int section = 0;
        bool hasSection = false;
        // Each attribute's name and UTF-8 value, as views into the element's
        // document: used while the document lives.
        std::vector<std::pair<std::string_view, std::string_view>> attributes;
        std::optional<QByteArray> picture; // the picture file, not decoded yet
        QStringList foreign;
    };
    static bool readControlBody(const pugi::xml_node& element, const PictureReader* pictures, ControlBody& body,
                                LoadFailure& failure);
    // The body's picture decoded for the control named `name`, shown as `fit`
    // says; false with the reason when it is no picture.
    static bool decodeControlPicture(const ControlBody& body, const QString& name, PictureDecoder& decoder,
                                     const std::optional<PictureFit>& fit, ReportPicture& picture, LoadFailure& failure);

private:
    // Steps of load (ReportXml.cpp).
    class OpenProgress;
    static bool readReportAttributes(Report& report, const pugi::xml_node& root, const PictureReader* pictures,
                                     OpenProgress& progress, LoadFailure& failure);
    static bool readControl(Report& report, const pugi::xml_node& element, const PictureReader* pictures,
                            OpenProgress& progress, LoadFailure& failure);
    static bool completeSections(Report& report, LoadFailure& failure);
};

// Writes the whole report; with `pictures` set, control pictures go into the
// list (for the archive) instead of inline.
void writeReportDocument(const Report& report, pugi::xml_document& doc, PictureList* pictures);
void writeControlElement(const ReportControl& control, pugi::xml_node element, PictureList* pictures);

QByteArray imageToPng(const QImage& image);
// "XMLImage": a picture as its base64 picture file, "" for none. Reading
// decodes within the decoder's budget; false when the text is no picture.
QString pictureToText(const ReportPicture& picture);
bool pictureFromText(const QString& text, PictureDecoder& decoder, ReportPicture& picture, const std::optional<PictureFit>& fit);

} // namespace engine
