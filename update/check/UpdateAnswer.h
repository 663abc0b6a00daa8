#pragma once
// The update server's answer: an XML document with the root "app" and the
// elements "name", "version", "download" and, optionally, "sha256".

#include <QByteArray>
#include <QString>

#include <optional>

struct UpdateAnswer {
    std::optional<QString> name;
    std::optional<QString> version;
    std::optional<QString> download;
    std::optional<QString> sha256;
};

// Longer answers are no answer.
inline constexpr qint64 MaxUpdateAnswerBytes = 1024 * 1024;

// False when the bytes are no XML document (or too long); a missing element
// stays unset.
bool ParseUpdateAnswer(const QByteArray& bytes, UpdateAnswer& answer);
// The same on a file; False when it cannot be read.
bool ReadUpdateAnswer(const QString& path, UpdateAnswer& answer);
