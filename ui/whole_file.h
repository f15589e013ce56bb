// Files written whole or not at all: the bytes go to a new file beside the old one, every
// step of the writing is checked, and only a file written to its last byte replaces the old
// one, which otherwise stays as it was.
#pragma once

#include <QByteArray>
#include <QString>

namespace sonteva {

// Writes `bytes` to `path`. Empty when written; else the reason, in the system's words ("No
// space left on device"), and the file at `path` is as it was before.
QString WriteWholeFile(const QString& path, const QByteArray& bytes);

}  // namespace sonteva
