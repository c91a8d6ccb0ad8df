// One Java VM for the whole test binary, made before the first test runs. Built into the binary of
// every test folder marked USES_JVM.
#include <gtest/gtest.h>

#include "bridge/java/JavaTestVm.h"

namespace {

class JavaVmEnvironment : public ::testing::Environment {
public:
    void SetUp() override { testing_support::startJavaTestVm(/*checkJni=*/true); }
};

[[maybe_unused]] ::testing::Environment* const kJavaVm = ::testing::AddGlobalTestEnvironment(new JavaVmEnvironment);

}  // namespace
