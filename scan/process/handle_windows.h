// Windows handles closed exactly once, waits bounded by a deadline, and the
// text of Windows' own errors.
#pragma once

#include <windows.h>

#include <string_view>

#include "scan/common/error.h"
#include "scan/process/deadline.h"

namespace velmora {

// Owns one handle; closes it exactly once.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& o) noexcept : h_(o.release()) {}
    Handle& operator=(Handle&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = o.release();
        }
        return *this;
    }
    ~Handle() { reset(); }
    HANDLE get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }
    HANDLE release() {
        HANDLE h = h_;
        h_ = nullptr;
        return h;
    }
    void reset() {
        if (h_) CloseHandle(h_);
        h_ = nullptr;
    }

private:
    HANDLE h_ = nullptr;
};

// Milliseconds left until the deadline, for the wait functions.
DWORD remainingMs(Deadline deadline);

// "<what>: <Windows' text for GetLastError()>".
Error lastError(std::string_view what);

}  // namespace velmora
