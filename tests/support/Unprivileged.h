// Test cases about files that cannot be read need a user that permissions stop; root reads
// everything. Run as root, such a case runs again in a new process of the same test program as
// the user "nobody", and its verdict becomes the case's:
//
//     TEST(Suite, AnUnreadableFile) {
//         if (Brenic::Test::RerunAsUnprivilegedUser())
//             return;
//         ... the case itself ...
//     }
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace Brenic {
namespace Test {

// False when the process is not root: the caller runs the case itself. True when the case ran
// again as "nobody" (its failures are reported here) or could not be: the caller returns.
inline bool RerunAsUnprivilegedUser()
{
    if (::geteuid() != 0)
        return false;
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody || nobody->pw_uid == 0) {
        ADD_FAILURE() << "running as root, and there is no unprivileged user \"nobody\" to run this case as";
        return true;
    }
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::error_code ec;
    const std::string program = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    const std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    // Everything the child needs is made before the fork: after it only system calls run.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TMPDIR=", 7) != 0)
            env.emplace_back(*e);
    env.emplace_back("TMPDIR=/tmp");  // a folder that user can write to
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(filter.c_str()),
                            const_cast<char*>("--gtest_color=no"), nullptr};
    int out[2];
    if (::pipe(out) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return true;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        ::close(out[0]);
        ::close(out[1]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0 || ::geteuid() == 0)
            ::_exit(126);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    std::string output;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(out[0], buffer, sizeof(buffer))) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            output.append(buffer, size_t(n));
    ::close(out[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) {
        ADD_FAILURE() << "cannot run the case as \"nobody\"";
        return true;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
        // The test program lies in a folder that user cannot enter (a checkout in root's home): the
        // case cannot be run there, which says nothing about the code under test.
        ::testing::internal::AssertHelper(::testing::TestPartResult::kSkip, __FILE__, __LINE__,
                                          "the user \"nobody\" cannot start this test program from its folder") =
            ::testing::Message();
        return true;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "as \"nobody\":\n" << output;
    // The case itself ran there, not only the program.
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << "as \"nobody\":\n" << output;
    return true;
}

} // namespace Test
} // namespace Brenic
