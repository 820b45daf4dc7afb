#pragma once
// What a file held when the program last read or wrote it, so that a change
// made by another program in between is noticed before it is written over.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ravelto {

// A hash of bytes given in pieces of any size: the same bytes give the same
// hash however they are cut.
class ByteHash {
public:
    void Add(std::string_view bytes);
    std::uint64_t Value() const; // of everything added so far
    std::uint64_t Size() const { return size_; }

private:
    static constexpr std::size_t Block = 1 << 16;
    void AddBlock(std::string_view block);

    std::uint64_t hash_ = 0;
    std::uint64_t size_ = 0;
    std::string pending_; // the bytes of the block not yet full
};

struct FileStamp {
    bool Known = false; // a file was read or written
    std::uint64_t Size = 0;
    std::uint64_t Hash = 0;
};

FileStamp StampOf(std::string_view bytes);
FileStamp StampOf(const ByteHash& hash);

// Whether the file at path no longer holds what stamp describes: its size or
// the hash of its bytes differ. A file that is gone, cannot be read or is no
// regular file counts as unchanged here (writing it loses nothing or fails
// on its own), and so does any file when nothing is known.
bool ChangedOnDisk(const FileStamp& stamp, const std::string& path);

} // namespace ravelto
