// Saving a font: what each kind of path gets, as root and as another user.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>

#include "font/font.h"
#include "font/save_file.h"
#include "tests/open_descriptors.h"
#include "tests/temp_dir.h"

namespace {

constexpr size_t kFontBytes = 16 + 128 * 2 * 2 * 4;  // a 2 x 2 font

struct Fixture {
    TempDir dir;
    SDL_Font font;
    Fixture() {
        SDL_zero(&font);
        SDL_init_font(&font, 2, 2, 1);
        std::filesystem::permissions(dir.path(), std::filesystem::perms::all);  // another user saves here too
    }
    ~Fixture() { SDL_free_font(&font); }
    bool save(const std::string& path) {
        SDL_ClearError();
        SDL_write_font(&font, path.c_str());
        return std::string(SDL_GetError()).empty();
    }
};

struct stat stat_of(const std::string& path) {
    struct stat st{};
    stat(path.c_str(), &st);
    return st;
}

// The cases that hold for any user; run as the test's user and, under
// root, again as nobody.
void cases_for_any_user() {
    const int descriptors = open_descriptors();
    Fixture f;
    const std::string file = f.dir.file("font.mxf");

    // A new file: 0666 less the umask, and the umask left alone.
    const mode_t old_mask = umask(027);
    EXPECT_TRUE(f.save(file)) << SDL_GetError();
    EXPECT_EQ(stat_of(file).st_mode & 07777, 0640u);
    EXPECT_EQ(umask(old_mask), 027u);

    // A replaced file keeps its mode and its inode's place in the folder.
    chmod(file.c_str(), 0604);
    write_bytes(file, {1});
    EXPECT_TRUE(f.save(file));
    EXPECT_EQ(stat_of(file).st_mode & 07777, 0604u);
    EXPECT_EQ(read_bytes(file).size(), kFontBytes);

    // Symbolic links are followed, dangling ones too; the links stay.
    const std::string link = f.dir.file("link.mxf"), dangling = f.dir.file("dangling.mxf");
    std::filesystem::create_symlink(file, link);
    std::filesystem::create_symlink("made-through-a-link.mxf", dangling);
    write_bytes(file, {1});
    EXPECT_TRUE(f.save(link));
    EXPECT_TRUE(f.save(dangling));
    EXPECT_TRUE(std::filesystem::is_symlink(link) && std::filesystem::is_symlink(dangling));
    EXPECT_EQ(read_bytes(file).size(), kFontBytes);
    EXPECT_EQ(read_bytes(f.dir.file("made-through-a-link.mxf")).size(), kFontBytes);

    // A replaced file keeps its set-user-ID and set-group-ID bits.
    chmod(file.c_str(), 06640);
    EXPECT_TRUE(f.save(file)) << SDL_GetError();
    EXPECT_EQ(stat_of(file).st_mode & 07777, 06640u);
    chmod(file.c_str(), 0604);

    // A loop of links, or a link to itself: the loop is the cause, and the
    // links stay as they were.
    const std::string loop_a = f.dir.file("loop-a"), loop_b = f.dir.file("loop-b"), self = f.dir.file("self");
    std::filesystem::create_symlink("loop-b", loop_a);
    std::filesystem::create_symlink("loop-a", loop_b);
    std::filesystem::create_symlink("self", self);
    for (const std::string& l : {loop_a, self}) {
        EXPECT_FALSE(f.save(l));
        EXPECT_EQ(SDL_GetError(), "cannot save '" + l + "': Too many levels of symbolic links");
    }
    EXPECT_EQ(std::filesystem::read_symlink(loop_a), "loop-b");
    EXPECT_EQ(std::filesystem::read_symlink(loop_b), "loop-a");
    EXPECT_EQ(std::filesystem::read_symlink(self), "self");
    for (const std::string& l : {loop_a, loop_b, self}) std::filesystem::remove(l);

    // The longest name the file system takes.
    const std::string longest = f.dir.file(std::string(255, 'n'));
    EXPECT_TRUE(f.save(longest)) << SDL_GetError();
    EXPECT_EQ(read_bytes(longest).size(), kFontBytes);

    // A FIFO is written through: its reader gets the font, and it stays a FIFO.
    const std::string fifo = f.dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    std::vector<unsigned char> got;
    std::promise<void> read_done;
    std::future<void> done = read_done.get_future();
    std::thread reader([&] {
        got = read_bytes(fifo);
        read_done.set_value();
    });
    EXPECT_TRUE(f.save(fifo));
    // A save that never opened the FIFO leaves the reader waiting for a
    // writer: open and close a writer's end until the reader is done, so
    // that the case fails rather than hangs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready &&
           std::chrono::steady_clock::now() < deadline) {
        const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) close(fd);
    }
    EXPECT_EQ(done.wait_for(std::chrono::seconds(0)), std::future_status::ready) << "the FIFO's reader never finished";
    reader.join();
    EXPECT_EQ(got.size(), kFontBytes);
    EXPECT_TRUE(S_ISFIFO(stat_of(fifo).st_mode));

    // Devices are written through; a write error there is a failure.
    EXPECT_TRUE(f.save("/dev/null"));
    EXPECT_TRUE(S_ISCHR(stat_of("/dev/null").st_mode));
    EXPECT_FALSE(f.save("/dev/full"));
    EXPECT_STREQ(SDL_GetError(), "cannot save '/dev/full': No space left on device");

    struct Failure {
        std::string path, error;
    };
    for (const Failure& c : {Failure{f.dir.file("no/dir/font.mxf"), "No such file or directory"},
                             Failure{f.dir.path().string(), "Is a directory"}}) {
        EXPECT_FALSE(f.save(c.path));
        EXPECT_EQ(SDL_GetError(), "cannot save '" + c.path + "': " + c.error);
    }
    SDL_ClearError();
    SDL_write_font(&f.font, nullptr);
    EXPECT_STREQ(SDL_GetError(), "SDL_write_font: no path");

    // No temporary file is left anywhere.
    EXPECT_EQ(f.dir.entries(), (std::vector<std::string>{"dangling.mxf", "fifo", "font.mxf", "link.mxf",
                                                         "made-through-a-link.mxf", std::string(255, 'n')}));
    // And every descriptor a save opened is closed.
    EXPECT_EQ(open_descriptors(), descriptors);
}

