/*
 * Keeps pictures in a vector in the order they were added and turns a 1-based index or a key into
 * a position. IndexOf does every lookup and answers 0 for no match. position turns that 0 into the
 * index error or the key error, and Picture, Key and Remove all go through it. Add checks the key
 * with IndexOf first, and takes the image size from the first non-null picture when no size has
 * been set.
 */
#include "common/controls/ImageList.h"
#include "common/controls/ControlErrors.h"

#include "common/vb/Variant.h"

namespace {
using Controls::errIndexOutOfBounds;
using Controls::errElementNotFound;
using Controls::errKeyNotUnique;

// A variant of any of these integer or floating types is read as an index. Anything else, text
// included, is read as a key.
bool isIndex(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}
} // namespace

int ImageList::Add(const QString& key, const QPixmap& picture)
{
    // An empty key skips the check, so any number of pictures may have no key.
    if (!key.isEmpty() && IndexOf(key) != 0)
        throw vb::Error(errKeyNotUnique, QStringLiteral("Key is not unique in collection"));
    // Only when both sizes are still 0: a size set by SetImageSize, or by an earlier picture,
    // stays.
    if (m_width == 0 && m_height == 0 && !picture.isNull()) {
        m_width = picture.width();
        m_height = picture.height();
    }
    m_images.push_back({key, picture});
    // Count after the push is the new picture's 1-based index.
    return Count();
}

void ImageList::Remove(const QVariant& keyOrIndex)
{
    m_images.erase(m_images.begin() + std::ptrdiff_t(position(keyOrIndex)));
}

QPixmap ImageList::Picture(const QVariant& keyOrIndex) const
{
    return m_images[position(keyOrIndex)].picture;
}

QString ImageList::Key(int index) const
{
    return m_images[position(index)].key;
}

int ImageList::IndexOf(const QVariant& keyOrIndex) const
{
    if (isIndex(keyOrIndex)) {
        const int index = keyOrIndex.toInt();
        // An index out of range gives 0, the same as an unknown key; position tells the two apart
        // by the variant's type.
        return index >= 1 && index <= Count() ? index : 0;
    }
    const QString key = keyOrIndex.toString();
    if (key.isEmpty())
        return 0;
    // A linear search with exact comparison; keys are unique, so at most one entry matches.
    for (size_t i = 0; i < m_images.size(); ++i)
        if (m_images[i].key == key)
            return int(i) + 1;
    return 0;
}

void ImageList::SetImageSize(int width, int height)
{
    m_width = width;
    m_height = height;
}

size_t ImageList::position(const QVariant& keyOrIndex) const
{
    const int index = IndexOf(keyOrIndex);
    // The variant's type picks the error: a number gives the index error, anything else gives the
    // element error.
    if (index == 0) {
        if (isIndex(keyOrIndex))
            throw vb::Error(errIndexOutOfBounds, QStringLiteral("Index out of bounds"));
        throw vb::Error(errElementNotFound, QStringLiteral("Element not found"));
    }
    return size_t(index - 1);
}
