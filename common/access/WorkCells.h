#pragma once
// A work database's cells on their way into SQLite and back: how a value
// is bound to a statement and what a stored cell reads as. The work
// table's statements, shared by the template that makes it and the store
// that recognises it.

#include <QByteArray>
#include <QVariant>

struct sqlite3_stmt;

namespace dao {

// The work table and its index as the template makes them (and as SQLite
// keeps their text).
extern const char* const kWorkTableSql;
extern const char* const kWorkIndexSql;

// Binds a value: Null, a blob, an integer (a Boolean as -1 or 0), a real,
// or a text (anything else as its text). A text goes through buffer when
// one is given, which must outlive the statement's step; else SQLite
// copies it.
void bindCell(sqlite3_stmt* stmt, int index, const QVariant& value, QByteArray* buffer = nullptr);

// A stored cell as every read gives it: Null, a 32-bit integer (a double
// beyond), a double, a blob or a text.
QVariant readCell(sqlite3_stmt* stmt, int column);

} // namespace dao
