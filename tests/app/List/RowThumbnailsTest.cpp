// The dark theme gives rows without a picture of their own a thumbnail for their kind.
#include "Application/ApplicationResources.h"
#include "List/DataItemWidget.h"
#include "framework/ResourcePaths.h"

#include <QApplication>
#include <QFile>
#include <QStandardItemModel>
#include <gtest/gtest.h>

using namespace Brenic;

TEST(RowThumbnails, TheDarkThemeSetsAllFourPictures)
{
    InitializeApplicationResources();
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
