// A phone clip whose picture is stored sideways with a display matrix: the model reports the
// rotation from its analysis thread, the effect controller writes a rotate effect into the item on
// its own thread, and the converted file shows the picture upright once: as a player that honours
// the matrix shows the source, and without a matrix of its own.
#include "support/ImageCompare.h"
#include "Effect/EffectController.h"

#include "platform/conversion/ConversionTestSupport.h"
#include "support/TestCatalogue.h"

#include "engine/TranscoderJobBuilder.h"
#include "engine/TranscoderModel.h"
#include "media/EffectListHelpers.h"
#include "presets/MakeOutputSettings.h"
#include "proc/FilterClassIds.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace Brenic;
using namespace ConversionTest;

using Brenic::Test::Psnr;

namespace {

// The rotation of the item's stored rotate effect, -1 when it has none.
int StoredRotation(const TranscoderDataItemInfo& item)
{
    const auto applier = ClientAPI::FindEffectInList(item.GetVideoEffectList(), Proc::IFilterApplyEffectsVideo::CLASS_ID);
    if (!applier)
        return -1;
    const auto inner = Proc::IFilterApplyEffectsVideo::FilterSettings2SettingsEffects(*applier);
    const int i = EffectController::FindEffectInApplyer(inner, Proc::SettingsEffectTranspose::CLASS_ID);
    return i < 0 ? -1 : Proc::Property2SettingsTranspose(inner[size_t(i)]).rotation;
}

} // namespace

TEST(InitialRotation, AClipWithADisplayMatrixIsConvertedUprightOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plain = dir.filePath("plain.mp4"), phone = dir.filePath("phone.mp4");
    ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=1", "-f", "lavfi", "-i",
                           "sine=frequency=440:duration=1", "-c:v", "libx264", "-preset", "ultrafast", "-g", "1",
                           "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", plain}));
    ASSERT_TRUE(RunFfmpeg({"-i", plain, "-c", "copy", "-metadata:s:v:0", "rotate=90", phone}));
    // ffprobe gives the matrix's angle counter-clockwise; the item's turn is clockwise.
    const int declared = TestClips::ProbeRotation(phone.toStdString());
    ASSERT_NE(declared, 0) << "the display matrix is there";
    const int turns = EffectController::QuarterTurns(-declared);

    TranscoderModel model(1);
    EffectController controller(&model);
    model.RegisterEventHandler(&controller);
    model.AddItem(ioPath(phone.toStdString()), ioPath(dir.path().toStdString()), "",
                  Brenic::Test::Catalogue()->GetPreset("mp4"));
    model.WaitForAnalysis();
    const std::string uid = model.GetItemUids().back();
    // Reported on the model's thread, written on this one: nothing yet before its events run.
    EXPECT_EQ(StoredRotation(model.GetItem(uid)), -1);
    QElapsedTimer t;
    t.start();
    while (StoredRotation(model.GetItem(uid)) < 0 && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    model.UnregisterEventHandler(&controller);
    EXPECT_EQ(StoredRotation(model.GetItem(uid)), turns);
    // A second report changes nothing: the rotation is absolute.
    controller.ApplyInitialRotation(uid);
    EXPECT_EQ(StoredRotation(model.GetItem(uid)), turns);
    EXPECT_EQ(controller.GetEffectFromItem(uid, GUI_EFFECT_ROTATE)->GetSettings(),
              [&] {
                  Core::Property p(GUI_EFFECT_ROTATE);
                  p.SetChild(Proc::Settings2Property(Proc::SettingsEffectTranspose(turns)));
                  p.SetChild(Proc::Settings2Property(Proc::SettingsEffectFlip()));
                  return p;
              }());

    const TranscoderDataItemInfo item = model.GetItem(uid);
    Media::ConversionJob job;
    job.settings = Conf::MakeOutputSettings(*item.GetPreset());
    job.inputs = {MakeConversionInput(item, job.settings)};
    const QString out = dir.filePath("upright.mp4");
    job.outputPath = job.temporaryOutputPath = ioPath(out.toStdString());
    const WorkerResult r = RunWorker(job, out + ".job");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    const FileFacts facts = Probe(out.toStdString());
    ASSERT_NE(facts.First(AVMEDIA_TYPE_VIDEO), nullptr);
    EXPECT_EQ(std::make_pair(facts.First(AVMEDIA_TYPE_VIDEO)->width, facts.First(AVMEDIA_TYPE_VIDEO)->height),
              std::make_pair(240, 320));
    EXPECT_EQ(TestClips::ProbeRotation(out.toStdString()), 0) << "no matrix to turn it a second time";
    // The same picture a player shows of the source (ffmpeg turns by the matrix when it decodes).
    ASSERT_TRUE(RunFfmpeg({"-ss", "0.4", "-i", phone, "-frames:v", "1", dir.filePath("shown.png")}));
    ASSERT_TRUE(RunFfmpeg({"-ss", "0.4", "-i", out, "-frames:v", "1", dir.filePath("written.png")}));
    const QImage shown(dir.filePath("shown.png")), written(dir.filePath("written.png"));
    ASSERT_EQ(shown.size(), written.size());
    EXPECT_GE(Psnr(shown, written), 30.0);
}
