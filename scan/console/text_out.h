// Console text output without iostreams: a sink of bytes that can be flushed.
// The program writes through StdioTextOut; tests collect into StringTextOut.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>

namespace velmora {

class TextOut {
public:
    virtual ~TextOut() = default;
    virtual void write(std::string_view text) = 0;
    // Hands everything written so far on to its destination.
    virtual void flush() = 0;
};

inline TextOut& operator<<(TextOut& out, std::string_view text) {
    out.write(text);
    return out;
}

inline TextOut& operator<<(TextOut& out, char ch) {
    out.write(std::string_view(&ch, 1));
    return out;
}

// Numbers have no text form here; without this an int would quietly
// convert to a single char.
template <typename T>
    requires std::is_arithmetic_v<T> && (!std::same_as<T, char>)
TextOut& operator<<(TextOut& out, T value) = delete;

// The bytes go to a C stream unchanged, as the C library writes them (in
// text mode on Windows, a line feed becomes CR LF there); only a Windows
// console window gets the UTF-8 text as characters (writeToConsole).
class StdioTextOut : public TextOut {
public:
    explicit StdioTextOut(std::FILE* stream) : stream_(stream) {}
    void write(std::string_view text) override;
    void flush() override;

private:
    std::FILE* stream_;
};

// Keeps everything written, and how much of it had been flushed.
class StringTextOut : public TextOut {
public:
    void write(std::string_view text) override { text_.append(text); }
    void flush() override { flushed_ = text_.size(); }

    const std::string& str() const { return text_; }
    // True when nothing has been written since the last flush.
    bool allFlushed() const { return flushed_ == text_.size(); }

private:
    std::string text_;
    std::size_t flushed_ = 0;
};

}  // namespace velmora
