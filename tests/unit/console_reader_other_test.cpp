/*
 * Checks that StdinLineReader returns each line with its line end, then an unfinished last line,
 * then empty strings for good. Real standard input is swapped for a pipe, so these tests change
 * state that the whole process shares and rely on PipedStdin to restore it.
 */
#include "scan/console/console_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

namespace velmora {
namespace {

// Puts a pipe in place of standard input for the life of the object; the
// writer end is closed once `text` is written, which ends the input.
class PipedStdin {
public:
    explicit PipedStdin(const std::string& text) {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        saved_ = dup(STDIN_FILENO);
        // Standard input is now a second handle on the read end, so the first can be closed.
        dup2(fds[0], STDIN_FILENO);
        close(fds[0]);
        // A pipe holds a limited amount, so a long text written on the test's own thread could
        // block before any reading starts.
        writer_ = std::thread([fd = fds[1], text] {
            std::size_t done = 0;
            while (done < text.size()) {
                // One write may take only part of the text, hence the loop.
                const ssize_t n = write(fd, text.data() + done, text.size() - done);
                if (n <= 0) break;
                done += static_cast<std::size_t>(n);
            }
            close(fd);
        });
    }
    ~PipedStdin() {
        writer_.join();
        // Puts the old input back and thereby closes the pipe's read end.
        dup2(saved_, STDIN_FILENO);
        close(saved_);
    }

private:
    int saved_ = -1;
    std::thread writer_;
};

TEST(StdinLineReader, ReadsLineByLineThenWhatIsLeftThenNothing) {
    PipedStdin in("yes\r\n\nlast without end");
    StdinLineReader reader;
    EXPECT_EQ(reader.readLine(), "yes\r\n");
    EXPECT_EQ(reader.readLine(), "\n");
    EXPECT_EQ(reader.readLine(), "last without end");
    EXPECT_EQ(reader.readLine(), "");
    EXPECT_EQ(reader.readLine(), "");
}

TEST(StdinLineReader, ReadsALineLongerThanItsBufferWhole) {
    const std::string longLine(10000, 'n');
    PipedStdin in(longLine + "\nnext\n");
    StdinLineReader reader;
    EXPECT_EQ(reader.readLine(), longLine + "\n");
    EXPECT_EQ(reader.readLine(), "next\n");
}

TEST(StdinLineReader, EmptyInputReadsAsNothing) {
    PipedStdin in("");
    StdinLineReader reader;
    EXPECT_EQ(reader.readLine(), "");
}

}  // namespace
}  // namespace velmora
