/*
 * Hashes bytes in fixed blocks and compares size and hash with an earlier stamp to tell whether a
 * file has changed. A stamp may come from one whole buffer while ChangedOnDisk adds whatever each
 * read returns, so the two agree only because Add regroups its input into equal blocks. The hash
 * rests on std::hash, which promises equal results only within one run of the program.
 */
#include "engine/FileStamp.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace ravelto {

void ByteHash::AddBlock(std::string_view block) {
    const std::uint64_t h = std::hash<std::string_view>{}(block);
    hash_ = (hash_ ^ h) * 0x100000001b3ull + (hash_ >> 29);
}

void ByteHash::Add(std::string_view bytes) {
    size_ += bytes.size();
    if (!pending_.empty()) {
        // With 65,000 bytes pending and 1,000 arriving, 536 complete the block of 65,536 and the
        // remaining 464 become the new pending_.
        const std::size_t take = std::min(Block - pending_.size(), bytes.size());
        pending_.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        // Without this return, the assign at the end would replace the pending bytes with the
        // empty rest.
        if (pending_.size() < Block)
            return;
        AddBlock(pending_);
        pending_.clear();
    }
    while (bytes.size() >= Block) {
        AddBlock(bytes.substr(0, Block));
        bytes.remove_prefix(Block);
    }
    pending_.assign(bytes);
}

std::uint64_t ByteHash::Value() const {
    // The last, short block counts with the size, so that bytes cut after a
    // full block differ from the same bytes with an empty tail.
    const std::uint64_t tail = std::hash<std::string_view>{}(pending_);
    return (hash_ ^ tail) * 0x100000001b3ull + size_;
}

FileStamp StampOf(const ByteHash& hash) {
    return {true, hash.Size(), hash.Value()};
}

FileStamp StampOf(std::string_view bytes) {
    ByteHash hash;
    hash.Add(bytes);
    return StampOf(hash);
}

bool ChangedOnDisk(const FileStamp& stamp, const std::string& path) {
    if (!stamp.Known)
        return false;
    // O_NONBLOCK keeps the open from waiting on a pipe that has no writer; the S_ISREG test then
    // turns the pipe away.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // A different size settles the answer without reading the file.
    if (static_cast<std::uint64_t>(st.st_size) != stamp.Size) {
        ::close(fd);
        return true;
    }
    ByteHash hash;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            return false;
        }
        if (got == 0)
            break;
        hash.Add(std::string_view(buffer, static_cast<std::size_t>(got)));
    }
    ::close(fd);
    // The size is compared again because the file can grow or shrink while it is being read.
    return StampOf(hash).Hash != stamp.Hash || hash.Size() != stamp.Size;
}

} // namespace ravelto
