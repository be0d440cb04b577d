// The app started as a user or a script would start it, with what went wrong before: a broken
// locale, a script that is no file, outputs that cannot be written, a frame too large to hold.
// Each row runs the headless binary and reads its exit code and its log.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

const std::string kBinary = std::string(ORVALE_BINARY_DIR) + "/orvale-play";

class AppCommandLineTest : public ::testing::Test {
protected:
    AppCommandLineTest() {
        dir = std::filesystem::temp_directory_path() / ("orvale-command-line-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~AppCommandLineTest() override { std::filesystem::remove_all(dir); }

    // Runs the app in `dir` with `environment` before it and `arguments` after it; the exit code.
    int Run(const std::string& environment, const std::string& arguments) {
        const std::string command = "cd '" + dir.string() +
                                    "' && env LANG=C LC_ALL= LC_MESSAGES= " + environment + " '" + kBinary +
                                    "' --headless --data-dir data " + arguments + " >log.txt 2>&1";
        const int status = std::system(command.c_str());
        if (WIFSIGNALED(status))
            return 128 + WTERMSIG(status);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Log() const {
        std::ifstream in(dir / "log.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path dir;
};

TEST_F(AppCommandLineTest, EachFaultEndsWithACodeAndAClearMessage) {
    struct Case {
        const char* what;
        const char* environment;
        const char* arguments;
        int exitCode;
        const char* logged; // a fragment of the log; empty: anything
    } cases[] = {
        // The picture library aborted the process at the first sprite on these (a byte 0xFF).
        {"LANGUAGE that is not UTF-8", "LANGUAGE=\"$(printf '\\377')\"", "--frames 3 --screenshot a.png", 0,
         "LANGUAGE is not valid UTF-8"},
        {"LANG that is not UTF-8", "LANG=\"$(printf '\\377')\"", "--frames 3", 0, "LANG is not valid UTF-8"},
        {"LC_ALL that is not UTF-8", "LC_ALL=\"$(printf '\\377')\"", "--frames 3", 0,
         "LC_ALL is not valid UTF-8"},
        {"LC_MESSAGES that is not UTF-8", "LC_MESSAGES=\"$(printf '\\377')\"", "--frames 3", 0,
         "LC_MESSAGES is not valid UTF-8"},
        // Scripts go through the checked reader: no endless read, no empty run from a folder.
        {"a script that is an endless device", "", "--script /dev/zero", 1, "it is a device, not a file"},
        {"a script that is a folder", "", "--script .", 1, "it is a folder, not a file"},
        // A requested output that fails makes the run fail.
        {"a screenshot into a missing folder", "", "--frames 2 --screenshot missing/a.png", 1,
         "The screenshot missing/a.png could not be written"},
        {"a screenshot with no frame drawn", "", "--frames 0 --screenshot a.png", 1,
         "the run ended before a frame was drawn"},
        {"a recording onto a full disk", "", "--frames 30 --record-audio /dev/full", 1,
         "The recording /dev/full could not be written"},
        {"frame times onto a full disk", "", "--frames 2 --frame-times /dev/full", 1,
         "Frame times could not be written to /dev/full"},
        {"a frame larger than the renderer holds", "", "--size 100000x100000 --frames 1", 2,
         "larger than a frame can be (8192x8192)"},
        {"every output written", "", "--frames 2 --screenshot a.png --record-audio a.wav --frame-times t.txt",
         0, "Screenshot saved to a.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Run(c.environment, c.arguments), c.exitCode) << Log();
        EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
    }
}

} // namespace
