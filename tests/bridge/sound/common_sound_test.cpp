// The game's player, Common::sound, over the real sound table. The table's files are stood in
// for by copies of the generated tones in a temporary asset folder, named as the rows expect.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "SoundTestSupport.h"
#include "engine/audio/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "foundation/Common.h"
#include "foundation/ConfigLanguageSetting.h"
#include "foundation/SoundTemplate.h"
#include "support/LogCapture.h"

using engine::AudioEngine;
using namespace sound_test;
using Player = HVAudioControllerT<SoundTemplate>;

namespace {

// Runs the one shared player against a temporary asset folder. As Common::sound outlives each
// test, its records are cleared both before and after, and a test has to provide a row's files
// before it plays or preloads the row.
class CommonSoundTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        ConfigLanguageSetting::release();
        // The process id keeps test processes that run at the same time from deleting each other's
        // folder.
        _assets = ::testing::TempDir() + "sound_assets_" + std::to_string(::getpid()) + "/";
        std::filesystem::remove_all(_assets);
        std::filesystem::create_directories(_assets + "sound");
        engine::FileUtils::getInstance()->addSearchPath(_assets, true);
        sound().clearAllExcept(nullptr);
    }
    // The player is stopped and emptied first, while the engine and the recording backend of the
    // base fixture still exist. The base is torn down last.
    void TearDown() override {
        sound().stopAll();
        sound().clearAllExcept(nullptr);
        ConfigLanguageSetting::release();
        std::filesystem::remove_all(_assets);
        SoundTest::TearDown();
    }

    static Player& sound() { return Common::sound; }

    // Gives every file of the row a copy of the tone (kShort, kLong or kMusic).
    void provide(const std::string& key, const std::string& tone = kShort) {
        const SoundTemplate* row = SoundTemplate::Tem(key);
        ASSERT_NE(row, nullptr) << key;
        const std::string source = testing_support::audioFixtureFolder() + "/" + tone;
        // A row names its files in one string separated by colons. Overwriting is needed because a
        // file can come up more than once: rows share files, and Cat:cat_03 lists one twice, where
        // a plain copy would throw.
        for (const std::string& file : QXUtils::split(row->files, ":"))
            std::filesystem::copy_file(source, _assets + file, std::filesystem::copy_options::overwrite_existing);
        // Files can be added after the player has already looked some up, so remembered lookups
        // are dropped.
        engine::FileUtils::getInstance()->purgeCachedEntries();
    }
    int state(const std::string& key) {
        const Player::PlayRecord* r = sound().getRecord(key);
        return r ? r->state : -1;
    }

    std::string _assets;
};

TEST_F(CommonSoundTest, LoadCommonEffectPreloadsTheCommonGroupOnce) {
    std::vector<std::string> keys;
    for (const SoundTemplate* row : SoundTemplate::Lis("Common")) keys.push_back(row->key);
    // The row count is fixed here because the checks below rely on it: 18 rows give 18 different
    // files and 18 preloads, so no two rows of this group share a file.
    ASSERT_EQ(keys.size(), 18u);
    for (const std::string& key : keys) provide(key);

    Common::loadCommonEffect();
    for (const std::string& key : keys) EXPECT_EQ(state(key), Player::STATE_NEW) << key;
    EXPECT_EQ(sound().getRegisteredFiles().size(), 18u);
    EXPECT_EQ(QXUtils::getEffectPaths().size(), 18u);
    EXPECT_EQ(backend().eventsOf(Kind::Preload).size(), 18u);

    Common::loadCommonEffect();  // after a loading screen: only what is missing
    EXPECT_EQ(backend().eventsOf(Kind::Preload).size(), 18u);
    EXPECT_NE(sound().play("Common:button"), -1);
    EXPECT_EQ(played(), std::vector<std::string>{"sound/button.mp3"});
}

TEST_F(CommonSoundTest, StampStartsHalfASecondLateAndTheRazorIsCutAfterSixTenths) {
    provide("Common:stamp");
    provide("P00501:003", kLong);
    const float frame = testing_support::kFrameDt;
    // A delayed start returns -1 as a refused one does, but it leaves a record, which the loop
    // below reads without a null check. The record's audioId stays -1 until the sound really
    // starts.
    EXPECT_EQ(sound().play("Common:stamp"), -1);
    int razor = sound().play("P00501:003");
    ASSERT_NE(razor, -1);

    int stampFrame = 0;
    for (int f = 1; f <= 60 && !stampFrame; ++f) {
        step(1, frame);
        if (sound().getRecord("Common:stamp")->audioId != -1) stampFrame = f;
    }
    EXPECT_GE(stampFrame * frame, 0.5f - 1e-4f);
    EXPECT_LE(stampFrame * frame, 0.5f + frame + 1e-4f);
    // Index 0 is the razor, which started at once although it was asked for second.
    EXPECT_EQ(played()[1], "sound/000.mp3");

    // Brings the total to 0.6 s, counted from the razor's start. If the stamp came at 0.5 s, 0.1 s
    // is left to step.
    testing_support::stepSeconds(0.6f - stampFrame * frame, frame);
    EXPECT_TRUE(backend().isAudible(razor));
    // The player acts on its 0.1 s tick, so the cut can come up to one tick late. The razor's tone
    // lasts 1.0 s, so a stop at about 0.7 s is the cut and not the natural end.
    testing_support::stepSeconds(0.1f + frame, frame);  // past the first tick after 0.6 s
    EXPECT_TRUE(backend().voice(razor)->stopped);
    EXPECT_FALSE(sound().isPlaying("P00501:003"));

    // The idle razor loops until the game stops its key.
    provide("P00501:002");
    int idle = sound().play("P00501:002");
    // The tone lasts 0.5 s, so still playing after 2.0 s means it has looped.
    testing_support::stepSeconds(2.0f, frame);
    EXPECT_TRUE(sound().isPlaying("P00501:002"));
    sound().stop("P00501:002");
    EXPECT_TRUE(backend().voice(idle)->stopped);
}

