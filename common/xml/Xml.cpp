/*
 * Parses XML from bytes, text or a file with pugixml, turning a parse failure into a message with
 * a 1-based line and column, and runs XPath queries whose outside values are bound as variables.
 * loadText and loadFile both end in loadBytes; loadFile first opens the path through the
 * regular-file check and reads at most maxBytes. select compiles each query against a fresh
 * variable set, and selectFirst, attr and text are thin wrappers over it and pugixml's accessors.
 */
#include "common/xml/Xml.h"

#include "common/vb/RegularFile.h"

#include <QFile>

#include <sstream>
#include <vector>

namespace xml {

namespace {

// pugixml reports a byte offset; turn it into a 1-based line and column.
void locate(const QByteArray& bytes, ptrdiff_t offset, int& line, int& column)
{
    line = 1;
    column = 1;
    const qsizetype end = std::min<qsizetype>(offset, bytes.size());
    for (qsizetype i = 0; i < end; ++i) {
        if (bytes[i] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
}

} // namespace

LoadResult loadBytes(pugi::xml_document& doc, const QByteArray& bytes)
{
    // Reset first, so a failed parse leaves an empty document rather than the previous one.
    doc.reset();
    LoadResult r;
    const pugi::xml_parse_result pr = doc.load_buffer(bytes.constData(), size_t(bytes.size()),
                                                     pugi::parse_default | pugi::parse_declaration);
    if (pr) {
        r.ok = true;
        return r;
    }
    locate(bytes, pr.offset, r.line, r.column);
    r.error = QString("line %1, column %2: %3").arg(r.line).arg(r.column).arg(QString::fromUtf8(pr.description()));
    return r;
}

LoadResult loadText(pugi::xml_document& doc, const QString& text)
{
    return loadBytes(doc, text.toUtf8());
}

LoadResult loadFile(pugi::xml_document& doc, const QString& path, qint64 maxBytes)
{
    QFile f;
    const vb::FileOpening opening = vb::OpenRegularFileForReading(path, f, maxBytes);
    QByteArray bytes;
    QString refused;
    // Three refusals, in order: the opening failed (missing, not a regular file, too large); the
    // bounded read failed (path plus Qt's error text); or the read ended with more than maxBytes,
    // reported with the opening's mode as TooLarge.
    if (!opening.opened())
        refused = vb::FileOpeningText(path, opening);
    else if (!vb::ReadBounded(f, maxBytes, bytes))
        refused = QString("%1: %2").arg(path, f.errorString());
    else if (bytes.size() > maxBytes) // grown past the bound since it was opened
        refused = vb::FileOpeningText(path, {vb::FileOpening::Result::TooLarge, opening.mode, 0, maxBytes});
    if (!refused.isEmpty()) {
        // A refused file leaves the document empty too, as a failed parse does in loadBytes.
        doc.reset();
        LoadResult r;
        r.error = refused;
        return r;
    }
    LoadResult r = loadBytes(doc, bytes);
    // The parser's "line L, column C: ..." gets the path in front, so the message names the file.
    if (!r.ok)
        r.error = path + ": " + r.error;
    return r;
}

QString toText(const pugi::xml_node& node, bool indent)
{
    std::ostringstream out;
    // A document node is written through save, any other node through print; format_raw puts
    // everything on one line, and "  " is the indent.
    if (node.type() == pugi::node_document)
        static_cast<const pugi::xml_document&>(node).save(out, "  ", indent ? pugi::format_default : pugi::format_raw);
    else
        node.print(out, "  ", indent ? pugi::format_default : pugi::format_raw);
    return QString::fromStdString(out.str());
}

pugi::xpath_node_set select(const pugi::xml_node& context, const char* query, XPathArgs args)
{
    pugi::xpath_variable_set vars;
    std::vector<std::string> values;
    // The reserve keeps earlier strings from moving while later ones are appended; each value is
    // bound as a string variable under its own name.
    values.reserve(args.size());
    for (const auto& [name, value] : args) {
        values.push_back(value.toStdString());
        vars.set(name, values.back().c_str());
    }
    // pugixml is built with exceptions: a bad query throws while compiling.
    try {
        // Compiling with vars lets $name in the query resolve; a query naming an undeclared
        // variable fails to compile, and !q covers a failed compile that does not throw.
        pugi::xpath_query q(query, &vars);
        if (!q)
            return {};
        return q.evaluate_node_set(context);
    } catch (const pugi::xpath_exception&) {
        return {};
    }
}

pugi::xml_node selectFirst(const pugi::xml_node& context, const char* query, XPathArgs args)
{
    const pugi::xpath_node_set set = select(context, query, args);
    // Nothing matched gives a null xml_node, which tests false and whose accessors yield empty
    // values.
    return set.empty() ? pugi::xml_node() : set.first().node();
}

QString attr(const pugi::xml_node& node, const char* name)
{
    return QString::fromUtf8(node.attribute(name).value());
}

QString text(const pugi::xml_node& node)
{
    // text() reads the node's first character-data child; a node without one gives "".
    return QString::fromUtf8(node.text().get());
}

} // namespace xml
