#pragma once
// Shared set-up of the preloader tests: the fixture folder on the search paths, a record of the
// two preload events (and of callbacks, in one sequence so their order shows), and steppers that
// let the worker and texture-loader threads run between frames, for as long as they make progress.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/events/EventCustom.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/TextureCache.h"
#include "support/EngineFixture.h"
#include "support/SceneGlTest.h"
#include "support/ThreadWait.h"
#include "toolkit/QXLayerJsonPreload.h"
#include "toolkit/QXSkeletonDataCache.h"

namespace preload_fixture {

constexpr const char* kStart = "AsyncPreloadStartNotification";
constexpr const char* kComplete = "AsyncPreloadCompleteNotification";
constexpr const char* kCallback = "callback";

// What a test sees, in order: an event (by name) or a callback, with its user pointer.
struct Seen {
    std::string what;
    void* userData;
    bool operator==(const Seen& o) const { return what == o.what && userData == o.userData; }
};

inline std::ostream& operator<<(std::ostream& out, const Seen& s) { return out << s.what << "(" << s.userData << ")"; }

// Adds the fixture root (tests/data) in front of the search paths for the scope.
class DataSearchPath {
public:
    DataSearchPath() : _saved(engine::FileUtils::getInstance()->getSearchPaths()) {
        engine::FileUtils::getInstance()->addSearchPath(CLINIC_TEST_DATA_DIR, true);
    }
    ~DataSearchPath() { engine::FileUtils::getInstance()->setSearchPaths(_saved); }

private:
    std::vector<std::string> _saved;
};

class PreloadTest : public testing_support::SceneGlTest {
protected:
    void SetUp() override {
        testing_support::SceneGlTest::SetUp();
        if (IsSkipped()) return;
        QXLayerJsonPreload::destroyInstance();
        _paths = std::make_unique<DataSearchPath>();
        auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
        for (const char* name : {kStart, kComplete})
            dispatcher->addCustomEventListener(name, [this, name](engine::EventCustom* e) {
                seen.push_back({name, e->getUserData()});
            });
    }
    void TearDown() override {
        if (!IsSkipped()) {
            QXLayerJsonPreload::destroyInstance();
            QXSkeletonDataCache::getInstance()->removeAllSkeletonData();
            _paths.reset();
        }
        testing_support::SceneGlTest::TearDown();
    }

    static QXLayerJsonPreload* preloader() { return QXLayerJsonPreload::getInstance(); }

    // A callback that records itself in `seen`, after checking the file it is given.
    PreloadCallback recordingCallback(std::string expectedFile) {
        return [this, expectedFile](const std::string& file, void* userData) {
            EXPECT_EQ(file, expectedFile);
            seen.push_back({kCallback, userData});
        };
    }

    size_t count(const std::string& what) const {
        size_t n = 0;
        for (const Seen& s : seen) n += s.what == what;
        return n;
    }
    size_t count(const std::string& what, void* userData) const {
        size_t n = 0;
        for (const Seen& s : seen) n += s.what == what && s.userData == userData;
        return n;
    }
    bool allCompleted() const {
        return count(kComplete) == count(kStart) && preloader()->getTaskCount() == 0;
    }

    // What the workers, the texture loader and the main thread's passes have done so far.
    std::vector<long long> progress() const {
        return {static_cast<long long>(seen.size()), preloader()->getTaskCount(),
                static_cast<long long>(preloader()->getWaitingResultCount()),
                static_cast<long long>(engine::TextureCache::getInstance()->getPendingAsyncCount())};
    }
    // Steps frames, giving the other threads a moment between them, until done() holds. False
    // when the preloader stops making progress (a lost wake-up or a request that never completes).
    bool stepUntil(const std::function<bool()>& done) const {
        return testing_support::stepFramesUntil(done, [this] { return progress(); });
    }
    // Waits, without stepping a frame, until the workers have handed back n results.
    bool waitForResults(size_t n) const {
        return testing_support::waitUntil([n] { return preloader()->getWaitingResultCount() >= n; },
                                          [this] { return progress(); });
    }

    std::vector<Seen> seen;

private:
    std::unique_ptr<DataSearchPath> _paths;
};

}  // namespace preload_fixture
