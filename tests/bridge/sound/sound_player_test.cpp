// The keyed sound player over a small table of its own whose rows point at the generated tones.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "SoundTestSupport.h"
#include "bridge/HVAudioControllerT.h"
#include "engine/app/Director.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Random.h"
#include "engine/scheduler/Scheduler.h"
#include "support/LogCapture.h"

using engine::AudioEngine;
using namespace sound_test;
using State = AudioEngine::AudioState;

namespace {

// A row type with the sound table's fields, filled by each test.
struct TestSound {
    std::string key{};
    std::string files{};
    std::string playMode = "NoRepetitionRandom";
    float volume = 1.0f;
    float duration = 0.0f;
    float delay = 0.0f;
    bool loop = false;
    std::string blockingKeys{};

    static std::map<std::string, TestSound>& rows() {
        static std::map<std::string, TestSound> table;
        return table;
    }
    static TestSound* Tem(const std::string& key) {
        auto it = rows().find(key);
        return it == rows().end() ? nullptr : &it->second;
    }
};

using Player = HVAudioControllerT<TestSound>;
using Record = Player::PlayRecord;

void expectSameRecord(const Record& a, const Record& b) {
    EXPECT_EQ(a.audioId, b.audioId);
    EXPECT_EQ(a.state, b.state);
    EXPECT_EQ(a.effectKey, b.effectKey);
    EXPECT_EQ(a.paused, b.paused);
    EXPECT_EQ(a.loop, b.loop);
    EXPECT_FLOAT_EQ(a.volume, b.volume);
    EXPECT_FLOAT_EQ(a.durationLeft, b.durationLeft);
    EXPECT_FLOAT_EQ(a.delayLeft, b.delayLeft);
}

class SoundPlayerTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        TestSound::rows().clear();
    }
    static void add(const TestSound& row) { TestSound::rows()[row.key] = row; }
    const Record& record(const std::string& key) {
        const Record* r = player.getRecord(key);
        if (!r) ADD_FAILURE() << "no record for " << key;
        static const Record none;
        return r ? *r : none;
    }
    // The registry key of the file each of n plays of the key chose.
    std::vector<std::string> picks(const std::string& key, int n) {
        std::vector<std::string> chosen;
        for (int i = 0; i < n; ++i) {
            player.play(key);
            chosen.push_back(record(key).effectKey);
        }
        return chosen;
    }

    Player player;
};

TEST_F(SoundPlayerTest, ImmediateRowStartsAtOnceAndFollowsItsSound) {
    add({.key = "T:short", .files = kShort, .volume = 0.8f});
    int id = player.play("T:short");
    ASSERT_NE(id, AudioEngine::INVALID_AUDIO_ID);
    const Record& r = record("T:short");
    EXPECT_EQ(r.state, Player::STATE_DONE);
    EXPECT_EQ(r.audioId, id);
    EXPECT_EQ(r.effectKey, "effect_short");
    EXPECT_FALSE(r.loop);
    EXPECT_FLOAT_EQ(backend().gainOf(id), 0.8f);
    EXPECT_TRUE(player.isPlaying("T:short"));
    step(6);  // the 0.5 s file is over
    EXPECT_FALSE(player.isPlaying("T:short"));

    // The full form with the values of the caller: a loop the caller stops itself.
    int loop = player.play("T:short", 0, 0, true, nullptr, 0.5f);
    EXPECT_NE(loop, id);
    step(20);
    EXPECT_TRUE(player.isPlaying("T:short"));
    EXPECT_TRUE(AudioEngine::isLoop(loop));
    EXPECT_FLOAT_EQ(backend().gainOf(loop), 0.5f);
    player.stop("T:short");
    EXPECT_FALSE(player.isPlaying("T:short"));
    EXPECT_EQ(record("T:short").state, Player::STATE_DONE);

    EXPECT_EQ(preloads(kShort), 1u);  // registered by the first play only
    EXPECT_EQ(played(), (std::vector<std::string>{kShort, kShort}));
}

TEST_F(SoundPlayerTest, KeysThatAreNotRowsPlayNothingAndLeaveNoRecord) {
    EXPECT_FALSE(Player::isSoundKeyExist("T:none"));
    EXPECT_EQ(player.play("T:none"), -1);
    EXPECT_EQ(player.play("T:none", 0.5f, 0.2f, true, nullptr, 1.0f), -1);
    EXPECT_EQ(player.playBackgroundMusic("T:none"), -1);
    EXPECT_EQ(player.getSoundFilePath("T:none", nullptr), "");
    player.preloadOne("T:none");
    player.stop("T:none");
    player.pause("T:none");
    EXPECT_FALSE(player.isPlaying("T:none"));
    EXPECT_EQ(player.getRecord("T:none"), nullptr);
    EXPECT_TRUE(backend().events().empty());

    // A row without a file is a row: it gets a record, and plays nothing.
    testing_support::LogCapture log;
    add({.key = "T:silent", .files = ""});
    EXPECT_TRUE(Player::isSoundKeyExist("T:silent"));
    EXPECT_EQ(player.play("T:silent"), -1);
    EXPECT_TRUE(log.contains("Not found sound file"));
    EXPECT_EQ(record("T:silent").state, Player::STATE_DONE);
    EXPECT_FALSE(player.isPlaying("T:silent"));
    EXPECT_TRUE(played().empty());
}

