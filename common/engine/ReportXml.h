#pragma once
// The report definition document: root `report` with the report's settings as
// attributes, then `section` and `control` elements with lower-case attribute
// names. Unknown attributes and elements are kept and written back.
//
// Pictures the report and its controls hold (Image) are written inline as the
// attribute `imagedata` (base64 PNG) in ".tlp"/".tlt" and in "XMLStream", and
// as a zip entry named by the attribute `imagefile` in ".tlz".

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <pugixml.hpp>

#include <functional>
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
// Pictures collected while writing a ".tlz": entry name and PNG bytes.
using PictureList = std::vector<std::pair<QString, QByteArray>>;

// Largest attribute value a file may hold; pictures may be larger.
constexpr qsizetype MaxAttributeBytes = 4 * 1024 * 1024;
constexpr qsizetype MaxPictureBytes = 64 * 1024 * 1024;

class ReportXmlReader {
public:
    // Fills an empty report from a parsed document; false with the reason
    // when the document is not a report the engine can hold.
    static bool load(Report& report, const pugi::xml_document& doc, const PictureReader* pictures, LoadFailure& failure);

    // What a `control` element says about a control besides its name and
    // band; used by the file reader and by "XMLStream".
    struct ControlBody {
        int type = -1;
        bool hasType = false;
        int section = 0;
        bool hasSection = false;
        std::vector<std::pair<std::string, QString>> attributes;
        QImage image;
        QStringList foreign;
    };
    static bool readControlBody(const pugi::xml_node& element, const PictureReader* pictures, ControlBody& body, LoadFailure& failure);
};

// Writes the whole report; with `pictures` set, control pictures go into the
// list (for the archive) instead of inline.
void writeReportDocument(const Report& report, pugi::xml_document& doc, PictureList* pictures);
void writeControlElement(const ReportControl& control, pugi::xml_node element, PictureList* pictures);

QByteArray imageToPng(const QImage& image);
bool imageFromPng(const QByteArray& bytes, QImage& image);
// "XMLImage": a picture as base64 PNG text, "" for none.
QString pictureToText(const QImage& image);
bool pictureFromText(const QString& text, QImage& image);

} // namespace engine
