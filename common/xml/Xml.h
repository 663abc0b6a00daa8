#pragma once
// Loading XML with readable errors, and XPath with variables.
// Outside text never goes into a query string: it is bound as a variable
// ($name) through XPathArgs, so a quote in it cannot change the query.

#include <QString>
#include <pugixml.hpp>

#include <initializer_list>
#include <memory>
#include <utility>

namespace xml {

struct LoadResult {
    bool ok = false;
    QString error;   // "line L, column C: description" when !ok
    int line = 0;
    int column = 0;
};

// Parses text (UTF-8 or UTF-16 as QString) into doc; doc is reset first.
LoadResult loadText(pugi::xml_document& doc, const QString& text);
LoadResult loadBytes(pugi::xml_document& doc, const QByteArray& bytes);
// The largest file loadFile reads unless told otherwise: well above any
// XML file of the suite (an object library, a catalogue, a language file).
constexpr qint64 MaxFileBytes = 64LL * 1024 * 1024;
// Reads and parses a file; a missing or unreadable file, one that is no
// regular file (a pipe would keep the reader waiting) and one larger than
// maxBytes are errors too, named in the user's language. Only what the
// file holds is read.
LoadResult loadFile(pugi::xml_document& doc, const QString& path, qint64 maxBytes = MaxFileBytes);

// Serialises a node (or whole document) as UTF-8 text.
QString toText(const pugi::xml_node& node, bool indent = true);

// Named text variables for an XPath query.
using XPathArgs = std::initializer_list<std::pair<const char*, QString>>;

// Compiles query with the variables declared; a query that does not compile
// yields an empty result, never an exception.
pugi::xpath_node_set select(const pugi::xml_node& context, const char* query, XPathArgs args = {});
pugi::xml_node selectFirst(const pugi::xml_node& context, const char* query, XPathArgs args = {});

// Attribute text as QString, "" when missing.
QString attr(const pugi::xml_node& node, const char* name);
QString text(const pugi::xml_node& node);
inline QString qs(const char* utf8) { return QString::fromUtf8(utf8); }
inline std::string utf8(const QString& s) { return s.toStdString(); }

} // namespace xml