TEST_F(SoundPlayerTest, DelayedRowStartsOnTheTickThatReachesItsDelay) {
    add({.key = "T:late", .files = kShort, .delay = 0.5f});
    EXPECT_EQ(player.play("T:late"), -1);  // nothing sounded for the key before
    EXPECT_EQ(record("T:late").state, Player::STATE_DELAYED);
    step(4);
    EXPECT_TRUE(played().empty());
    step(1);  // 0.5 s of ticks
    ASSERT_EQ(played().size(), 1u);
    int first = record("T:late").audioId;
    EXPECT_NE(first, -1);
    EXPECT_EQ(record("T:late").state, Player::STATE_DONE);
    EXPECT_TRUE(player.isPlaying("T:late"));
    // A delayed play answers with the id of the key's previous sound.
    EXPECT_EQ(player.play("T:late"), first);

    // Delayed and timed: the tick starts it timed, and cuts it on the first tick past its duration.
    add({.key = "T:lateTimed", .files = kLong, .duration = 0.3f, .delay = 0.2f});
    player.play("T:lateTimed");
    step(2);
    int id = record("T:lateTimed").audioId;
    ASSERT_NE(id, -1);
    EXPECT_EQ(record("T:lateTimed").state, Player::STATE_TIMED);
    step(3);
    EXPECT_TRUE(backend().isAudible(id));
    step(1);
    EXPECT_EQ(record("T:lateTimed").state, Player::STATE_DONE);
    EXPECT_TRUE(backend().voice(id)->stopped);
}

TEST_F(SoundPlayerTest, TimedRowCountsAsPlayingUntilTheTickCutsIt) {
    add({.key = "T:cut", .files = kLong, .duration = 0.6f});
    add({.key = "T:outlived", .files = kShort, .duration = 0.6f});
    int cut = player.play("T:cut");
    int outlived = player.play("T:outlived");
    ASSERT_NE(cut, -1);
    ASSERT_NE(outlived, -1);
    EXPECT_EQ(record("T:cut").state, Player::STATE_TIMED);
    step(6);  // 0.6 s: not more than the duration yet
    EXPECT_EQ(AudioEngine::getState(outlived), State::UNKNOWN);  // its file has ended
    EXPECT_TRUE(player.isPlaying("T:outlived"));
    EXPECT_TRUE(backend().isAudible(cut));
    step(1);  // the first tick past 0.6 s
    EXPECT_FALSE(player.isPlaying("T:cut"));
    EXPECT_FALSE(player.isPlaying("T:outlived"));
    EXPECT_TRUE(backend().voice(cut)->stopped);
    EXPECT_EQ(record("T:cut").state, Player::STATE_DONE);
}

TEST_F(SoundPlayerTest, NoRepetitionRandomNeverRepeatsAFileWhileItHasAChoice) {
    add({.key = "T:two", .files = kShort + ":" + kLong});
    add({.key = "T:three", .files = kShort + ":" + kLong + ":" + kMusic});
    add({.key = "T:one", .files = kShort});

    std::vector<std::string> two = picks("T:two", 20);
    for (size_t i = 1; i < two.size(); ++i) EXPECT_NE(two[i], two[i - 1]) << i;  // strict alternation

    std::vector<std::string> three = picks("T:three", 40);
    for (size_t i = 1; i < three.size(); ++i) EXPECT_NE(three[i], three[i - 1]) << i;
    EXPECT_EQ(std::set<std::string>(three.begin(), three.end()).size(), 3u);

    for (const std::string& pick : picks("T:one", 5)) EXPECT_EQ(pick, "effect_short");
}

TEST_F(SoundPlayerTest, NoRepetitionRandomShufflesRatherThanWalkingTheList) {
    // Walking the files in turn never repeats either; only a seeded run shows the difference.
    const std::vector<std::string> files = {kShort, kLong, kMusic};
    add({.key = "T:three", .files = kShort + ":" + kLong + ":" + kMusic});
    engine::Random::seed(20);
    std::vector<std::string> order;
    for (int i = 0; i < 30; ++i) order.push_back(player.getSoundFilePath("T:three", nullptr));

    EXPECT_NE(std::vector<std::string>(order.begin(), order.begin() + 3), files);
    std::map<std::string, std::set<std::string>> followers;
    for (size_t i = 1; i < order.size(); ++i) {
        EXPECT_NE(order[i], order[i - 1]) << i;
        followers[order[i - 1]].insert(order[i]);
    }
    // A walk through the list, either way round, gives each file a single follower.
    for (const std::string& file : files) EXPECT_EQ(followers[file].size(), 2u) << file;
}

