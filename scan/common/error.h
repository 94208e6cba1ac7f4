// Error values: one line of text, optionally wrapping a cause. The
// program's own operations return Result<T> or Error and never throw. What
// the standard library throws is caught where a step can go on without it
// (a file too large for memory, a ticker thread that cannot start), and
// everything else by runGuarded at the program's entry point, which ends
// the run like any other failure.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace velmora {

// The few outcomes a caller branches on, told apart by kind, never by text.
enum class ErrorKind {
    general,
    // The default browser is Internet Explorer and no modern browser is
    // installed: the main flow then shows the link and copies it.
    onlyInternetExplorer,
    // The link is too long for Windows' URL handler and no browser's program
    // was found: the main flow then shows the link and copies it.
    noBrowserForLongLink,
};

class [[nodiscard]] Error {
public:
    // The empty Error means "no error".
    Error() = default;

    static Error New(std::string text, ErrorKind kind = ErrorKind::general) {
        Error e;
        e.node_ = std::make_shared<const Node>(Node{std::move(text), kind, nullptr});
        return e;
    }

    // Wrap("could not read scan output: ", cause) has the text of the prefix
    // followed by the cause's, and the cause's kind; the cause stays attached.
    static Error Wrap(std::string_view prefix, const Error& cause) {
        Error e;
        e.node_ = std::make_shared<const Node>(
            Node{std::string(prefix) + cause.text(), cause.kind(), cause.node_});
        return e;
    }

    explicit operator bool() const { return node_ != nullptr; }

    const std::string& text() const {
        static const std::string none;
        return node_ ? node_->text : none;
    }

    // general for the empty Error.
    ErrorKind kind() const { return node_ ? node_->kind : ErrorKind::general; }

    // The wrapped error, or the empty Error.
    Error cause() const {
        Error e;
        if (node_) e.node_ = node_->cause;
        return e;
    }

private:
    struct Node {
        std::string text;
        ErrorKind kind;
        std::shared_ptr<const Node> cause;
    };
    std::shared_ptr<const Node> node_;
};

// A value or an error, never both.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Error err) : err_(std::move(err)) {}

    bool ok() const { return !err_; }
    const Error& error() const { return err_; }
    T& value() { return *value_; }
    const T& value() const { return *value_; }

private:
    std::optional<T> value_;
    Error err_;
};

}  // namespace velmora
