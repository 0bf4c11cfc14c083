#include "util/SystemServices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Brenic;

TEST(SystemServices, CanCreateFileInLeavesNothingBehind)
{
    QTemporaryDir dir;
    EXPECT_TRUE(Util::CanCreateFileIn(dir.path()));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_FALSE(Util::CanCreateFileIn(dir.filePath("missing")));
    EXPECT_FALSE(Util::CanCreateFileIn(QString()));
    QFile file(dir.filePath("plain"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(Util::CanCreateFileIn(dir.filePath("plain")));
}

TEST(SystemServices, LibraryPathHasNoTrailingSeparator)
{
    const QString path = Util::GetBrenicLibraryPath("Reelsmith");
    EXPECT_TRUE(path.endsWith("/Reelsmith"));
    EXPECT_EQ(Util::GetBrenicLibraryPath("Reelsmith/"), path);
}

TEST(SystemServices, ExploreFileOnAMissingFolderAsksNothing)
{
    EXPECT_FALSE(Util::ExploreFile(ioPath("/nonexistent/folder"), {}));
}