TEST_F(SoundPlayerTest, OrderWalksTheFilesAndKeepsEmptyPieces) {
    // Two separators in a row leave an empty file between them, which plays nothing.
    add({.key = "T:order", .files = kShort + "::" + kLong, .playMode = "Order"});
    std::vector<std::string> files;
    for (int i = 0; i < 4; ++i) files.push_back(player.getSoundFilePath("T:order", nullptr));
    EXPECT_EQ(files, (std::vector<std::string>{kShort, "", kLong, kShort}));

    testing_support::LogCapture quiet;
    player.clearAllExcept(nullptr);  // forgets the order too
    EXPECT_NE(player.play("T:order"), -1);
    EXPECT_EQ(player.play("T:order"), -1);
    EXPECT_NE(player.play("T:order"), -1);
    EXPECT_EQ(played(), (std::vector<std::string>{kShort, kLong}));
    EXPECT_EQ(player.getRegisteredFiles(), (std::map<std::string, int>{{"", 1}, {kShort, 1}, {kLong, 1}}));

    // Any other mode picks among the files at random.
    add({.key = "T:any", .files = kShort + ":" + kLong, .playMode = "Random"});
    std::set<std::string> seen;
    for (int i = 0; i < 40; ++i) seen.insert(player.getSoundFilePath("T:any", nullptr));
    EXPECT_EQ(seen, (std::set<std::string>{kShort, kLong}));
}

TEST_F(SoundPlayerTest, BlockingKeyRefusesThePlayAndLeavesTheRecordUntouched) {
    add({.key = "T:talk", .files = kLong});
    add({.key = "T:timed", .files = kShort, .duration = 0.8f});
    add({.key = "T:reply", .files = kShort, .volume = 0.7f, .blockingKeys = "T:none,T:talk,T:timed"});
    add({.key = "T:self", .files = kShort, .blockingKeys = "T:self"});

    // Keys without a record do not block ("T:none" is not even a row).
    ASSERT_NE(player.play("T:reply"), -1);
    const Record before = record("T:reply");
    player.play("T:talk");
    const size_t plays = played().size();
    EXPECT_EQ(player.play("T:reply"), -1);
    expectSameRecord(record("T:reply"), before);
    EXPECT_EQ(played().size(), plays);

    player.pause("T:talk");  // a paused sound is still there
    EXPECT_EQ(player.play("T:reply"), -1);
    player.stop("T:talk");
    EXPECT_NE(player.play("T:reply"), -1);

    // A timed key blocks until it is cut, even after its file has ended.
    player.play("T:timed");
    step(7);
    EXPECT_EQ(player.play("T:reply"), -1);
    step(2);
    EXPECT_NE(player.play("T:reply"), -1);

    // A row that lists itself does not start again while it sounds.
    EXPECT_NE(player.play("T:self"), -1);
    EXPECT_EQ(player.play("T:self"), -1);
    step(6);
    EXPECT_NE(player.play("T:self"), -1);
}

TEST_F(SoundPlayerTest, StopByKeyAndStopAll) {
    add({.key = "T:loop", .files = kShort, .loop = true});
    add({.key = "T:late", .files = kShort, .delay = 0.3f});
    add({.key = "T:other", .files = kLong});
    add({.key = "T:music", .files = kMusic});

    int loop = player.play("T:loop");
    player.play("T:late");
    player.stop("T:late");  // stopped before its start: it never starts
    int other = player.play("T:other");
    step(8);
    EXPECT_TRUE(player.isPlaying("T:loop"));  // past the end of its file
    EXPECT_EQ(record("T:late").audioId, -1);
    EXPECT_EQ(record("T:late").state, Player::STATE_DONE);

    player.stop("T:loop");
    EXPECT_TRUE(backend().voice(loop)->stopped);
    EXPECT_TRUE(backend().isAudible(other));

    int music = player.playBackgroundMusic("T:music");
    ASSERT_NE(music, -1);
    EXPECT_TRUE(AudioEngine::isLoop(music));
    player.play("T:loop");
    player.play("T:late");
    player.stopAll();  // every effect and record, never the music
    EXPECT_EQ(record("T:loop").state, Player::STATE_DONE);
    EXPECT_EQ(record("T:late").state, Player::STATE_DONE);
    EXPECT_EQ(backend().liveIds(), std::vector<int>{music});
    step(5);
    EXPECT_EQ(backend().liveIds(), std::vector<int>{music});
}

