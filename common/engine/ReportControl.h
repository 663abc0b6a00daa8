#pragma once
// One control of a report: its name, kind and band, its properties by name,
// its embedded picture and its place in the drawing order.

#include "common/engine/PropertyBag.h"
#include "common/engine/ReportPicture.h"

#include <QImage>
#include <QObject>
#include <QStringList>

#include <memory>

namespace engine {

class Report;

class ReportControl : public QObject {
    Q_OBJECT
public:
    // Properties by name. Besides the table properties:
    //  "Name", "ControlType", "SectionType" (a write moves the control),
    //  "XMLStream" (one `control` element describing the control completely;
    //  a write rebuilds type and properties, keeping name and band),
    //  "XMLImage" (the embedded picture as base64 PNG text, "" for none),
    //  "!name" the raw attribute. A name the control lacks reads "#NAME".
    // A written "Top", "Left", "Width" or "Height" is kept in whole twips
    // from 0 to MaxTwips; read it back to see what was stored.
    QVariant GetProperty(const QString& name) const;
    bool SetProperty(const QString& name, const QVariant& value);
    // A control of no report, of any type: it holds and answers its values
    // as a report's control does, and tells no report of their change.
    static std::unique_ptr<ReportControl> detached(int type, int section = 0);
    // The same write of a control's table property found before (no lookup
    // by name): a drag writes the places of a thousand controls.
    bool SetProperty(const PropertyDef& def, const QVariant& value);

    // The picture of the control's design view: the embedded picture (the
    // placeholder for one too large to decode), else the "Picture" file
    // resolved against the report's folder; a barcode control without
    // picture gives the bars of its value.
    QImage Image() const;
    // The file of the picture a control links to (its "Picture", an object
    // frame's document), resolved as the report resolves paths; empty when
    // it links none.
    QString linkedPicturePath() const;
    void SetImage(const QImage& image);
    // 0 to the front (drawn last), 1 to the back.
    void ZOrder(int position);
    ReportControl* Self() { return this; }
    Report* Parent() const { return m_report; }
    // Barcode picture of the control's "BarcodeType" and colour for a sample
    // value; False, no picture and a status text when the value does not fit
    // the type. The picture box, when given, is asked to redraw through its
    // update() slot (a widget has one).
    bool DrawBarcode(QObject* pictureBox, const QString& sample, QImage& picture) const;

    // Engine side.
    const QString& name() const { return m_name; }
    int controlType() const { return m_type; }
    int sectionType() const { return m_section; }
    qint32 intProperty(std::string_view attribute, qint32 fallback = 0) const;
    // Top plus height, in twips: a band fits itself to its controls' lower
    // edges after every move of one of them, so each control keeps its edge
    // for as long as its values stay.
    qint32 bottomTwips() const;
    // A table property by its lower-case attribute, as GetProperty reads it
    // (the stored value, else the table's default) without the name lookup;
    // Empty for an attribute the table does not know and nothing stored.
    QVariant tableProperty(std::string_view attribute) const;
    // The same value held where it is, without a copy: a step over a
    // thousand controls reads four of each.
    const QVariant& tableValue(std::string_view attribute) const;
    // The table record GetProperty reads a name from, found once for a read
    // of that name over many controls; nullptr for a name the control
    // answers itself, a raw ("!") name and a name the table does not know.
    static const PropertyDef* tableRecord(const QString& name);
    // What GetProperty gives for that record, held where it is.
    const QVariant& tableValue(const PropertyDef& def) const;
    const PropertyBag& properties() const { return m_props; }
    PropertyBag& properties() { return m_props; }
    const QImage& embeddedImage() const { return fittedPicture().image(); }
    const ReportPicture& picture() const { return m_picture; }
    void setPicture(const ReportPicture& picture);
    // How the control shows a picture: an image control or object frame in
    // its box by "SizeMode" and "PictureAlignment"; any other whole.
    std::optional<PictureFit> pictureFit() const;
    // The embedded picture decoded for the control's present size and size
    // mode: a control made larger shows it finer.
    const ReportPicture& fittedPicture() const;
    const QStringList& foreignChildren() const { return m_foreign; }
    QString xmlStream() const;
    bool setXmlStream(const QString& text, QString* error);

private:
    friend class Report;
    friend class ReportXmlReader;
    ReportControl(Report* report, const QString& name, int type, int section);
    void markChanged();
    // After a new "Picture": the embedded picture follows the chosen file.
    void embedChosenPicture();

    Report* m_report;
    QString m_name;
    int m_type;
    int m_section;
    PropertyBag m_props;
    mutable quint64 m_bottomRevision = 0;
    mutable qint32 m_bottom = 0;
    // Decoded again when the control shows it otherwise; its bytes never change.
    mutable ReportPicture m_picture;
    QStringList m_foreign; // unknown child elements, kept as XML text
};

} // namespace engine
