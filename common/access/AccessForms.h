#pragma once
// Temporary forms of the Access application: what the converter uses to
// have Access render a picture or an OLE object and copy it. A form holds
// image controls (103) and unbound object frames (114) in its detail
// section; "select all" and "copy" put the form's selected controls into
// the application's picture slot, the in-process stand-in of the clipboard
// (the desktop clipboard is never touched).

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace msaccess {

inline constexpr int acForm = 2;
inline constexpr int acImage = 103;
inline constexpr int acObjectFrame = 114;
inline constexpr int acDetail = 0;
inline constexpr int acCmdSelectAll = 333;
inline constexpr int acCmdCopy = 190;

class FormControl {
public:
    int ControlType() const { return m_type; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    QVariant PictureData() const { return m_pictureData; }
    QVariant OleData() const { return m_oleData; }
    // Picture bytes; Null or anything else is error 2101 (invalid setting).
    void setPictureData(const QVariant& value);
    // An OLE object's data; Null is error 2101 and leaves the frame empty.
    void setOleData(const QVariant& value);

private:
    friend class AccessApplication;
    int m_type = 0;
    int m_width = 0;
    int m_height = 0;
    QVariant m_pictureData;
    QVariant m_oleData;
};

class Form {
public:
    QString Name() const { return m_name; }
    const std::vector<std::shared_ptr<FormControl>>& Controls() const { return m_controls; }

private:
    friend class AccessApplication;
    friend class DoCmdObject;
    QString m_name;
    std::vector<std::shared_ptr<FormControl>> m_controls;
    bool m_allSelected = false;
};

// What the last copy left: the rendered picture of an image control, or
// the object of an object frame (its OLE data, which a container pastes).
struct PictureSlot {
    QImage picture;
    QByteArray object;
    bool holdsObject = false;
};

} // namespace msaccess