TEST_F(SoundPlayerTest, PauseHoldsTheTimersUntilTheNextPlayOrStop) {
    add({.key = "T:timed", .files = kLong, .duration = 0.3f});
    add({.key = "T:late", .files = kShort, .delay = 0.2f});
    int timed = player.play("T:timed");
    player.play("T:late");
    player.pause("T:timed");
    player.pause("T:late");
    EXPECT_FALSE(player.isPlaying("T:timed"));
    EXPECT_EQ(AudioEngine::getState(timed), State::PAUSED);
    step(10);
    EXPECT_EQ(record("T:timed").state, Player::STATE_TIMED);
    EXPECT_FLOAT_EQ(record("T:timed").durationLeft, 0.3f);
    EXPECT_EQ(record("T:late").state, Player::STATE_DELAYED);
    EXPECT_EQ(played().size(), 1u);

    player.play("T:late");  // no resume: a new play clears the pause
    EXPECT_FALSE(record("T:late").paused);
    step(2);
    EXPECT_EQ(played().size(), 2u);
    player.stop("T:timed");
    EXPECT_FALSE(record("T:timed").paused);
    EXPECT_EQ(AudioEngine::getState(timed), State::UNKNOWN);
}

TEST_F(SoundPlayerTest, FilesSharedByKeysAreRegisteredOnceAndCounted) {
    add({.key = "T:x", .files = kShort});
    add({.key = "T:y", .files = kShort + ":" + kLong});
    add({.key = "T:twice", .files = kShort + ":" + kShort});
    for (const char* key : {"T:x", "T:y", "T:twice", "T:x"}) player.preloadOne(key);
    EXPECT_EQ(player.getRegisteredFiles(), (std::map<std::string, int>{{kShort, 4}, {kLong, 1}}));
    EXPECT_EQ(preloads(kShort), 1u);
    EXPECT_EQ(QXUtils::getEffectPaths(), (std::vector<std::string>{kShort, kLong}));
    EXPECT_EQ(record("T:x").state, Player::STATE_NEW);
    EXPECT_EQ(record("T:x").audioId, -1);
    player.play("T:y");  // the key has a record: nothing is registered again
    EXPECT_EQ(player.getRegisteredFiles().at(kShort), 4);
    EXPECT_TRUE(played().size() == 1u);
}

TEST_F(SoundPlayerTest, ClearAllExceptKeepsTheListedKeysAndTheirFiles) {
    add({.key = "T:a", .files = kShort});
    add({.key = "T:b", .files = kLong});
    add({.key = "T:c", .files = kMusic});
    player.play("T:a");
    player.play("T:b");
    player.play("T:c");

    player.clearAllExcept(std::vector<std::string>{"T:a", "T:none"});
    EXPECT_NE(player.getRecord("T:a"), nullptr);
    EXPECT_EQ(player.getRecord("T:b"), nullptr);
    EXPECT_TRUE(player.getRegisteredFiles().empty());
    EXPECT_EQ(QXUtils::getEffectPaths(), std::vector<std::string>{kShort});
    EXPECT_NE(player.play("T:a"), -1);  // its file stayed registered

    player.clearAllExcept("T:a", "T:b", nullptr);  // "T:b" has no record to keep
    EXPECT_NE(player.getRecord("T:a"), nullptr);
    EXPECT_EQ(player.getRecord("T:b"), nullptr);

    // With no key everything goes; the next play registers its files again.
    player.clearAllExcept(nullptr);
    EXPECT_EQ(player.getRecord("T:a"), nullptr);
    EXPECT_TRUE(QXUtils::getEffectPaths().empty());
    EXPECT_FALSE(backend().eventsOf(Kind::Uncache).empty());
    EXPECT_NE(player.play("T:b"), -1);
    EXPECT_EQ(preloads(kLong), 2u);
    EXPECT_EQ(player.getRegisteredFiles(), (std::map<std::string, int>{{kLong, 1}}));
}

TEST_F(SoundPlayerTest, TickLivesWithThePlayerAndSurvivesASchedulerReset) {
    add({.key = "T:late", .files = kShort, .delay = 0.2f});
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    Player* owned = Player::create();
    ASSERT_NE(owned, nullptr);
    owned->retain();
    EXPECT_FALSE(scheduler->isScheduled(Player::kTickKey, owned));  // not before the first play
    owned->play("T:late");
    EXPECT_TRUE(scheduler->isScheduled(Player::kTickKey, owned));

    engine::Director::getInstance()->reset();  // clears every timer
    EXPECT_FALSE(scheduler->isScheduled(Player::kTickKey, owned));
    owned->play("T:late");  // a play schedules the tick again
    step(2);
    EXPECT_EQ(played().size(), 1u);

    owned->release();  // the pool let go of its reference when the director was reset
    EXPECT_FALSE(scheduler->isScheduled(Player::kTickKey, owned));
}

}  // namespace
