#include "update/check/UpdateAnswer.h"

#include "common/vb/RegularFile.h"

#include <QFile>

#include <pugixml.hpp>

namespace {

std::optional<QString> firstText(const pugi::xml_document& document, const char* path)
{
    const pugi::xpath_node node = document.select_node(path);
    if (!node)
        return std::nullopt;
    return QString::fromUtf8(node.node().text().get());
}

} // namespace

bool ParseUpdateAnswer(const QByteArray& bytes, UpdateAnswer& answer)
{
    if (bytes.size() > MaxUpdateAnswerBytes)
        return false;
    pugi::xml_document document;
    if (!document.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size())))
        return false;
    answer.name = firstText(document, "/app/name");
    answer.version = firstText(document, "/app/version");
    answer.download = firstText(document, "/app/download");
    answer.sha256 = firstText(document, "/app/sha256");
    return true;
}

bool ReadUpdateAnswer(const QString& path, UpdateAnswer& answer)
{
    // Only a regular file, and only what it holds up to the bound: a pipe
    // would wait for ever, a file that grows while read would pass the bound.
    QFile file;
    QByteArray bytes;
    if (!vb::OpenRegularFileForReading(path, file, MaxUpdateAnswerBytes).opened()
        || !vb::ReadBounded(file, MaxUpdateAnswerBytes, bytes) || bytes.size() > MaxUpdateAnswerBytes)
        return false;
    return ParseUpdateAnswer(bytes, answer);
}
