// The pure parts of starting the collector: the shell's file candidates, its
// arguments, the child's environment and the reading of its output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

inline constexpr std::string_view kShellName = "powershell.exe";

// "-NoProfile", "-NonInteractive", "-Command", "-": the shell reads its
// commands from standard input, where the launcher writes the script. The
// command line carries no code, no encoded text and no policy override:
// security software stops a shell started that way before it reads a line.
std::vector<std::string> shellArguments();

// The shell files to try under the Windows folder `root`, in order
// (Sysnative first: only a 32-bit process on 64-bit Windows sees it).
// Empty when root is empty.
std::vector<std::string> powershellCandidates(std::string_view root);

// The first word of the shell's command line: the System32 path for the
// Sysnative candidate under root (the path the 64-bit shell knows itself
// by; an alias on a command line reads as evasion), else program itself.
std::string shellCommandName(std::string_view program, std::string_view root);

// The environment the shell gets: `inherited` ("NAME=value" entries) in its
// order; names compare without regard to case and the last entry of a name
// wins, in its place. A SYSTEMROOT entry with `systemRoot` is added last
// when none is left.
std::vector<std::string> childEnvironment(const std::vector<std::string>& inherited,
                                          std::string_view systemRoot);

// "exit status 2"; from 65536 up in hexadecimal, as "exit status 0xc0000005".
std::string exitStatusText(std::uint32_t status);

// White space trimmed from both ends, then everything before the record
// dropped: before the first line that begins with "{" (after blanks and a
// byte-order mark), else before the first "{". Text after the record is
// kept.
std::string trimCollectorOutput(std::string_view output);

// True when the output so far ends in one whole record line, the one that
// trimCollectorOutput would return alone: the first line that begins with
// "{" (after white space and a byte-order mark), ending in "}" and a line
// feed, followed by nothing but white space. The script prints its record
// last, so such output is complete even while the shell goes on running.
bool holdsCompleteRecordLine(std::string_view output);

}  // namespace velmora
