// A folder on a filesystem without a free byte, for saves that fail for want of space. Where
// the test may mount (root), the folder is a small tmpfs, mounted in a mount namespace of the
// test's own thread and filled to its last block: write() fails with ENOSPC, as on a full
// disk. Elsewhere the same refusal comes from a file-size limit of 0 bytes with SIGXFSZ
// ignored: write() fails with EFBIG.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <array>
#include <cerrno>
#include <csignal>
#include <string>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace sonteva::window_test {

class FullDisk {
public:
    // The file that takes the last free blocks, kept in the folder while it is full.
    static constexpr const char* kFiller = ".filler";

    // `folder` must exist and be empty; it holds what the test writes before Fill().
    explicit FullDisk(const QString& folder) : folder_(QFile::encodeName(folder).toStdString()) {
        // A namespace of this thread's own, so that the mount is seen by nobody else and goes
        // with the test; made once.
        static const bool ownNamespace =
            ::unshare(CLONE_NEWNS) == 0 &&
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        mounted_ = ownNamespace &&
                   ::mount("sonteva-test", folder_.c_str(), "tmpfs", 0, "size=256k,mode=0777") == 0;
    }
    ~FullDisk() {
        Release();
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // From now on no file gets a byte more.
    void Fill() {
        if (full_) return;
        full_ = true;
        if (mounted_) {
            const std::string filler = folder_ + "/" + kFiller;
            const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const std::array<char, 4096> block{};
            while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
            }
            if (fd >= 0) ::close(fd);
            return;
        }
        ::getrlimit(RLIMIT_FSIZE, &limit_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit none{0, limit_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &none);
    }

    // The space back.
    void Release() {
        if (!full_) return;
        full_ = false;
        if (mounted_) {
            ::unlink((folder_ + "/" + kFiller).c_str());
            return;
        }
        ::setrlimit(RLIMIT_FSIZE, &limit_);
        std::signal(SIGXFSZ, oldHandler_);
    }

    // The error a write meets while the folder is full.
    int Errno() const { return mounted_ ? ENOSPC : EFBIG; }

private:
    std::string folder_;
    bool mounted_ = false;
    bool full_ = false;
    rlimit limit_{};
    void (*oldHandler_)(int) = SIG_DFL;
};

}  // namespace sonteva::window_test