// Runs fn in a child process as user and group nobody; false if it failed.
bool as_nobody(const std::function<void()>& fn) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        fn();
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

TEST(SaveFile, EachKindOfPathGetsWhatAPlainSaveWould) { cases_for_any_user(); }

TEST(SaveFile, AnotherUserGetsTheSame) {
    if (geteuid() != 0) GTEST_SKIP() << "not root: the cases above ran as this user only";
    EXPECT_TRUE(as_nobody(cases_for_any_user)) << "the cases failed as user nobody (its output is above)";
}

// Another owner, another group, or both: the replacement takes each.
TEST(SaveFile, AReplacedFileKeepsItsOwnerAndGroup) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to give the file another owner";
    struct Owner {
        uid_t uid;
        gid_t gid;
    };
    for (const Owner& o : {Owner{1234, 5678}, Owner{1234, getegid()}, Owner{geteuid(), 5678}}) {
        SCOPED_TRACE(::testing::Message() << "owner " << o.uid << ", group " << o.gid);
        Fixture f;
        const std::string file = f.dir.file("font.mxf");
        write_bytes(file, {1});
        ASSERT_EQ(chown(file.c_str(), o.uid, o.gid), 0);
        chmod(file.c_str(), 0640);
        EXPECT_TRUE(f.save(file)) << SDL_GetError();
        const struct stat st = stat_of(file);
        EXPECT_EQ(st.st_uid, o.uid);
        EXPECT_EQ(st.st_gid, o.gid);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(read_bytes(file).size(), kFontBytes);
    }
}

