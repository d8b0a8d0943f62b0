// Saves killed part way (SIGKILL, which no code of the save can answer):
// the old file is whole, and the next save leaves nothing behind that the
// killed one made, whether it was killed at a chosen step or at whatever
// moment a loop of saves had reached. A save still running keeps its
// temporary file. The saves run in save_kill_probe, which says when it has
// reached its step: the kills wait for that, not for a time.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "font/font.h"
#include "tests/font_check.h"
#include "tests/temp_dir.h"

namespace {

struct Probe {
    pid_t pid = -1;
    int out = -1;  // its standard output
};

Probe start_probe(const std::string& path, const std::string& stop, bool named) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]), close(fds[1]);
        execl(SAVE_KILL_PROBE, SAVE_KILL_PROBE, path.c_str(), stop.c_str(), named ? "named" : "unnamed",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    return {pid, fds[0]};
}

// Waits (up to a minute) for the probe to write `line` `count` times.
bool wait_for(const Probe& p, const std::string& line, int count) {
    std::string text;
    char c;
    while (count > 0) {
        pollfd fd{p.out, POLLIN, 0};
        if (poll(&fd, 1, 60000) != 1 || read(p.out, &c, 1) != 1) return false;
        if (c != '\n') {
            text += c;
            continue;
        }
        if (text != line) return false;
        text.clear();
        --count;
    }
    return true;
}

void kill_probe(Probe& p) {
    kill(p.pid, SIGKILL);
    int status;
    waitpid(p.pid, &status, 0);
    close(p.out);
    p = Probe{};
}

// The probe's font, or the test's old one.
bool is_probe_font(const SDL_Font& f) { return IsUniformFont(f, 50, 50, 0, 7); }
bool is_old_font(const SDL_Font& f) { return IsUniformFont(f, 3, 3, 0, 1); }

void save_uniform(const std::string& path, int size, int fill) {
    SDL_Font font;
    SDL_zero(&font);
    SDL_init_font(&font, size, size, fill);
    SDL_ClearError();
    SDL_write_font(&font, path.c_str());
    EXPECT_STREQ(SDL_GetError(), "");
    SDL_free_font(&font);
}

}  // namespace

TEST(SaveKill, TheNextSaveRemovesWhatAKilledSaveLeft) {
    struct Case {
        const char* stop;
        int waits;  // announcements to wait for
    };
    for (bool named : {false, true}) {
        for (const Case& c : {Case{"write", 1}, Case{"fsync", 1}, Case{"rename", 1}, Case{"saved", 1},
                              Case{"saved", 2}, Case{"saved", 3}}) {
            // Each killed at its step, and each loop killed after its saves
            // at wherever its next save had got to, five times.
            for (int round = 0; round < (std::string(c.stop) == "saved" ? 5 : 1); ++round) {
                SCOPED_TRACE(::testing::Message() << c.stop << " x" << c.waits << (named ? ", named" : ", unnamed")
                                                  << ", round " << round);
                TempDir dir;
                const std::string path = dir.file("font.mxf");
                save_uniform(path, 3, 1);
                Probe p = start_probe(path, std::string(c.stop) == "saved" ? "loop" : c.stop, named);
                ASSERT_GE(p.pid, 0);
                ASSERT_TRUE(wait_for(p, c.stop, c.waits));
                kill_probe(p);
                SDL_Font font;
                SDL_zero(&font);
                // The old file, or a whole save of the probe's.
                ASSERT_TRUE(SDL_read_font(&font, path.c_str())) << SDL_GetError();
                EXPECT_TRUE(std::string(c.stop) == "saved" ? is_old_font(font) || is_probe_font(font)
                                                           : is_old_font(font));
                if (std::string(c.stop) == "rename") {  // the finished copy, under its temporary name
                    EXPECT_EQ(dir.entries().size(), 2u);
                }
                save_uniform(path, 4, 2);
                EXPECT_EQ(dir.entries(), std::vector<std::string>{"font.mxf"});
                ASSERT_TRUE(SDL_read_font(&font, path.c_str()));
                EXPECT_TRUE(IsUniformFont(font, 4, 4, 0, 2));
                SDL_free_font(&font);
            }
        }
    }
}

// A save that is still at work keeps its temporary file through another
// save in the folder; once it is gone, the next save removes the file.
TEST(SaveKill, ARunningSavesFileIsLeftAlone) {
    for (bool named : {false, true}) {
        SCOPED_TRACE(named ? "named" : "unnamed");
        TempDir dir;
        const std::string path = dir.file("font.mxf");
        save_uniform(path, 3, 1);
        Probe p = start_probe(path, "rename", named);
        ASSERT_TRUE(wait_for(p, "rename", 1));
        const std::vector<std::string> with_temporary = dir.entries();
        ASSERT_EQ(with_temporary.size(), 2u);
        save_uniform(dir.file("other.mxf"), 4, 2);
        std::vector<std::string> expected = with_temporary;
        expected.push_back("other.mxf");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(dir.entries(), expected);
        kill_probe(p);
        save_uniform(dir.file("other.mxf"), 4, 2);
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"font.mxf", "other.mxf"}));
    }
}
