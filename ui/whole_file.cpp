#include "ui/whole_file.h"

#include <QSaveFile>
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>

#include <unistd.h>
#endif

namespace sonteva {

QString WriteWholeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    // write() may only fill Qt's buffer, and commit() writes what is left in it while closing
    // without looking at the result: the bytes are pushed to the file by flush(), which says
    // when they did not all get there (a full disk, a quota, a file-size limit).
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return why;
    }
#ifdef Q_OS_UNIX
    // Filesystems that hand out their blocks late (network ones, some with compression) tell
    // of a missing block only here. A filesystem that cannot sync answers EINVAL: nothing
    // was lost.
    if (::fsync(file.handle()) != 0 && errno != EINVAL) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        file.cancelWriting();
        return why;
    }
#endif
    if (!file.commit()) return file.errorString();
    return {};
}

}  // namespace sonteva
