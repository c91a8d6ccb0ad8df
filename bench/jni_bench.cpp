// The cost of the Java bridge: one fire-and-forget action and one query round trip, against the
// stand-in Java class in an in-process VM (no -Xcheck:jni).
#include <benchmark/benchmark.h>

#include "bridge/java/JavaTestVm.h"
#include "bridge/ui/QXUtils.h"

namespace {

using testing_support::JavaStandIn;

void prepare() {
    testing_support::startJavaTestVm(/*checkJni=*/false);
    JavaStandIn::reset();
    JavaStandIn::setRecording(false);
    JavaStandIn::setAnswer(QX_ACTION_DEVICE_TYPE, "Linux host");
}

void BM_VoidAction(benchmark::State& state) {
    prepare();
    for (auto _ : state) QXUtils::callaction_void(QX_ACTION_ANALYTICS_EVENT, "gameTime,p001,35");
}
BENCHMARK(BM_VoidAction);

void BM_VoidActionNonAscii(benchmark::State& state) {
    prepare();
    for (auto _ : state) QXUtils::callaction_void(QX_ACTION_ANALYTICS_EVENT, "gameTime,\xE7\x86\x8A\xE7\x8C\xAB,35");
}
BENCHMARK(BM_VoidActionNonAscii);

void BM_QueryRoundTrip(benchmark::State& state) {
    prepare();
    for (auto _ : state) benchmark::DoNotOptimize(QXUtils::callaction_retstr(QX_ACTION_DEVICE_TYPE, ""));
}
BENCHMARK(BM_QueryRoundTrip);

// Java to native: a report of a type nothing handles, with no callback waiting (dropped).
void BM_ReportFromJava(benchmark::State& state) {
    prepare();
    QXUtils::clearActionCallback();
    for (auto _ : state) JavaStandIn::report(0, "result text", 200);
}
BENCHMARK(BM_ReportFromJava);

}  // namespace
