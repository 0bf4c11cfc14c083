// Where the program finds its helper programs: beside itself when run from the build folder, in the
// libexec folder when installed.
#include "core/AppLocations.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void MakeFile(const QString& path, bool executable)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
    f.close();
    QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        p |= QFile::ExeOwner;
    ASSERT_TRUE(f.setPermissions(p));
}

TEST(AppLocationsTest, HelperProgramIsFoundWhereTheLayoutPutsIt)
{
    struct Case {
        const char* what;
        const char* helperAt;    // below the temporary root; nullptr: no helper anywhere
        bool executable;
        const char* expected;    // below the temporary root
    };
    // The program lives in <root>/bin; an installation puts helpers in <root>/libexec/reelsmith.
    const Case cases[] = {
        {"installed layout", "libexec/reelsmith/reelsmith-convert", true, "libexec/reelsmith/reelsmith-convert"},
        {"build layout", "bin/reelsmith-convert", true, "bin/reelsmith-convert"},
        {"installed copy not executable", "libexec/reelsmith/reelsmith-convert", false, "bin/reelsmith-convert"},
        {"nothing there", nullptr, false, "bin/reelsmith-convert"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        QDir().mkpath(root.filePath("bin"));
        if (c.helperAt)
            MakeFile(root.filePath(c.helperAt), c.executable);
        EXPECT_EQ(QDir::cleanPath(root.filePath(c.expected)),
                  QDir::cleanPath(Brenic::Core::AppLocations::HelperProgram(root.filePath("bin"), "reelsmith-convert")));
    }
}

TEST(AppLocationsTest, AFolderNamedLikeTheHelperIsNotTaken)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QDir().mkpath(root.filePath("bin"));
    QDir().mkpath(root.filePath("libexec/reelsmith/reelsmith-convert"));
    EXPECT_EQ(QDir::cleanPath(root.filePath("bin/reelsmith-convert")),
              QDir::cleanPath(Brenic::Core::AppLocations::HelperProgram(root.filePath("bin"), "reelsmith-convert")));
}

} // namespace