TEST_F(CommonSoundTest, NarrationsDoNotTalkOverEachOther) {
    for (const char* key : {"Narrator:girl_tittle", "Narrator:girl_scene04", "Narrator:girl_scene01", "P00101:001"})
        provide(key);
    // Lists itself: does not start again while it sounds.
    ASSERT_NE(sound().play("Narrator:girl_scene01"), -1);
    EXPECT_EQ(sound().play("Narrator:girl_scene01"), -1);
    // Six ticks are 0.6 s, longer than the 0.5 s tone, so the narration has ended and blocks
    // nothing any more.
    step(6);  // over

    ASSERT_NE(sound().play("Narrator:girl_tittle"), -1);
    EXPECT_EQ(sound().play("Narrator:girl_scene04"), -1);
    // A blocked play leaves no record, unlike a delayed one.
    EXPECT_EQ(sound().getRecord("Narrator:girl_scene04"), nullptr);
    step(6);  // the title narration is over
    EXPECT_NE(sound().play("Narrator:girl_scene04"), -1);
    // The scene narration now holds back the others of its list.
    EXPECT_EQ(sound().play("Narrator:girl_scene01"), -1);

    // Blocked only by a key that is no row, so never.
    EXPECT_NE(sound().play("P00101:001"), -1);
    EXPECT_NE(sound().play("P00101:001"), -1);
}

TEST_F(CommonSoundTest, KeysThatAreNoRowsAndRowsWithoutFilesPlayNothing) {
    testing_support::LogCapture quiet;
    // Keys must match exactly, case included: "narrator:girl" is no row although "Narrator:girl"
    // is one.
    for (const char* key : {"Narrator:girl_scene02", "Tool:comb", "Common:trashClose", "P00401:0010",
                            "narrator:girl", "Common:movein", "Effect:followlight_p006_02"}) {
        EXPECT_FALSE(Player::isSoundKeyExist(key)) << key;
        EXPECT_EQ(sound().play(key), -1) << key;
        EXPECT_EQ(sound().getRecord(key), nullptr) << key;
    }
    // These rows exist but have no files. Play returns -1 here too, yet it leaves a record that is
    // already done, where an unknown key leaves none.
    for (const char* key : {"P00102:001", "P00202:001", "P00302:001"}) {
        EXPECT_TRUE(Player::isSoundKeyExist(key)) << key;
        EXPECT_EQ(sound().play(key), -1) << key;
        EXPECT_EQ(state(key), Player::STATE_DONE) << key;
    }
    EXPECT_TRUE(played().empty());
}

TEST_F(CommonSoundTest, RowsShareFilesAndRowsWithSeveralFilesNeverRepeatOne) {
    for (const char* key : {"P00101:002", "P00201:007", "P00402:005"}) {
        provide(key);
        sound().preloadOne(key);
    }
    // The number counts the uses of a file, one for each of the three rows, while the file itself
    // is preloaded once.
    EXPECT_EQ(sound().getRegisteredFiles(), (std::map<std::string, int>{{"sound/P00402_005.mp3", 3}}));
    EXPECT_EQ(preloads("sound/P00402_005.mp3"), 1u);

    provide("Narrator:girl");
    // Empty at first, so the first round accepts whichever file is chosen. Each later round is
    // compared only with the one before it, so a file may return after another has played.
    std::string last;
    for (int i = 0; i < 12; ++i) {
        ASSERT_NE(sound().play("Narrator:girl"), -1);
        const std::string chosen = sound().getRecord("Narrator:girl")->effectKey;
        EXPECT_NE(chosen, last) << i;
        last = chosen;
    }

    provide("Cat:cat_03");  // lists its second file twice
    sound().preloadOne("Cat:cat_03");
    EXPECT_EQ(sound().getRegisteredFiles().at("sound/cat_03_2.mp3"), 2);
    EXPECT_EQ(preloads("sound/cat_03_2.mp3"), 1u);
}

TEST_F(CommonSoundTest, MusicRowsPlayAsTheLoopingMusic) {
    provide("BGM:001", kMusic);
    int music = sound().playBackgroundMusic("BGM:001");
    ASSERT_NE(music, -1);
    EXPECT_EQ(QXUtils::getBackgroundMusicId(), music);
    EXPECT_TRUE(AudioEngine::isLoop(music));
    EXPECT_EQ(played(), std::vector<std::string>{"sound/BGM_001.mp3"});
    EXPECT_EQ(sound().playBackgroundMusic("BGM:001"), music);  // the same music keeps running
    sound().stopAll();
    // stopAll() ends effects but leaves the background music running, so the test has to stop the
    // music itself.
    EXPECT_TRUE(backend().isAudible(music));
    QXUtils::stopBackgroundMusic();
}

}  // namespace
