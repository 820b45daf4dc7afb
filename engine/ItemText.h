#pragma once
// The text of an item: most texts are their bytes in the page as they stand,
// so the item only looks at them there; a text that cleaning changed, or that
// the user or a translation replaced, is a copy of its own. Read like a
// std::string_view; assigning any string makes a copy.
//
// A view looks into the document's Source: the document moves its views along
// when it is copied or moved, and whatever replaces the bytes of Source must
// move them too (Document::MoveViews).
//
// It takes 12 bytes: the address in two halves and the size (a text below
// 4 GiB), whether the bytes are its own in the address's top bit, which no
// address of a Linux process sets.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ravelto {

class ItemText {
public:
    ItemText() noexcept = default;
    ItemText(std::string_view text) { Copy(text); }
    ItemText(const std::string& text) : ItemText(std::string_view(text)) {}
    ItemText(const char* text) : ItemText(std::string_view(text)) {}
    ItemText(const ItemText& other) { other.IsView() ? Look(other) : Copy(other); }
    ItemText(ItemText&& other) noexcept : low_(other.low_), high_(other.high_), size_(other.size_) {
        other.low_ = other.high_ = other.size_ = 0;
    }
    ~ItemText() { Free(); }

    ItemText& operator=(const ItemText& other) {
        if (this != &other) {
            ItemText copy(other);
            Swap(copy);
        }
        return *this;
    }
    ItemText& operator=(ItemText&& other) noexcept {
        ItemText taken(std::move(other));
        Swap(taken);
        return *this;
    }
    ItemText& operator=(std::string_view text) {
        ItemText copy(text);
        Swap(copy);
        return *this;
    }
    ItemText& operator=(const std::string& text) { return *this = std::string_view(text); }
    ItemText& operator=(const char* text) { return *this = std::string_view(text); }

    // Bytes that outlive the text, looked at where they are.
    static ItemText View(std::string_view bytes) {
        ItemText text;
        text.Point(bytes.data(), Fit(bytes.size()), false);
        return text;
    }
    bool IsView() const noexcept { return (high_ & OwnBit) == 0 && size_ != 0; }

    const char* data() const noexcept {
        const char* const at = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(
            (static_cast<std::uint64_t>(high_ & ~OwnBit) << 32) | low_));
        return at ? at : "";
    }
    std::size_t size() const noexcept { return size_; }
    std::size_t length() const noexcept { return size(); }
    bool empty() const noexcept { return size() == 0; }
    std::string_view view() const noexcept { return {data(), size()}; }
    operator std::string_view() const noexcept { return view(); }
    operator std::string() const { return std::string(view()); }
    std::string str() const { return std::string(view()); }

    const char* begin() const noexcept { return data(); }
    const char* end() const noexcept { return data() + size(); }
    char operator[](std::size_t i) const noexcept { return data()[i]; }
    char front() const noexcept { return data()[0]; }
    char back() const noexcept { return data()[size() - 1]; }

    std::size_t find(std::string_view what, std::size_t from = 0) const noexcept {
        return view().find(what, from);
    }
    std::size_t find(char c, std::size_t from = 0) const noexcept { return view().find(c, from); }
    std::size_t find_first_of(std::string_view set, std::size_t from = 0) const noexcept {
        return view().find_first_of(set, from);
    }
    std::size_t rfind(char c, std::size_t from = std::string_view::npos) const noexcept {
        return view().rfind(c, from);
    }
    std::string_view substr(std::size_t from, std::size_t count = std::string_view::npos) const {
        return view().substr(from, count);
    }
    bool starts_with(std::string_view prefix) const noexcept { return view().starts_with(prefix); }
    bool ends_with(std::string_view suffix) const noexcept { return view().ends_with(suffix); }
    int compare(std::string_view other) const noexcept { return view().compare(other); }

    ItemText& operator+=(std::string_view more) { return *this = str().append(more); }
    ItemText& operator+=(char c) { return *this = str().append(1, c); }

    // A view into the bytes [from, from + count) becomes one into the same
    // bytes at to; any other text stays as it is.
    void MoveView(const char* from, std::size_t count, const char* to) noexcept {
        const char* const at = data();
        if (IsView() && at >= from && at + size() <= from + count)
            Point(to + (at - from), size_, false);
    }

    friend bool operator==(const ItemText& a, std::string_view b) noexcept { return a.view() == b; }
    friend bool operator==(const ItemText& a, const ItemText& b) noexcept {
        return a.view() == b.view();
    }
    friend bool operator==(const ItemText& a, const std::string& b) noexcept {
        return a.view() == std::string_view(b);
    }
    friend bool operator==(const ItemText& a, const char* b) noexcept {
        return a.view() == std::string_view(b);
    }
    friend std::string operator+(const ItemText& a, std::string_view b) {
        return a.str().append(b);
    }
    friend std::string operator+(std::string_view a, const ItemText& b) {
        return std::string(a).append(b.view());
    }
    friend std::string operator+(const ItemText& a, char b) { return a.str().append(1, b); }
    friend std::string operator+(char a, const ItemText& b) {
        return std::string(1, a).append(b.view());
    }

    friend std::ostream& operator<<(std::ostream& out, const ItemText& text) {
        return out << text.view();
    }

private:
    static constexpr std::uint32_t OwnBit = 0x80000000u;

    static std::uint32_t Fit(std::size_t size) {
        if (size > 0xFFFFFFFFu)
            throw std::length_error("a text of 4 GiB or more");
        return static_cast<std::uint32_t>(size);
    }
    void Point(const char* at, std::uint32_t size, bool own) noexcept {
        const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(at));
        low_ = static_cast<std::uint32_t>(address);
        high_ = static_cast<std::uint32_t>(address >> 32) | (own ? OwnBit : 0);
        size_ = size;
    }
    void Copy(std::string_view text) {
        if (text.empty())
            return;
        const std::uint32_t size = Fit(text.size());
        char* own = new char[size];
        text.copy(own, size);
        Point(own, size, true);
    }
    void Look(const ItemText& other) noexcept {
        low_ = other.low_;
        high_ = other.high_;
        size_ = other.size_;
    }
    void Free() noexcept {
        if (high_ & OwnBit)
            delete[] data();
    }
    void Swap(ItemText& other) noexcept {
        std::swap(low_, other.low_);
        std::swap(high_, other.high_);
        std::swap(size_, other.size_);
    }

    // The address's low and high 32 bits (the top one telling a copy of its
    // own) and the number of bytes.
    std::uint32_t low_ = 0;
    std::uint32_t high_ = 0;
    std::uint32_t size_ = 0;
};

static_assert(sizeof(ItemText) == 12);

} // namespace ravelto
