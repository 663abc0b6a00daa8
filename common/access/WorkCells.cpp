/*
 * Moves values between Qt variants and SQLite statements, and holds the SQL that creates the
 * tblSysReportDef work table and its index. bindCell turns a variant into a parameter: null-like
 * variants become NULL, byte arrays become blobs, numbers keep their SQLite kind, and strings
 * become UTF-8. readCell turns a column back into a variant. When bindCell gets a buffer, the text
 * is bound from it without a copy, so the buffer must stay unchanged until the statement has been
 * stepped.
 */
#include "common/access/WorkCells.h"

#include "common/vb/Variant.h"

#include <QStringEncoder>

#include <sqlite3.h>

namespace dao {

const char* const kWorkTableSql = "CREATE TABLE tblSysReportDef (ReportName TEXT, ObjectName TEXT, PropertyType INTEGER, "
                                  "PropertyName TEXT, PropertyValue TEXT, PropertyBinary BLOB)";
// Report names are looked up ignoring case, together with the property type.
const char* const kWorkIndexSql = "CREATE INDEX ixReportType ON tblSysReportDef (ReportName COLLATE NOCASE, PropertyType)";

namespace {

// The UTF-8 of a text in a buffer kept for reuse; its size.
qsizetype utf8Into(QStringView text, QByteArray& buffer)
{
    // A UTF-16 unit takes at most three bytes of UTF-8 (a surrogate pair, two units, takes four),
    // so ten units need at most 30 bytes; the buffer only grows.
    if (buffer.size() < text.size() * 3)
        buffer.resize(text.size() * 3);
    char* out = buffer.data();
    qsizetype i = 0;
    // Leading ASCII is copied byte for byte; the encoder takes over only from the first other
    // character.
    for (; i < text.size() && text[i].unicode() < 0x80; ++i)
        *out++ = char(text[i].unicode());
    if (i < text.size())
        out = QStringEncoder(QStringEncoder::Utf8).appendToBuffer(out, text.sliced(i));
    return out - buffer.constData();
}

} // namespace

void bindCell(sqlite3_stmt* stmt, int index, const QVariant& v, QByteArray* buffer)
{
    if (!v.isValid() || v.isNull() || v.typeId() == QMetaType::Nullptr) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob64(stmt, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
        return;
    }
    // True is stored as -1 and false as 0.
    case QMetaType::Bool: sqlite3_bind_int(stmt, index, v.toBool() ? -1 : 0); return;
    // Whole numbers read as they are held, without the general conversion.
    case QMetaType::Short: sqlite3_bind_int64(stmt, index, *static_cast<const short*>(v.constData())); return;
    case QMetaType::UShort: sqlite3_bind_int64(stmt, index, *static_cast<const ushort*>(v.constData())); return;
    case QMetaType::Int: sqlite3_bind_int64(stmt, index, *static_cast<const int*>(v.constData())); return;
    case QMetaType::UInt: sqlite3_bind_int64(stmt, index, *static_cast<const uint*>(v.constData())); return;
    case QMetaType::LongLong: sqlite3_bind_int64(stmt, index, *static_cast<const qlonglong*>(v.constData())); return;
    case QMetaType::UChar: sqlite3_bind_int64(stmt, index, *static_cast<const uchar*>(v.constData())); return;
    case QMetaType::Char: sqlite3_bind_int64(stmt, index, v.toLongLong()); return;
    case QMetaType::Double:
    case QMetaType::Float: sqlite3_bind_double(stmt, index, v.toDouble()); return;
    case QMetaType::QString:
        if (buffer) {
            // UTF-8 into the caller's buffer, which outlives the step.
            const qsizetype size = utf8Into(*static_cast<const QString*>(v.constData()), *buffer);
            // SQLITE_STATIC binds the buffer without a copy, so binding a second string through
            // the same buffer overwrites the first; each parameter needs its own buffer.
            sqlite3_bind_text64(stmt, index, buffer->constData(), sqlite3_uint64(size), SQLITE_STATIC, SQLITE_UTF8);
            return;
        }
        [[fallthrough]];
    default: {
        const QByteArray t = v.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the temporary t may go at once.
        sqlite3_bind_text64(stmt, index, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
}

QVariant readCell(sqlite3_stmt* stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL: return vb::Null();
    case SQLITE_INTEGER: {
        const qint64 n = sqlite3_column_int64(stmt, column);
        // Integers that fit 32 bits come back as qint32, wider ones as double: 3000000000 becomes
        // 3e9, exact only up to 2^53.
        return n >= INT32_MIN && n <= INT32_MAX ? QVariant::fromValue(qint32(n)) : QVariant::fromValue(double(n));
    }
    case SQLITE_FLOAT: return sqlite3_column_double(stmt, column);
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
        return QByteArray(data, sqlite3_column_bytes(stmt, column));
    }
    default:
        // This also covers text columns; their length is read after sqlite3_column_text.
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                                 sqlite3_column_bytes(stmt, column));
    }
}

} // namespace dao
