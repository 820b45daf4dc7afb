#pragma once
// Bytes handed on in pieces of a fixed buffer's size, so that a page or an
// exchange file is written out without being held whole in memory first.
#include <charconv>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace ravelto {

class Output {
public:
    Output() = default;
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    virtual ~Output() = default;

    void Append(std::string_view text) {
        if (text.size() > sizeof buffer_ - used_) {
            Drain();
            if (text.size() >= sizeof buffer_) {
                Put(text);
                return;
            }
        }
        std::memcpy(buffer_ + used_, text.data(), text.size());
        used_ += text.size();
    }
    void Append(char c) {
        if (used_ == sizeof buffer_)
            Drain();
        buffer_[used_++] = c;
    }
    void AppendNumber(std::size_t n) {
        char digits[24];
        const char* end = std::to_chars(digits, digits + sizeof digits, n).ptr;
        Append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    }
    // Hands on what the buffer holds; called once more when all is written.
    void Drain() {
        if (used_ > 0)
            Put(std::string_view(buffer_, used_));
        used_ = 0;
    }

protected:
    virtual void Put(std::string_view bytes) = 0;

private:
    char buffer_[1 << 16];
    std::size_t used_ = 0;
};

// An Output that collects everything in a string.
class StringOutput final : public Output {
public:
    explicit StringOutput(std::string& into) : into_(into) {}
    ~StringOutput() override { Drain(); }

protected:
    void Put(std::string_view bytes) override { into_ += bytes; }

private:
    std::string& into_;
};

} // namespace ravelto
