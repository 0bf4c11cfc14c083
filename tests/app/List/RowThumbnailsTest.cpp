// The dark theme gives rows without a picture of their own a thumbnail for their kind.
#include "DataItemWidget.h"
#include "MainForm.h"
#include "framework/ResourcePaths.h"

#include <QApplication>
#include <QFile>
#include <QStandardItemModel>
#include <gtest/gtest.h>

using namespace Brenic;

TEST(RowThumbnails, TheDarkThemeSetsAllFourPictures)
{
    MainForm window(nullptr, Qt::WindowFlags());  // registers the application's resources
    QFile sheet((App::GetPathToResources() / ioPath("themes/Dark/style.qss")).ToQString());
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromLatin1(sheet.readAll()));

    QStandardItemModel model(1, 1);
    DataItemWidget row(model.index(0, 0));
    row.ensurePolished();
    for (const QPixmap& picture : {row.previewVideo(), row.previewAudio(), row.previewUnknown(), row.previewInvalid()}) {
        EXPECT_FALSE(picture.isNull());
        EXPECT_GT(picture.width(), 0);
    }
    qApp->setStyleSheet(QString());
}
