// Reading a child's standard output and standard error while it runs, from
// pipes whose reading end is overlapped, so that a read can be abandoned.
#pragma once

#include <windows.h>

#include <chrono>
#include <string>
#include <string_view>

#include "scan/process/deadline.h"
#include "scan/process/handle_windows.h"
#include "scan/process/line_splitter.h"

namespace velmora {

// When the output read so far is complete, and how long the child may then
// take to end by itself; without `complete` the output is never complete.
struct OutputWatch {
    bool (*complete)(std::string_view output) = nullptr;
    std::chrono::milliseconds grace{0};
};

// How the wait for a child ended.
enum class Ending { exited, deadline, afterOutput };

// Reads the child's output into `out` while it runs, until the child ends,
// the deadline comes or, once the output is complete, its grace has passed.
Ending collectOutput(HANDLE pipe, HANDLE process, const OutputWatch& watch, std::string& out,
                     Deadline deadline);

// Hands the lines of the child's standard error on while it runs, reading
// on a thread of its own so that the child never waits on a full pipe.
class ErrorLineReader {
public:
    // The lines are bounded as kErrorLineLimit and kErrorTotalLimit say.
    ErrorLineReader(Handle pipe, const LineSink& sink);
    ErrorLineReader(const ErrorLineReader&) = delete;
    ErrorLineReader& operator=(const ErrorLineReader&) = delete;
    ~ErrorLineReader() { finish(); }

    // Takes what is already in the pipe and ends the thread: a grandchild
    // may hold the writing end open after the child has ended.
    void finish();

private:
    static DWORD WINAPI run(void* self);
    void readAll();

    Handle pipe_;
    Handle readDone_;
    Handle stop_;
    LineSplitter lines_;
    Handle thread_;
};

}  // namespace velmora
