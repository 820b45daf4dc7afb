#pragma once
// The text of an item: most texts are their bytes in the page as they stand,
// so the item only looks at them there; a text that cleaning changed, or that
// the user or a translation replaced, is a copy of its own. Read like a
// std::string_view; assigning any string makes a copy.
//
// A view looks into the document's Source: the document moves its views along
// when it is copied or moved, and whatever replaces the bytes of Source must
// move them too (Document::MoveViews).
#include <cstddef>
#include <cstdint>
#include <ostream>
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
    ItemText(ItemText&& other) noexcept : data_(other.data_), size_(other.size_) {
        other.data_ = "";
        other.size_ = 0;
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
    static ItemText View(std::string_view bytes) noexcept {
        ItemText text;
        text.data_ = bytes.data();
        text.size_ = bytes.size() << 1;
        return text;
    }
    bool IsView() const noexcept { return (size_ & 1) == 0 && size_ != 0; }

    const char* data() const noexcept { return data_; }
    std::size_t size() const noexcept { return size_ >> 1; }
    std::size_t length() const noexcept { return size(); }
    bool empty() const noexcept { return size() == 0; }
    std::string_view view() const noexcept { return {data_, size()}; }
    operator std::string_view() const noexcept { return view(); }
    operator std::string() const { return std::string(view()); }
    std::string str() const { return std::string(view()); }

    const char* begin() const noexcept { return data_; }
    const char* end() const noexcept { return data_ + size(); }
    char operator[](std::size_t i) const noexcept { return data_[i]; }
    char front() const noexcept { return data_[0]; }
    char back() const noexcept { return data_[size() - 1]; }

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
        if (IsView() && data_ >= from && data_ + size() <= from + count)
            data_ = to + (data_ - from);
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
    void Copy(std::string_view text) {
        if (text.empty())
            return;
        char* own = new char[text.size()];
        text.copy(own, text.size());
        data_ = own;
        size_ = (text.size() << 1) | 1;
    }
    void Look(const ItemText& other) noexcept {
        data_ = other.data_;
        size_ = other.size_;
    }
    void Free() noexcept {
        if (size_ & 1)
            delete[] data_;
    }
    void Swap(ItemText& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
    }

    // The bytes, and their number times two, plus one for a copy of its own.
    const char* data_ = "";
    std::size_t size_ = 0;
};

} // namespace ravelto
