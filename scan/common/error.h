// Error values: one line of text, optionally wrapping a cause.
// Nothing in the main flow throws; operations return Result<T> or Error.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace velmora {

class [[nodiscard]] Error {
public:
    // The empty Error means "no error".
    Error() = default;

    static Error New(std::string text) {
        Error e;
        e.node_ = std::make_shared<const Node>(Node{std::move(text), nullptr});
        return e;
    }

    // Wrap(prefix, cause) has the text prefix + cause.text(), as in
    // "could not read scan output: %w"; the cause stays attached.
    static Error Wrap(std::string_view prefix, const Error& cause) {
        Error e;
        e.node_ = std::make_shared<const Node>(
            Node{std::string(prefix) + cause.text(), cause.node_});
        return e;
    }

    explicit operator bool() const { return node_ != nullptr; }

    const std::string& text() const {
        static const std::string none;
        return node_ ? node_->text : none;
    }

    // The wrapped error, or the empty Error.
    Error cause() const {
        Error e;
        if (node_) e.node_ = node_->cause;
        return e;
    }

    // True when this error, or any error it wraps, is the very value
    // `target` (identity, never text).
    bool is(const Error& target) const {
        if (!target.node_) return false;
        for (auto n = node_; n; n = n->cause)
            if (n == target.node_) return true;
        return false;
    }

private:
    struct Node {
        std::string text;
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
