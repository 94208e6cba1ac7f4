/*
 * Runs lookupProgram against an in-memory list of files, so the test alone decides what exists. A
 * test builds a FakeFiles, hands its probe to the lookup with a context of search path, extension
 * list and current folder, and compares the found path or the error text. The probe's lambdas
 * point back at the FakeFiles, which therefore has to outlive the call. It also logs the paths it
 * is asked about, so a test can check where the lookup looked.
 */
#include "scan/process/program_lookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace velmora {
namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values other than
// EOF, which a plain char can hold.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// A file system of listed files, names compared without regard to case.
class FakeFiles {
public:
    explicit FakeFiles(std::vector<std::string> files) {
        for (auto& f : files) files_.insert(lower(f));
    }
    FileProbe probe() {
        return {
            .isFile = [this](const std::string& p) {
                // Logged in the caller's spelling, before folding, so a test can inspect the exact
                // path.
                asked.push_back(p);
                return files_.count(lower(p)) > 0;
            },
            .sameFile = [](const std::string& a, const std::string& b) {
                // Identity here is the path text without case: two spellings of one path match,
                // while equal names in two folders do not.
                return lower(a) == lower(b);
            },
        };
    }
    std::vector<std::string> asked;

private:
    std::set<std::string> files_;
};

const char kPath[] = "C:\\Windows\\system32;C:\\Windows;C:\\Tools\\";

TEST(LookupProgramTest, FirstPathFolderHoldingTheNameWins) {
    struct Case {
        const char* name;
        std::vector<std::string> files;
        const char* found;
    };
    const Case cases[] = {
        {"reg.exe", {"C:\\Windows\\system32\\reg.exe", "C:\\Tools\\reg.exe"},
         "C:\\Windows\\system32\\reg.exe"},
        {"clip.exe", {"C:\\Tools\\clip.exe"}, "C:\\Tools\\clip.exe"},  // no doubled backslash
        {"rundll32", {"C:\\Windows\\system32\\rundll32.exe"},
         "C:\\Windows\\system32\\rundll32.exe"},
        // Extensions in PATHEXT order, within the first folder that has one.
        {"tool", {"C:\\Windows\\tool.bat", "C:\\Windows\\tool.com", "C:\\Tools\\tool.exe"},
         "C:\\Windows\\tool.com"},
        // A name that already ends in a listed extension is tried as it is first.
        {"a.exe", {"C:\\Windows\\a.exe.com", "C:\\Windows\\a.exe"}, "C:\\Windows\\a.exe"},
        {"a.exe", {"C:\\Windows\\a.exe.com"}, "C:\\Windows\\a.exe.com"},
        // Without a listed extension only the extended names count.
        {"data.txt", {"C:\\Windows\\data.txt", "C:\\Tools\\data.txt.exe"},
         "C:\\Tools\\data.txt.exe"},
    };
    for (const auto& c : cases) {
        FakeFiles fs(c.files);
        auto got = lookupProgram(c.name, {kPath, ".COM;.EXE;.BAT;.CMD", "C:\\Users\\me"}, fs.probe());
        ASSERT_TRUE(got.ok()) << c.name << ": " << got.error().text();
        // Compared with case, unlike the file set: `rundll32` must come back with `.exe` although
        // the extension list spells it `.EXE`.
        EXPECT_EQ(got.value(), c.found) << c.name;
    }
}

TEST(LookupProgramTest, NotFoundOnPath) {
    // The copies sit where a relative entry or the current folder would lead. The one in
    // C:\Users\me does not turn the plain not-found error into the current-folder one.
    FakeFiles fs({"C:\\Users\\me\\reg.exe", "reg.exe", ".\\reg.exe", "bin\\reg.exe"});
    // Relative PATH entries and the current folder never supply a program.
    auto got = lookupProgram("reg.exe", {".;bin;;C:bin;\\bin;C:\\Windows", "", "C:\\Users\\me"},
                             fs.probe());
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().text(), "\"reg.exe\": executable file not found in %PATH%");
    // `C:bin` depends on the drive's own current folder, so the prefix includes the backslash:
    // `C:bin\reg.exe` would fail this check.
    for (const auto& p : fs.asked) EXPECT_TRUE(p.starts_with("C:\\")) << p;
}

TEST(LookupProgramTest, DifferentFileInTheCurrentFolderFailsTheLookup) {
    FakeFiles fs({"C:\\Windows\\system32\\clip.exe", "C:\\Users\\me\\clip.exe"});
    auto got = lookupProgram("clip.exe", {kPath, "", "C:\\Users\\me"}, fs.probe());
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().text(),
              "\"clip.exe\": a different file of that name is in the current folder");

    // Another extension counts too: "clip" would find clip.com here.
    FakeFiles other({"C:\\Windows\\system32\\clip.exe", "C:\\Users\\me\\clip.com"});
    EXPECT_FALSE(lookupProgram("clip", {kPath, "", "C:\\Users\\me"}, other.probe()).ok());
}

TEST(LookupProgramTest, CurrentFolderOnPathIsTheSameFile) {
    FakeFiles fs({"C:\\Windows\\system32\\clip.exe"});
    // The current folder differs from the search path entry only by case, so sameFile treats both
    // clip.exe paths as one file, and the result keeps the search path's spelling.
    auto got = lookupProgram("clip.exe", {kPath, "", "C:\\Windows\\System32"}, fs.probe());
    ASSERT_TRUE(got.ok()) << got.error().text();
    EXPECT_EQ(got.value(), "C:\\Windows\\system32\\clip.exe");
}

TEST(LookupProgramTest, PathEntriesInQuotesAndUncFolders) {
    FakeFiles fs({"C:\\Program Files\\Tool\\t.exe", "\\\\srv\\share\\u.exe"});
    // Quotes around an entry are dropped before joining, and a folder starting with two
    // backslashes counts as absolute.
    const ProgramLookupContext ctx{"\"C:\\Program Files\\Tool\";\\\\srv\\share", "", "C:\\"};
    EXPECT_EQ(lookupProgram("t.exe", ctx, fs.probe()).value(), "C:\\Program Files\\Tool\\t.exe");
    EXPECT_EQ(lookupProgram("u", ctx, fs.probe()).value(), "\\\\srv\\share\\u.exe");
}

TEST(LookupProgramTest, NameWithAFolderIsTakenAsItIs) {
    FakeFiles fs({"C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe",
                  "D:\\apps\\x.exe"});
    const ProgramLookupContext ctx{"", "", "C:\\"};
    EXPECT_EQ(lookupProgram("C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe", ctx,
                            fs.probe())
                  .value(),
              "C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe");
    // A name with a folder still gets extensions tried: `D:\apps\x` becomes `D:\apps\x.exe`.
    EXPECT_EQ(lookupProgram("D:\\apps\\x", ctx, fs.probe()).value(), "D:\\apps\\x.exe");
    auto missing = lookupProgram("D:\\apps\\y.exe", ctx, fs.probe());
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().text(), "\"D:\\apps\\y.exe\": file does not exist");
    EXPECT_FALSE(lookupProgram("", ctx, fs.probe()).ok());
}

}  // namespace
}  // namespace velmora
