// Base of a test suite that works on clips made once, before its first test, in a folder removed
// after its last. The suite makes them in its own `static bool MakeClips(const TestClips::Folder&)`
// (true when every clip was made); under ctest, where each test runs in a process of its own, they
// are made once per run and copied into each process's folder (TestClips::MadeOnce). A test is skipped where the ffmpeg program is missing and fails
// where the clips could not be made; a suite's own SetUp calls this one first and returns when it
// skipped or failed. Base is ::testing::Test or one of its kinds (TestWithParam).
#pragma once

#include "core/ioPath.h"
#include "platform/media/TestClips.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

namespace Brenic {
namespace Test {

template <class Suite, class Base = ::testing::Test>
class ClipSuite : public Base {
protected:
    static void SetUpTestSuite()
    {
        if (!TestClips::HaveFfmpeg())
            return;
        s_dir = std::make_unique<TestClips::Folder>();
        s_ok = TestClips::MadeOnce(typeid(Suite).name(), s_dir->Path(), [] { return Suite::MakeClips(*s_dir); });
    }
    static void TearDownTestSuite() { s_dir.reset(); }

    void SetUp() override
    {
        if (!s_dir)
            GTEST_SKIP() << "the ffmpeg program is not installed";
        ASSERT_TRUE(s_ok) << "could not generate the test clips";
    }
    // True when SetUp skipped the test or failed it.
    static bool NotSetUp() { return Base::IsSkipped() || Base::HasFatalFailure(); }

    static std::string File(const std::string& name) { return s_dir->File(name); }
    static ioPath P(const std::string& name) { return ioPath(s_dir->File(name)); }

    inline static std::unique_ptr<TestClips::Folder> s_dir;

private:
    inline static bool s_ok = false;
};

} // namespace Test
} // namespace Brenic
