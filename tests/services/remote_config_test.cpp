// Remote configuration: the boolean reading, the document, and fetches from files and from a real
// HTTP server on loopback, with every way a fetch can end.
#include "engine/platform/remote_config.h"
#include "engine/services/http_remote_config.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "tests/services/loopback_server.h"
#include "tests/support/world_fixture.h"

namespace engine {
namespace {

using testing_support::LoopbackServer;

TEST(ConfigBoolean, ReadsTheAcceptedWordsInAnyCaseAndNothingElse) {
    // The result has three outcomes: true, false, and nullopt for text that is no boolean at all.
    // Empty text counts as false, not as nullopt. Matching ignores case but covers the whole text
    // with no trimming or numeric reading, so " true", "1.0" and "yes please" all give nullopt.
    const std::vector<std::pair<std::string, std::optional<bool>>> cases{
        {"1", true},      {"true", true},   {"TRUE", true},  {"t", true},     {"Yes", true},   {"y", true},
        {"On", true},     {"0", false},     {"false", false}, {"F", false},   {"no", false},   {"N", false},
        {"OFF", false},   {"", false},      {"maybe", std::nullopt},          {"2", std::nullopt},
        {" true", std::nullopt},            {"1.0", std::nullopt},            {"yes please", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        // The quotes keep the empty string and the leading space of " true" visible in a failure
        // message.
        SCOPED_TRACE("\"" + text + "\"");
        EXPECT_EQ(parseConfigBoolean(text), expected);
    }
}

TEST(RemoteDocument, KeepsStringsBooleansAndNumbersAndRefusesEverythingElse) {
    // Every accepted value is stored as text. A string keeps its exact spelling, so "Yes" is not
    // turned into "true", while true becomes "true", 0 becomes "0" and 1.5 becomes "1.5".
    const auto good = LocalRemoteConfig::parseDocument(R"({"a": "Yes", "b": true, "c": 0, "d": 1.5, "e": false})");
    ASSERT_EQ(good.kind, LocalRemoteConfig::Download::Kind::Values);
    EXPECT_EQ(good.values, (std::map<std::string, std::string>{{"a", "Yes"}, {"b", "true"}, {"c", "0"}, {"d", "1.5"},
                                                               {"e", "false"}}));

    // One unsuitable member refuses the whole document: {"ok": "1", "b": [true]} ends in Error
    // although "ok" alone would be accepted. The detail names the offending key, here "b".
    const std::vector<std::pair<std::string, std::string>> bad{
        {"{\"a\": ", "not valid JSON"},
        {"[1, 2]", "not a JSON object"},
        {R"({"a": null})", "\"a\" is not a string, boolean or number"},
        {R"({"ok": "1", "b": [true]})", "\"b\" is not a string, boolean or number"},
        {R"({"c": {"nested": 1}})", "\"c\" is not a string, boolean or number"},
    };
    for (const auto& [text, why] : bad) {
        SCOPED_TRACE(text);
        const auto d = LocalRemoteConfig::parseDocument(text);
        EXPECT_EQ(d.kind, LocalRemoteConfig::Download::Kind::Error);
        EXPECT_THAT(d.detail, testing::HasSubstr(why));
    }
}

// A world with a real remote configuration; the test's wall clock is its own.
class RemoteConfigTest : public testing_support::WorldTest {
protected:
    // The random suffix gives each test instance its own directory, so tests running side by side
    // do not overwrite each other's rc.json.
    RemoteConfigTest() {
        dir_ = std::filesystem::temp_directory_path() / ("wrestle-remote-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir_);
    }
    ~RemoteConfigTest() override {
        // The installed service holds a clock that reads wallNow through this fixture. The world
        // therefore has to go while the fixture's members still exist; left to the base
        // destructor, it would go after wallNow was already destroyed.
        world.reset();
        std::filesystem::remove_all(dir_);
    }

    // Installs a newly built service and returns a reference to it. The local shared_ptr ends
    // here, so the reference relies on the copy the world's system keeps: take a new one after
    // each call, and do not use it once the world is reset.
    LocalRemoteConfig& use(std::string server, bool lockstep = true, double timeout = 2.0) {
        RemoteConfigSettings s;
        s.server = std::move(server);
        s.lockstep = lockstep;
        s.timeoutSeconds = timeout;
        // At 60 frames a second this latency is 6 frames. The tests that count frames, with 1, 3,
        // 5 or 8 of them, depend on this number.
        s.latencySeconds = 0.1;
        s.http = httpDownload;
        // The clock is a lambda that reads wallNow at each call, so a test can move time forward
        // for a service that is already installed.
        auto service = std::make_shared<LocalRemoteConfig>(s, mainThreadPoster(*world), [this] { return wallNow; });
        world->system<RemoteConfigSystem>().install(service);
        return *service;
    }
    std::string file(const std::string& name, const std::string& text) {
        const auto p = dir_ / name;
        // The stream is a temporary, so the text is flushed and the file closed before the path is
        // returned. An existing file of that name is replaced, which lets a test change the
        // document between two fetches.
        std::ofstream(p) << text;
        return p.string();
    }
    // Fetches and runs frames until the completion arrives (at most `limit` seconds of frames).
    std::optional<TaskOutcome> fetchNow(RemoteConfigService& service, double limit = 30.0) {
        std::optional<TaskOutcome> outcome;
        service.fetch(0.0, [&](TaskOutcome o) { outcome = o; });
        // The limit counts simulated time, so 30 s means about 1800 frames, however long they
        // really take. If no completion arrives, the result stays nullopt and fails the caller's
        // comparison with an outcome.
        for (double t = 0; !outcome && t < limit; t += 1.0 / 60.0) frames(1);
        return outcome;
    }
    void activateNow(RemoteConfigService& service) {
        bool done = false;
        // The bool handed to the completion is ignored on purpose: the helper is also used after a
        // failed fetch, where only the arrival of the completion matters.
        service.activate([&](bool) { done = true; });
        frames(2);
        ASSERT_TRUE(done);
    }

    // Moves only when a test changes it, so times can be compared exactly. It lies far from
    // WallTime{}, so a check against it cannot pass on a default-constructed time.
    WallTime wallNow = WallTime{} + std::chrono::hours(24 * 365 * 55);
    std::filesystem::path dir_;
};

TEST_F(RemoteConfigTest, FetchedValuesAreReadOnlyAfterActivation) {
    LocalRemoteConfig& rc = use(file("rc.json", R"({"interstitial_pausebtn": "Yes", "count": 3})"));
    EXPECT_EQ(rc.getValue("interstitial_pausebtn").text, "");
    // Before the first fetch the status is already Failure, but with reason None. The reason is
    // what tells this state from a real failure, which leaves Error or Throttled.
    EXPECT_EQ(rc.info().lastFetchStatus, LastFetchStatus::Failure);
    EXPECT_EQ(rc.info().lastFetchFailureReason, FetchFailureReason::None);

    EXPECT_EQ(fetchNow(rc), TaskOutcome::Completed);
    EXPECT_EQ(rc.info().lastFetchStatus, LastFetchStatus::Success);
    EXPECT_EQ(rc.info().fetchTime, wallNow);
    EXPECT_EQ(rc.getValue("interstitial_pausebtn").text, "") << "fetched, not yet active";

    activateNow(rc);
    const ConfigValue v = rc.getValue("interstitial_pausebtn");
    EXPECT_EQ(v.text, "Yes");
    EXPECT_EQ(v.source, ValueSource::Remote);
    EXPECT_EQ(v.toBoolean(), true);
    EXPECT_EQ(rc.getValue("count").text, "3");
    EXPECT_EQ(rc.getValue("missing").text, "");
    // A missing key and a key holding empty text both read as "". The source tells them apart,
    // being Static when neither a remote value nor a default exists.
    EXPECT_EQ(rc.getValue("missing").source, ValueSource::Static);
}

TEST_F(RemoteConfigTest, DefaultsFillKeysWithoutARemoteValue) {
    LocalRemoteConfig& rc = use(file("rc.json", R"({"a": "on"})"));
    // No frame runs between this call and the next read, so defaults must be in force when
    // setDefaults returns, unlike fetched values, which need an activation.
    rc.setDefaults({{"a", "off"}, {"b", "yes"}}, {});
    EXPECT_EQ(rc.getValue("a").source, ValueSource::Default);
    fetchNow(rc);
    activateNow(rc);
    EXPECT_EQ(rc.getValue("a").text, "on");
    EXPECT_EQ(rc.getValue("b").source, ValueSource::Default);
}

TEST_F(RemoteConfigTest, CompletionsArriveOnTheMainThreadAtTheirLatencyInWorldTime) {
    LocalRemoteConfig& rc = use(file("rc.json", R"({"a": 1})"));
    bool done = false;
    rc.fetch(0.0, [&](TaskOutcome) { done = true; });
    // The status changes inside the fetch call itself, before any frame has run.
    EXPECT_EQ(rc.info().lastFetchStatus, LastFetchStatus::Pending);
    frames(5);  // 0.083 s: before the 0.1 s latency, however fast the file was read
    EXPECT_FALSE(done);
    // Eight frames in total make 0.133 s, which is past the latency.
    frames(3);
    EXPECT_TRUE(done);
}

TEST_F(RemoteConfigTest, EveryFailingServerEndsInAFaultWithItsReason) {
    LoopbackServer server;
    server.answer("/garbage", 200, "this is not json");
    server.answer("/array-value", 200, R"({"a": [1]})");
    server.answer("/broken", 500, "{}");
    server.answer("/busy", 429, "", {{"Retry-After", "120"}});
    server.answerNever("/slow");
    // Nothing listens on this port, so the connection itself fails, which is a different ending
    // from a server that accepts and stays silent.
    const std::string unreachable = "http://127.0.0.1:" + std::to_string(testing_support::closedLoopbackPort()) + "/rc";

    struct Case {
        std::string server;
        FetchFailureReason reason;
        std::string logged;
        double timeout = 5.0;  // room for a busy machine; only the slow server's case waits it out
    };
    const std::vector<Case> cases{
        {server.url("/garbage"), FetchFailureReason::Error, "not valid JSON"},
        {server.url("/array-value"), FetchFailureReason::Error, "\"a\" is not a string, boolean or number"},
        {server.url("/broken"), FetchFailureReason::Error, "answered with status 500"},
        {server.url("/missing"), FetchFailureReason::Error, "answered with status 404"},
        {unreachable, FetchFailureReason::Error, "could not be reached"},
        // https goes through the transport module, opened here on first use: a closed port, and a
        // server that speaks plain http where TLS is expected.
        {"https" + unreachable.substr(4), FetchFailureReason::Error, "could not be reached"},
        {"https" + server.url("/garbage").substr(4), FetchFailureReason::Error, "could not be reached"},
        {server.url("/slow"), FetchFailureReason::Error, "did not answer within 0.3 s", 0.3},
        {server.url("/busy"), FetchFailureReason::Throttled, "asked to wait 120 s"},
        {(dir_ / "no-such.json").string(), FetchFailureReason::Error, "cannot read the file"},
        {"", FetchFailureReason::Error, "no server is set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        // Several cases in a row expect the same words, such as "could not be reached". Without
        // clearing, a line left by one case would satisfy the next.
        log.clear();
        // A new service for each case starts with no history, so the throttle set by "/busy"
        // cannot decide how the cases after it end.
        LocalRemoteConfig& rc = use(c.server, true, c.timeout);
        EXPECT_EQ(fetchNow(rc), TaskOutcome::Faulted);
        EXPECT_EQ(rc.info().lastFetchStatus, LastFetchStatus::Failure);
        EXPECT_EQ(rc.info().lastFetchFailureReason, c.reason);
        EXPECT_TRUE(log.contains(c.logged)) << "log lacks: " << c.logged;
        EXPECT_EQ(rc.getValue("a").text, "");
    }
}

TEST_F(RemoteConfigTest, AThrottledServerIsNotAskedAgainUntilTheThrottleEnds) {
    LoopbackServer server;
    server.answer("/rc", 429, "", {{"Retry-After", "120"}});
    LocalRemoteConfig& rc = use(server.url("/rc"));
    EXPECT_EQ(fetchNow(rc), TaskOutcome::Faulted);
    EXPECT_EQ(rc.info().lastFetchFailureReason, FetchFailureReason::Throttled);
    EXPECT_EQ(rc.info().throttledEndTime, wallNow + std::chrono::seconds(120));
    EXPECT_EQ(server.hits("/rc"), 1);

    // The server would now answer well, so the next Faulted result can only come from the throttle
    // remembered by the service.
    server.answer("/rc", 200, R"({"a": "yes"})");
    wallNow += std::chrono::seconds(60);
    EXPECT_EQ(fetchNow(rc), TaskOutcome::Faulted);
    EXPECT_EQ(rc.info().lastFetchFailureReason, FetchFailureReason::Throttled);
    EXPECT_EQ(server.hits("/rc"), 1) << "a throttled fetch stays on the device";

    // The clock now stands 60 + 61 = 121 s after the refusal, one second past the 120 s throttle.
    wallNow += std::chrono::seconds(61);
    EXPECT_EQ(fetchNow(rc), TaskOutcome::Completed);
    EXPECT_EQ(server.hits("/rc"), 2);
    activateNow(rc);
    EXPECT_EQ(rc.getValue("a").toBoolean(), true);
}

TEST_F(RemoteConfigTest, AServerAnswerFromLoopbackIsFetchedAndAnOversizedOneRefused) {
    LoopbackServer server;
    server.answer("/rc.json", 200, R"({"appOpen_Minimize": "Yes"})");
    // The value is 2 x 1,048,576 = 2,097,152 characters inside well-formed JSON, so the fetch is
    // refused for its size and not for a parse error.
    server.answer("/big.json", 200, "{\"a\": \"" + std::string(2u << 20, 'x') + "\"}");
    LocalRemoteConfig& rc = use(server.url("/rc.json"));
    EXPECT_EQ(fetchNow(rc), TaskOutcome::Completed);
    activateNow(rc);
    EXPECT_EQ(rc.getValue("appOpen_Minimize").toBoolean(), true);

    LocalRemoteConfig& big = use(server.url("/big.json"));
    EXPECT_EQ(fetchNow(big), TaskOutcome::Faulted);
    EXPECT_TRUE(log.contains("sent more than"));
}

TEST_F(RemoteConfigTest, AFailedFetchKeepsTheLastActiveValues) {
    const std::string path = file("rc.json", R"({"a": "yes"})");
    LocalRemoteConfig& rc = use(path);
    fetchNow(rc);
    activateNow(rc);
    // The service was given a path, not the contents, so the next fetch reads this broken text
    // from the same file.
    file("rc.json", "{ broken");
    EXPECT_EQ(fetchNow(rc), TaskOutcome::Faulted);
    // Activating after a failed fetch must leave the active values alone; an implementation that
    // staged an empty document on failure would lose "yes" here.
    activateNow(rc);
    EXPECT_EQ(rc.getValue("a").text, "yes");
}

TEST_F(RemoteConfigTest, AFetchEndingWhileANewerOneIsOnItsWaySeesPending) {
    LocalRemoteConfig& rc = use(file("rc.json", R"({"a": 1})"));
    std::vector<LastFetchStatus> seen;
    rc.fetch(0.0, [&](TaskOutcome) { seen.push_back(rc.info().lastFetchStatus); });
    // The first completion is due at 0.1 s and the second 0.05 s later, as its fetch starts three
    // frames after the first. When the first one runs, the newer fetch is still out, so it sees
    // Pending.
    frames(3);
    rc.fetch(0.0, [&](TaskOutcome) { seen.push_back(rc.info().lastFetchStatus); });
    seconds(0.5);
    EXPECT_THAT(seen, testing::ElementsAre(LastFetchStatus::Pending, LastFetchStatus::Success));
}

TEST_F(RemoteConfigTest, ACacheExpirationServesAFreshFetchWithoutAskingTheServer) {
    LoopbackServer server;
    server.answer("/rc", 200, R"({"a": 1})");
    LocalRemoteConfig& rc = use(server.url("/rc"));
    fetchNow(rc);
    std::optional<TaskOutcome> outcome;
    // The wall clock has not moved since the first fetch, so that result has an age of zero, well
    // inside 3600 s. The completion still arrives as Completed, while the hit count stays at 1.
    rc.fetch(3600.0, [&](TaskOutcome o) { outcome = o; });
    seconds(0.5);
    EXPECT_EQ(outcome, TaskOutcome::Completed);
    EXPECT_EQ(server.hits("/rc"), 1);
    fetchNow(rc);  // expiration 0: always asks
    EXPECT_EQ(server.hits("/rc"), 2);
}

TEST_F(RemoteConfigTest, WithoutLockstepACompletionWaitsForTheFetchInsteadOfTheFrame) {
    LoopbackServer server;
    server.answer("/rc", 200, R"({"a": 1})");
    LocalRemoteConfig& rc = use(server.url("/rc"), false);
    std::optional<TaskOutcome> outcome;
    rc.fetch(0.0, [&](TaskOutcome o) { outcome = o; });
    // Frames go on while the fetch is out; each waits a little for it, at most 5 s in all.
    for (int i = 0; i < 5000 && !outcome; ++i) {
        frames(1);
        // Frames advance only world time, while the answer needs real time to arrive. Without the
        // sleep, all 5000 frames could be over before the server has replied.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(outcome, TaskOutcome::Completed);
}

// Closing the game while a fetch waits on a server that never answers must not wait for it.
TEST_F(RemoteConfigTest, LeavingNeverWaitsForAFetchOnItsWay) {
    LoopbackServer server;
    server.answerNever("/slow");
    // The 5 s timeout is well above the 2 s bound checked below, so a shutdown that waits for the
    // fetch cannot pass as a quick one. The null completion shows that a caller may leave it out.
    use(server.url("/slow"), true, 5.0).fetch(0.0, nullptr);
    // One frame is 0.017 s, short of the 0.1 s latency, so the completion is still outstanding
    // when the world is destroyed.
    frames(1);
    const auto started = std::chrono::steady_clock::now();
    world.reset();
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_LT(took, 2.0) << "the world waited for the fetch's 5 s timeout";
}

TEST_F(RemoteConfigTest, AServerSettingOfAnotherSchemeMakesTheServiceUnavailable) {
    // Three ways to be unusable: a scheme other than http or https, a scheme with no host after
    // it, and a space where the host should begin.
    for (std::string server : {"ftp://example.test/rc.json", "http://", "https:// spaced"}) {
        SCOPED_TRACE(server);
        LocalRemoteConfig& rc = use(server);
        std::optional<DependencyStatus> status;
        rc.checkAndFixDependencies([&](DependencyStatus s) { status = s; });
        frames(1);
        EXPECT_EQ(status, DependencyStatus::UnavailableInvalid);
        // The setting is refused by the fetch as well, so a caller that skips the dependency check
        // still gets a completion, with Faulted.
        EXPECT_EQ(fetchNow(rc), TaskOutcome::Faulted);
    }
    // An empty setting is not a malformed one: the service counts as available even though its
    // fetches end in a fault.
    LocalRemoteConfig& ok = use("");
    std::optional<DependencyStatus> status;
    ok.checkAndFixDependencies([&](DependencyStatus s) { status = s; });
    frames(1);
    EXPECT_EQ(status, DependencyStatus::Available) << "no server is usable: every switch reads false";
}

TEST_F(RemoteConfigTest, TheWorldsDefaultServiceHasNoServer) {
    // No call to use() comes first, so this is the service the world provides by itself.
    RemoteConfigService& rc = remoteConfig(*world);
    EXPECT_EQ(fetchNow(rc), TaskOutcome::Faulted);
    EXPECT_EQ(rc.info().lastFetchFailureReason, FetchFailureReason::Error);
    // Asking again must give the same object, otherwise the recorded fetch state would be lost
    // between callers.
    EXPECT_EQ(&remoteConfig(*world), &rc);
}

}  // namespace
}  // namespace engine
