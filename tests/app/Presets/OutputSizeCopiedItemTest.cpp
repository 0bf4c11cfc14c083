// The output size popup on an item whose picture the fast lossless mode copies: the real engine
// model and capabilities manager decide the copy, and the size the user types is the size the
// row estimates after Apply.
#include "Presets/OutputSizeSlider.h"
#include "app/List/RowFixtures.h"
#include "engine/ItemOutputBitrate.h"
#include "engine/TranscoderFeaturesManager.h"
#include "engine/TranscoderModel.h"
#include "support/CapabilitiesToModel.h"
#include "support/ClipSuite.h"
#include "support/TestCatalogue.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Brenic;
using Item = ITranscoderDataItemInfo;

namespace {

class OutputSizeCopiedItem : public Test::ClipSuite<OutputSizeCopiedItem> {
public:
    // A grainy picture written well below what a conversion would give it, so that its own bit
    // rate and the preset's are far apart.
    static bool MakeClips(const TestClips::Folder& d)
    {
        return TestClips::Ffmpeg("-f lavfi -i testsrc=size=1280x720:rate=25:duration=12 -f lavfi -i "
                                 "sine=duration=12 -vf noise=alls=12:allf=t -c:v libx264 -pix_fmt yuv420p -b:v 900k -c:a aac -shortest " +
                                 d.Quoted("clip.mp4"));
    }
};

} // namespace

TEST_F(OutputSizeCopiedItem, OpensAtTheRowsSizeAndATypedSizeIsTheRowsSizeAfterApply)
{
    TranscoderModel model;
    model.SetLosslessConversionEnabled(true);
    Brenic::Test::CapabilitiesToModel applier(model);
    SP<TranscoderFeaturesManager> manager = TranscoderFeaturesManager::Create(model, Brenic::Test::Catalogue());
    manager->RegisterFeaturesHandler(&applier);
    manager->DoUpdateCapabilities();
    const auto settle = [&] {
        manager->Flush();
        model.WaitForAnalysis();
        manager->Flush();
    };
    model.AddItem(P("clip.mp4"), ioPath(s_dir->File("out")), "", RowFixtures::CataloguePreset("mp4"));
    model.WaitForAnalysis();
    settle();
    const std::string uid = model.GetItemUids().back();
    ASSERT_EQ(Item::FEATURE_RAPIDCOPY, model.GetItem(uid).GetTranscodingFeatures());
    // The row's estimate, in bytes (its own arithmetic: the whole output's bit rate over the time).
    const auto rowSize = [&] {
        return double(GetTranscoderDataItemTotalOutputBitrate(model.GetItem(uid)).second) *
               double(model.GetMediaDuration(uid)) / 1e6 / 8;
    };

    OutputSizeSlider popup(model, nullptr, nullptr);
    popup.show();
    ASSERT_TRUE(popup.SetItemUid(uid));
    EXPECT_NEAR(double(popup.GetEstimatedFileSize()), rowSize(), 2000) << "opens at the size the row shows";

    auto* spin = popup.findChild<QDoubleSpinBox*>("fileSizeSpin");
    auto* unit = popup.findChild<QLabel*>("sizeSuffix");
    ASSERT_EQ(unit->text(), "MB");
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, "3.0");
    QTest::keyClick(spin, Qt::Key_Tab);
    popup.findChild<QPushButton*>("okButton")->click();
    settle();
    // Steps of 1000 bit/s over 12 s: within 1500 bytes.
    EXPECT_NEAR(rowSize(), 3000000.0, 1500.0);

    ASSERT_TRUE(popup.SetItemUid(uid));
    EXPECT_EQ(unit->text(), "MB");
    EXPECT_DOUBLE_EQ(spin->value(), 3.0) << "opens again at the size typed";
    manager->UnregisterFeaturesHandler(&applier);
}
