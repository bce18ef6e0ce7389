// Recordings and replays: the file's reader and writer, and the headless program recording a
// scripted run and playing it back to the same digests and transcript, reporting where an edited
// recording goes another way, and refusing what it cannot play with one line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>

#include <fmt/format.h>

#include "app/replay/recording.h"
#include "engine/services/sqlite_prefs.h"
#include "tests/app/run_program.h"

namespace fs = std::filesystem;
using app::replay::Event;
using app::replay::RecordingParse;

namespace {

// Checks the recording format in memory through its parser and formatters, then has the headless
// program record a scripted fight and replay it. The ReplayRun fixture keeps scripts, recordings
// and data folders in one temporary directory. Its recordBout makes the recording that the tests
// replay, edit, cut short or try on another saved game. Runs are judged by exit code and output: 0
// for a replay that matches, 1 for one that diverges, 2 for a refusal. The transcript goes to
// standard output and the verdict to standard error, so a test can drop one to compare the other.
RecordingParse parseText(const std::string& text) {
    std::istringstream in(text);
    return app::replay::parseRecording(in);
}

// A valid header for the tests to add frame lines to. It ends in a line break, so a frame line can
// be appended directly, and it carries the current game version.
std::string headerText() {
    app::replay::Header h;
    h.game = std::string(app::replay::gameVersion());
    h.scene = "GamePlay";
    h.quickFight = true;
    return app::replay::formatHeader(h);
}

TEST(RecordingFile, EventsWrittenOutReadBackTheSame) {
    app::replay::Frame f;
    f.number = 12;
    f.delta = 0.017352;
    // Takes the event by value, so e can be changed and added again without touching the one
    // already stored.
    const auto add = [&](Event e) { f.events.push_back(std::move(e)); };
    Event e;
    e.kind = Event::Kind::Key;
    // A name with spaces, which has to come back as one word of the line.
    e.name = "pad stick left";
    e.down = true;
    add(e);
    e = {};
    e.kind = Event::Kind::Pointer;
    e.pointer = 3;
    e.phase = engine::PointerPhase::Drag;
    // Neither 190.123456f nor 0.1f is a short exact decimal, so too few written digits would
    // change the value.
    e.position = {190.123456f, 0.1f};
    add(e);
    e = {};
    e.kind = Event::Kind::Scroll;
    e.position = {5.0f, 6.0f};
    e.delta = {0.0f, -60.0f};
    add(e);
    e = {};
    e.kind = Event::Kind::Random;
    // 1e-300 is far below the range of a float, so it would come back as 0 if the draws passed
    // through one.
    e.draws = {1.0, 0.1, 1e-300};
    add(e);
    e = {};
    e.kind = Event::Kind::Call;
    e.name = "UI Canvas";
    e.operation = "SetCoins";
    // The same call is added four times with a whole number, a text, a float and a bool, because
    // the type of the argument has to survive along with its value.
    e.arg = 250;
    add(e);
    // The text holds the characters that mean something in a recording line: quotes, the ';'
    // between events, '#' and a backslash.
    e.arg = std::string("say \"hi\"; # not a comment \\ end");
    add(e);
    e.arg = 0.25f;
    add(e);
    e.arg = true;
    add(e);
    e = {};
    e.kind = Event::Kind::Note;
    // The line break has to be escaped, since a frame is written as a single line.
    e.name = "script line 3: click \"playerComboButton\"\nsecond line";
    add(e);
    // These kinds are written with nothing but the kind set.
    for (const Event::Kind k : {Event::Kind::AdClose, Event::Kind::PointerUsed, Event::Kind::TouchSeen}) {
        e = {};
        e.kind = k;
        add(e);
    }
    e = {};
    e.kind = Event::Kind::SetInt;
    e.name = "Desktop_Fullscreen";
    e.value = -1;
    add(e);
    e = {};
    e.kind = Event::Kind::App;
    e.down = true;
    add(e);

    const std::string line = app::replay::formatFrame(f);
    // formatFrame adds no line break of its own. The number on the end line becomes the
    // recording's length, 12 here.
    const RecordingParse parsed = parseText(headerText() + line + "\n12 end\n");
    ASSERT_TRUE(parsed.recording) << parsed.error << "\n" << line;
    ASSERT_EQ(parsed.recording->frames.size(), 1u);
    const app::replay::Frame& back = parsed.recording->frames[0];
    EXPECT_EQ(back.delta, f.delta);
    // Formatting the parsed frame again compares all that is written for its events at once; the
    // checks below look at the values themselves.
    EXPECT_EQ(app::replay::formatFrame(back), line);
    ASSERT_EQ(back.events.size(), f.events.size());
    // Numbers come back bit for bit, texts byte for byte.
    EXPECT_EQ(back.events[1].position.x, 190.123456f);
    EXPECT_EQ(back.events[3].draws, f.events[3].draws);
    // The calls take indexes 4 to 7 in the order they were added, so 5 is the one with the text
    // and 8 is the note.
    EXPECT_EQ(std::get<std::string>(back.events[5].arg), "say \"hi\"; # not a comment \\ end");
    EXPECT_EQ(back.events[8].name, f.events[8].name);
    EXPECT_EQ(parsed.recording->length, 12);
    EXPECT_EQ(parsed.recording->header.scene, "GamePlay");
    EXPECT_TRUE(parsed.recording->header.quickFight);
}

TEST(RecordingFile, ABadFileIsRefusedNamingTheLineAtFault) {
    const std::string head = headerText();
    const int firstFrameLine = static_cast<int>(std::count(head.begin(), head.end(), '\n')) + 1;
    struct Case {
        std::string text;
        int line;
        std::string says;
    };
    // A missing end is reported at the line after the last one, where it would have stood. A frame
    // number that goes down is reported at the later of the two lines.
    const Case cases[] = {
        {"", 1, "empty"},
        {"hello\n", 1, "not a wrestle recording"},
        {head.substr(0, head.find("seed")), 4, "no \"seed\""},
        {head + "5 key down d\n", firstFrameLine + 1, "without its \"end\" line"},
        {head + "5 key down d\n60 hash 00112233", firstFrameLine + 1, "not a digest"},
        {head + "5 kick\n5 end\n", firstFrameLine, "\"kick\" is not an event"},
        {head + "5 pointer 0 down 12\n5 end\n", firstFrameLine, "pointer"},
        {head + "5 key down \"d\n5 end\n", firstFrameLine, "quote is not closed"},
        {head + "5 key down d;\n5 end\n", firstFrameLine, "ends in ';'"},
        {head + "5 key down d\n4 key up d\n5 end\n", firstFrameLine + 1, "go up"},
        {head + "5 key down d\n5 end\n6 key up d\n", firstFrameLine + 2, "nothing may follow"},
        {head + "5 key down d; dt 0.1\n5 end\n", firstFrameLine, "dt must come first"},
        {head + "5 key down d\nx key up d\n5 end\n", firstFrameLine + 1, "not a frame number"},
        {head + "x key up d\n5 end\n", firstFrameLine, "not a setting of the header"},
        {head + "seed 4\n5 end\n", firstFrameLine, "given twice"},
        // A quoted name holding a line break or another control character is told in escapes.
        {head + "\"x\\ny\" 1\n5 end\n", firstFrameLine, "\"x\\ny\" is not a setting of the header"},
        {head + "5 key down d\n\"6\\r\" key up d\n5 end\n", firstFrameLine + 1, "\"6\\r\" is not a frame number"},
        {head + "5 \"ki\x08\\nck\" 1\n5 end\n", firstFrameLine, "\"ki\\x08\\nck\" is not an event"},
    };
    for (const Case& c : cases) {
        const RecordingParse parsed = parseText(c.text);
        EXPECT_FALSE(parsed.recording) << c.text;
        EXPECT_EQ(parsed.problem, RecordingParse::Problem::Malformed) << c.text;
        EXPECT_THAT(parsed.error, testing::StartsWith("line " + std::to_string(c.line) + ": ")) << c.text;
        EXPECT_THAT(parsed.error, testing::HasSubstr(c.says)) << c.text;
        // Without the cast, bytes above 0x7f would be negative where char is signed, and would
        // count as control characters.
        EXPECT_TRUE(std::none_of(parsed.error.begin(), parsed.error.end(),
                                 [](char ch) { return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f; }))
            << "one printable line: " << parsed.error;
    }
}

// ---- the program

using Result = app_testing::ProgramRun;

class ReplayRun : public testing::Test {
protected:
    ReplayRun() {
        // The random number keeps test processes running at the same time out of each other's
        // folders.
        dir = fs::temp_directory_path() / ("wrestle-replay-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
    }
    ~ReplayRun() override { fs::remove_all(dir); }

    // Standard output and standard error together, on a fresh data folder of its own unless one is
    // named; `only` keeps one of them ("2>/dev/null": the transcript, ">/dev/null": the verdict).
    Result run(const std::string& args, const std::string& data = {}, const std::string& only = {}) {
        // Unnamed folders are data1, data2 and so on, so no run starts from the saved game of the
        // one before.
        const fs::path d = data.empty() ? dir / ("data" + std::to_string(++runs_)) : fs::path(data);
        // The braces keep the redirection in only to the program itself, apart from whatever
        // runCommand does with the whole command's output.
        return app_testing::runCommand("{ " + std::string(WRESTLE_BINARY) + " --headless --data-dir " + d.string() + " " +
                                       args + " " + only + "; }");
    }
    Result transcriptOf(const std::string& args, const std::string& data = {}) { return run(args, data, "2>/dev/null"); }
    Result verdictOf(const std::string& args, const std::string& data = {}) { return run(args, data, ">/dev/null"); }
    std::string file(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before its path is handed to a program.
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }
    // A file that can't be opened reads as an empty string.
    std::string read(const std::string& path) {
        std::ifstream in(path);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The recording with its line `from` replaced by `to` (the first line starting so).
    std::string edited(const std::string& recording, const std::string& from, const std::string& to) {
        std::string text = read(recording);
        // Searching from the line break on finds the text only at the start of a line, so "60
        // hash" is not found inside "660 hash". The first line of the file can't be matched this
        // way.
        const auto at = text.find("\n" + from);
        EXPECT_NE(at, std::string::npos) << from;
        // Only the matched text is replaced: the line break before it and the rest of the line
        // stay. If nothing matched, the expectation above has failed and the copy is written
        // unchanged.
        if (at != std::string::npos) text.replace(at + 1, from.size(), to);
        // Each edit gets a file of its own, because a test may make several before it replays the
        // first.
        return file("edited" + std::to_string(++edits_) + ".rec", text);
    }
    // The scripted bout (12 s of the quick fight, seed 3) with a click, keys, the controller and a random draw in it, recorded.
    std::string recordBout(Result& transcript, const std::string& data = {}) {
        const std::string script = file("bout.txt",
                                        "5.2 click pauseBtn\n5.6 click ResumeButton\n"
                                        "5.8 pointer down 190 170\n5.85 pointer drag 280 170\n7.0 pointer up 280 170\n"
                                        "7.1 key down j\n7.9 key up j\n8.0 pad down x\n8.6 pad up x\n"
                                        "8.7 random 0\n9.0 pointer down 1180 95\n10.5 pointer up 1180 95\n"
                                        "11.0 call Player0 TakeDamage 20\n");
        // The name is the same on each call, so a second bout in one test overwrites the first
        // unless that is moved away.
        const std::string rec = (dir / "bout.rec").string();
        // At 60 frames a second, 12 seconds make 720 frames, the number the tests look for at the
        // end of the recording.
        transcript = transcriptOf("--quick-fight --seed 3 --seconds 12 --script " + script + " --record " + rec, data);
        return rec;
    }
    // Returns the frame number that starts the first line containing holding, or -1 if there is
    // none. The text is used as a regular expression, and [^\n]* keeps the match within one line.
    static long frameOfFirstLine(const std::string& text, const std::string& holding) {
        std::smatch m;
        const std::regex line("\n([0-9]+) [^\n]*" + holding);
        return std::regex_search(text, m, line) ? std::stol(m[1]) : -1;
    }

    fs::path dir;

private:
    int runs_ = 0;
    int edits_ = 0;
};

TEST_F(ReplayRun, AScriptedRunReplaysToTheSameDigestsAndTheSameTranscript) {
    Result recorded;
    const std::string rec = recordBout(recorded);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.out;
    const std::string text = read(rec);
    // The script's click went in as what it does, a press and release through the pointer; the
    // controller's button and the draw are there too.
    EXPECT_THAT(text, testing::ContainsRegex("pointer 0 down [0-9.]+ [0-9.]+; pointer 0 up"));
    // The name is quoted in the file because it holds a space.
    EXPECT_THAT(text, testing::HasSubstr("key down \"pad x\""));
    EXPECT_THAT(text, testing::HasSubstr("random 0\n"));
    EXPECT_THAT(text, testing::HasSubstr("call Player0 TakeDamage int 20\n"))
        << "the call is there, without the damage line it wrote: the replayed call writes it again";
    EXPECT_THAT(text, testing::HasSubstr("\n720 hash "));
    EXPECT_THAT(text, testing::EndsWith("\n720 end\n"));

    const Result replayed = transcriptOf("--replay " + rec);
    EXPECT_EQ(replayed.exitCode, 0);
    EXPECT_EQ(replayed.out, recorded.out) << "the replay's transcript is the recorded run's, line for line";
    // Two equal transcripts would prove little if the script had done nothing; these lines show
    // that the pause happened and the script ran without problems.
    EXPECT_THAT(recorded.out, testing::HasSubstr("paused at"));
    EXPECT_THAT(recorded.out, testing::HasSubstr("0 script problems, 0 errors"));
    // The run above threw standard error away, so a second replay is needed to see the verdict.
    const Result verdict = verdictOf("--replay " + rec);
    EXPECT_EQ(verdict.exitCode, 0);
    // One digest each 60 frames gives 720 / 60 = 12.
    EXPECT_EQ(verdict.out, "replay: 720 frames, 12 hashes matched\n");
}

TEST_F(ReplayRun, ARecordingEditedByOneInputStopsAtTheFirstDigestAfterIt) {
    Result recorded;
    const std::string rec = recordBout(recorded);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.out;
    const std::string text = read(rec);
    const long stickDown = frameOfFirstLine(text, "pointer 0 down 190 170");
    const long punchDown = frameOfFirstLine(text, "pointer 0 down 1180 95");
    ASSERT_GT(stickDown, 0);
    ASSERT_GT(punchDown, 0);
    // Rounds a frame up to the next multiple of 60, where a digest stands. Frame 350 gives 409 /
    // 60 * 60 = 360 in whole numbers, and frame 360 stays 360, since a digest on the same frame
    // already shows the change.
    const auto firstDigestFrom = [](long frame) { return (frame + 59) / 60 * 60; };
    struct Edit {
        const char* what;
        std::string from, to;
        long diverges;
    };
    // The recording puts a note with the script line before the input it caused. The search text
    // must hold both, as edited matches from the start of the line; this press is the script's
    // third line.
    const std::string stick = std::to_string(stickDown) + " note \"script line 3: pointer down 190 170\"; pointer 0 down 190 170";
    const std::string punch = std::to_string(punchDown) + " note \"script line 11: pointer down 1180 95\"; pointer 0 down 1180 95";
    const Edit edits[] = {
        {"the joystick pressed 30 units further right", stick,
         std::to_string(stickDown) + " note \"script line 3: pointer down 190 170\"; pointer 0 down 220 170",
         firstDigestFrom(stickDown)},
        {"the punch pressed a frame later", punch,
         std::to_string(punchDown + 1) + " note \"script line 11: pointer down 1180 95\"; pointer 0 down 1180 95",
         firstDigestFrom(punchDown + 1)},
    };
    for (const Edit& e : edits) {
        ASSERT_NE(text.find(e.from), std::string::npos) << e.from << "\n" << text;
        const Result r = verdictOf("--replay " + edited(rec, e.from, e.to));
        EXPECT_EQ(r.exitCode, 1) << e.what << "\n" << r.out;
        // The digest 60 frames earlier still matched, which shows that the edit changed nothing
        // before its own frame.
        EXPECT_THAT(r.out, testing::StartsWith(fmt::format("replay: diverged at frame {}, after matching at frame {} (recorded ",
                                                           e.diverges, e.diverges - 60)))
            << e.what;
        EXPECT_EQ(app_testing::countOf(r.out, "\n"), 1) << "one line: " << r.out;
    }
}

TEST_F(ReplayRun, ARecordingThatCannotBePlayedIsRefusedWithOneLine) {
    Result recorded;
    const std::string rec = recordBout(recorded);
    ASSERT_EQ(recorded.exitCode, 0) << recorded.out;
    const std::string text = read(rec);
    const std::string version(app::replay::gameVersion());
    // A full recording ends in a line break, so this counts its lines. The last two are the digest
    // and the end of frame 720. Cutting before that digest leaves frameLines - 2 lines, and the
    // missing end is reported at the next one, frameLines - 1. The other cut keeps 12 characters
    // from there, "720 hash " and three of the digest, so the broken line has that same number.
    const int frameLines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    struct Case {
        const char* what;
        std::string recording;
        std::string says;
    };
    const Case cases[] = {
        {"another format", edited(rec, "format 1", "format 2"), "the recording is in format 2; this game reads format 1"},
        {"another game version", edited(rec, "game " + version, "game 0.0.1"),
         "made by game version 0.0.1; this is version " + version},
        {"cut short", file("cut.rec", text.substr(0, text.rfind("720 hash"))),
         fmt::format("line {}: the recording stops without its \"end\" line", frameLines - 1)},
        {"cut in the middle of a line", file("cut-mid.rec", text.substr(0, text.rfind("720 hash") + 12)),
         fmt::format("line {}: ", frameLines - 1)},
        {"garbled", edited(rec, "60 hash", "60 hsah"), "\"hsah\" is not an event"},
        {"not a recording", file("other.rec", "5.0 click PlayButton\n"), "line 1: this is not a wrestle recording"},
    };
    for (const Case& c : cases) {
        const Result r = run("--replay " + c.recording);
        EXPECT_EQ(r.exitCode, 2) << c.what << "\n" << r.out;
        EXPECT_THAT(r.out, testing::HasSubstr(c.says)) << c.what;
        // Both streams are read here, so a single line also means that no transcript was begun.
        EXPECT_EQ(app_testing::countOf(r.out, "\n"), 1) << c.what << ": one line, and no run: " << r.out;
    }
    // A recording that cannot be written stops the run before it starts.
    const Result unwritable = run("--quick-fight --seconds 1 --record " + dir.string());
    EXPECT_EQ(unwritable.exitCode, 2) << unwritable.out;
    EXPECT_EQ(unwritable.out, "wrestle: cannot write the recording " + dir.string() + "\n");
    // The options the recording fixes cannot be given beside it.
    for (const char* fixed : {"--seed 4", "--quick-fight", "--script x.txt", "--frames 10", "--record y.rec"}) {
        // Each option is tried on its own, so the refusal of one can't hide that another was
        // accepted.
        const Result r = run("--replay " + rec + " " + fixed);
        EXPECT_EQ(r.exitCode, 2) << fixed << "\n" << r.out;
        EXPECT_EQ(app_testing::countOf(r.out, "\n"), 1) << fixed << "\n" << r.out;
    }
}

TEST_F(ReplayRun, TheHeaderHoldsTheStartingStoreAndAReplayNeedsThatStoreAndKeepsIt) {
    // A saved game with coins in it; the bout is recorded on one copy of it and replayed on another.
    const fs::path saved = dir / "saved", copy = dir / "copy";
    {
        // The block closes the store before its folder is copied, so the coins are in the file by
        // then.
        engine::SqlitePrefs store(engine::prefsFileIn(saved));
        store.setInt("Coin", 4000);
    }
    // The copy is taken before the bout is recorded, because that run plays on the saved folder
    // and may change it, while a replay needs the store as it was at the start.
    fs::copy(saved, copy, fs::copy_options::recursive);
    Result onSaved, onFresh;
    const std::string rec = (dir / "saved.rec").string();
    // Moved out of the way, as the next recordBout writes to the same name.
    fs::rename(recordBout(onSaved, saved.string()), rec);
    ASSERT_EQ(onSaved.exitCode, 0) << onSaved.out;
    const std::string freshRec = recordBout(onFresh);
    const auto storeOf = [this](const std::string& recording) {
        const std::string text = read(recording);
        // The 7 skips the line break and "store ", and the 16 characters after them are the
        // digest.
        return text.substr(text.find("\nstore ") + 7, 16);
    };
    // Both bouts use the same script and seed, so the difference comes from the store they started
    // on.
    EXPECT_NE(storeOf(rec), storeOf(freshRec)) << "the digest tells the saved game from a fresh one";

    // On another saved game (a fresh one) the replay is refused before it starts, saying why.
    const Result refused = run("--replay " + rec);
    EXPECT_EQ(refused.exitCode, 2) << refused.out;
    EXPECT_THAT(refused.out, testing::HasSubstr("is not the one the recording started from"));
    // The message must quote the digest from the recording, so a player can tell which store it
    // wants.
    EXPECT_THAT(refused.out, testing::HasSubstr(storeOf(rec)));
    EXPECT_EQ(app_testing::countOf(refused.out, "\n"), 1) << refused.out;

    // On the saved game it began on it plays, and twice: a replay never changes the saved game.
    for (int i = 0; i < 2; ++i) {
        const Result r = verdictOf("--replay " + rec, copy.string());
        EXPECT_EQ(r.exitCode, 0) << r.out;
        EXPECT_EQ(r.out, "replay: 720 frames, 12 hashes matched\n");
    }
    engine::SqlitePrefs after(engine::prefsFileIn(copy));
    // The count matters as well as the coins: a replay that saved a key of its own would leave
    // more than the one written at the start.
    EXPECT_EQ(after.all().size(), 1u);
    EXPECT_EQ(after.getInt("Coin"), 4000);
}

}  // namespace
