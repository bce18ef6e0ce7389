// What comes from outside: files read whole only when they are regular and small enough, and
// addresses shown in the log without control characters, user or password.
#include "engine/platform/outside.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace {

namespace fs = std::filesystem;

TEST(LoggableTest, ControlCharactersAndCredentialsNeverReachTheLog) {
    const struct {
        std::string given, shown;
    } cases[] = {
        {"https://example.test/promo", "https://example.test/promo"},
        {"https://x.test/a\n0.000 error forged line", "https://x.test/a\\x0a0.000 error forged line"},
        {"http://x.test/\r\x1b[2J\x7f", "http://x.test/\\x0d\\x1b[2J\\x7f"},
        {"http://player:s3cret@host.test:8080/rc.json", "http://***@host.test:8080/rc.json"},
        {"https://token@host.test", "https://***@host.test"},
        {"http://host.test/path?mail=a@b.test", "http://host.test/path?mail=a@b.test"},
        {"http://u:p@host.test could not be reached: refused", "http://***@host.test could not be reached: refused"},
        {"no address at all, just@text", "no address at all, just@text"},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::loggable(c.given), c.shown) << c.given;
}

TEST(LoggableTest, OnlyTheSchemeOfAnAddressIsLowerCased) {
    EXPECT_EQ(engine::withLowerCaseScheme("HTTP://Host.Test/RC.json"), "http://Host.Test/RC.json");
    EXPECT_EQ(engine::withLowerCaseScheme("HtTpS://h/x"), "https://h/x");
    EXPECT_EQ(engine::withLowerCaseScheme("Configs/RC.json"), "Configs/RC.json");
    EXPECT_EQ(engine::withLowerCaseScheme("./A://b"), "./A://b");
}

class ReadRegularFileTest : public testing::Test {
protected:
    ReadRegularFileTest() {
        dir_ = fs::temp_directory_path() / ("wrestle-outside-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir_);
    }
    ~ReadRegularFileTest() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(ReadRegularFileTest, TakesOnlyARegularFileUpToTheLimit) {
    std::ofstream(dir_ / "ok.txt") << "0.5 click x\n";
    std::ofstream(dir_ / "big.txt") << std::string(101, 'x');
    ASSERT_EQ(mkfifo((dir_ / "pipe").c_str(), 0600), 0);
    const struct {
        fs::path file;
        std::string error;  // empty: read
    } cases[] = {
        {dir_ / "ok.txt", ""},
        {dir_ / "big.txt", "is larger than 100 bytes"},
        {dir_, "is a folder, not a file"},
        {dir_ / "pipe", "is not a regular file"},  // opening it for reading must not wait for a writer
        {"/dev/zero", "is not a regular file"},
        {dir_ / "missing", "cannot be opened: No such file or directory"},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto text = engine::readRegularFile(c.file, 100, error);
        EXPECT_EQ(error, c.error) << c.file;
        EXPECT_EQ(text.has_value(), c.error.empty()) << c.file;
        if (text) {
            EXPECT_EQ(*text, "0.5 click x\n");
        }
    }
}

}  // namespace