// Saving over another user's file that this user may write, in a folder
// this user may write (a shared folder): the replacement could not be given
// to the file's owner or group, so the save is refused, and the file keeps
// its content, owner and single name. The same for a file of this user in
// another group, and of another user in this user's group.
TEST(SaveFile, AnotherUsersFileIsRefusedAndKeptWhole) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to make the other user's file";
    struct Owner {
        uid_t uid;
        gid_t gid;
    };
    for (const Owner& o : {Owner{0, 0}, Owner{65534, 0}, Owner{0, 65534}}) {
        SCOPED_TRACE(::testing::Message() << "owner " << o.uid << ", group " << o.gid << ", saved by nobody");
        Fixture f;
        const std::string file = f.dir.file("font.mxf");
        write_bytes(file, {1, 2, 3});
        ASSERT_EQ(chown(file.c_str(), o.uid, o.gid), 0);
        chmod(file.c_str(), 0666);  // writable by everyone
        EXPECT_TRUE(as_nobody([&] {
            EXPECT_FALSE(f.save(file));
            const std::string error = SDL_GetError(), cause =
                "owned by another user or group, whom a new copy cannot be given to; the file is unchanged";
            EXPECT_EQ(error.rfind("cannot save '", 0), 0u) << error;
            EXPECT_EQ(error.substr(error.size() - std::min(error.size(), cause.size())), cause) << error;
        }));
        const struct stat st = stat_of(file);
        EXPECT_EQ(st.st_uid, o.uid);
        EXPECT_EQ(st.st_gid, o.gid);
        EXPECT_EQ(st.st_nlink, 1u);
        EXPECT_EQ(read_bytes(file), (std::vector<unsigned char>{1, 2, 3}));
        EXPECT_EQ(f.dir.entries(), std::vector<std::string>{"font.mxf"});
    }
}

// A save killed before it is done leaves the old file and nothing else.
TEST(SaveFile, AKilledSaveLeavesTheOldFileAndNoTemporary) {
    Fixture f;
    const std::string file = f.dir.file("font.mxf");
    write_bytes(file, {1, 2, 3});
    const pid_t pid = fork();
    if (pid == 0) {
        mxfont::SaveFile out(file.c_str());
        out.write("half a font", 11);
        raise(SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(read_bytes(file), (std::vector<unsigned char>{1, 2, 3}));
    EXPECT_EQ(f.dir.entries(), std::vector<std::string>{"font.mxf"});
}

// A save cut short, as on a full disk: the old file and nothing else.
TEST(SaveFile, AFailedSaveKeepsTheOldFileAndLeavesNoStray) {
    TempDir dir;
    std::string path = dir.file("font.mxf");
    write_bytes(path, {1, 2, 3});
    SDL_Font font;
    SDL_zero(&font);
    SDL_init_font(&font, 10, 10, 1);

    // Limit file size so the write fails part way, as on a full disk.
    struct rlimit old_limit;
    getrlimit(RLIMIT_FSIZE, &old_limit);
    struct rlimit small = old_limit;
    small.rlim_cur = 1000;
    auto old_handler = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    SDL_ClearError();
    SDL_write_font(&font, path.c_str());
    setrlimit(RLIMIT_FSIZE, &old_limit);
    signal(SIGXFSZ, old_handler);

    EXPECT_EQ(SDL_GetError(), "cannot save '" + path + "': File too large");
    EXPECT_EQ(read_bytes(path), (std::vector<unsigned char>{1, 2, 3}));
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"font.mxf"});

    // A path that cannot be opened writes nothing.
    SDL_ClearError();
    SDL_write_font(&font, dir.file("no/such/dir/font.mxf").c_str());
    EXPECT_EQ(SDL_GetError(), "cannot save '" + dir.file("no/such/dir/font.mxf") + "': No such file or directory");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"font.mxf"});
    SDL_free_font(&font);
}
