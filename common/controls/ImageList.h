#pragma once
// The image list that trees and lists take their node pictures from:
// pictures kept in the order they were added, reached by their 1-based
// index or by their key. Keys are unique and compared exactly.

#include <QPixmap>
#include <QString>
#include <QVariant>

#include <vector>

class ImageList {
public:
    // Adds a picture at the end and gives its 1-based index. An empty key
    // is no key; a key already in use is vb::Error 35602, as the platform's
    // collections raise it.
    int Add(const QString& key, const QPixmap& picture);
    int Count() const { return int(m_images.size()); }
    void Clear() { m_images.clear(); }
    // Removes the picture of that index or key; the ones after it move up.
    void Remove(const QVariant& keyOrIndex);

    // The picture of a 1-based index (a number) or a key (a text):
    // vb::Error 35600 for an index out of range, 35601 for an unknown key.
    QPixmap Picture(const QVariant& keyOrIndex) const;
    QString Key(int index) const;
    // The 1-based index of the picture named by keyOrIndex; 0 when none.
    int IndexOf(const QVariant& keyOrIndex) const;

    // Size of the pictures in pixels; 0 until the first picture is added,
    // which then sets it unless set before.
    int ImageWidth() const { return m_width; }
    int ImageHeight() const { return m_height; }
    void SetImageSize(int width, int height);

private:
    struct Image {
        QString key;
        QPixmap picture;
    };
    // Index into m_images; throws the platform's errors.
    size_t position(const QVariant& keyOrIndex) const;

    std::vector<Image> m_images;
    int m_width = 0;
    int m_height = 0;
};
