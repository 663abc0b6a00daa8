#pragma once
// Writes small zip archives for tests.

#include <QByteArray>
#include <QString>

#include <vector>

namespace ziptest {

struct ZipEntry {
    QString name;
    QByteArray data;
    bool link = false; // a symbolic link whose target is data
};

// False when the archive could not be written.
bool writeZip(const QString& path, const std::vector<ZipEntry>& entries);

} // namespace ziptest
