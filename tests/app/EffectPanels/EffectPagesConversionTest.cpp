// Each settings page edits, and the edit reaches the converted file: the page's widgets are driven,
// the edited effect is written into a real model item's effect lists by the effect controller's own
// list writers, the engine makes the job from the item, and the worker's output shows the effect.
#include "Effect/EffectController.h"
#include "Effect/EffectItem.h"
#include "Effect/EffectItemCrop.h"
#include "EffectPanels/AdjustAudioSettingsWidget.h"
#include "EffectPanels/AdjustVideoSettingsWidget.h"
#include "EffectPanels/CropSettingsWidget.h"
#include "EffectPanels/RotateSettingsWidget.h"
#include "EffectPanels/StabilizerSettingsWidget.h"

#include "platform/conversion/ConversionTestSupport.h"
#include "support/TestCatalogue.h"

#include "Player/PlayerController.h"
#include "engine/TranscoderJobBuilder.h"
#include "engine/TranscoderModel.h"
#include "presets/MakeOutputSettings.h"
#include "proc/FilterClassIds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace Brenic;
using namespace ConversionTest;
using EffectList = ClientAPI::EffectList;

namespace {

struct Output {
    int width = 0, height = 0;
    double left = 0, right = 0, top = 0, bottom = 0;  // mean luma of the first picture's halves
    double level = 0;                                 // RMS of the sound's middle, 0..1
};

// The controller's working copy of one effect: the page's edits go into it and it answers with
// its complete settings at once.
template <class Page>
struct WorkingCopy {
    WorkingCopy(const GUIEffectId& id, Page& p) : item(IEffectItem::Create(id)), page(p)
    {
        QObject::connect(&page, &Page::ChangeEffectSettings, [this](const Core::Property& sent) {
            ++edits;
            if (item->UpdateSettings(sent))
                page.OnEffectSettingsChanged(item->GetSettings());
        });
        page.OnEffectSettingsChanged(item->GetSettings());
    }
    IEffectItem::SP item;
    Page& page;
    int edits = 0;
};

class EffectPagesConversionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(s_dir.isValid());
        // Left half white, right half black; a tone at about -18 dBFS.
        s_clip = s_dir.filePath("halves.mkv").toStdString();
        ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i",
                               "color=c=black:s=320x240:r=25:d=2,drawbox=x=0:y=0:w=160:h=240:c=white:t=fill", "-f",
                               "lavfi", "-i", "sine=frequency=440:duration=2:sample_rate=48000", "-c:v", "libx264",
                               "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest",
                               QString::fromStdString(s_clip)}));
        s_model = std::make_unique<TranscoderModel>(1);
        s_model->AddItem(ioPath(s_clip), ioPath(s_dir.path().toStdString()), "", Brenic::Test::Catalogue()->GetPreset("mp4"));
        s_model->WaitForAnalysis();
        s_uid = s_model->GetItemUids().back();
        s_plain = Convert("plain", nullptr);
    }
    static void TearDownTestSuite() { s_model.reset(); }

    // Writes the effect into the item as the controller applies it, and converts the item.
    static Output Convert(const std::string& name, const IEffectItem::SP& effect)
    {
        TranscoderModel& m = *s_model;
        EffectList video, audio;
        if (effect)
            EffectController().InsertEffectSettings(video, audio, effect, false);
        m.RemoveAllVideoEffectsFromItem(s_uid);
        for (const Core::Property& e : video)
            m.AddVideoEffectForItem(s_uid, e);
        m.RemoveAllAudioEffectsFromItem(s_uid);
        for (const Core::Property& e : audio)
            m.AddAudioEffectForItem(s_uid, e);
        if (effect) {
            EXPECT_FALSE(m.GetItem(s_uid).GetVideoEffectList().empty() && m.GetItem(s_uid).GetAudioEffectList().empty())
                << "the item carries the effect";
        }
        const TranscoderDataItemInfo item = m.GetItem(s_uid);
        Media::ConversionJob job;
        job.settings = Conf::MakeOutputSettings(*item.GetPreset());
        job.inputs = {MakeConversionInput(item, job.settings)};
        const QString out = s_dir.filePath(QString::fromStdString(name) + ".mp4");
        job.outputPath = job.temporaryOutputPath = ioPath(out.toStdString());
        const WorkerResult r = RunWorker(job, out + ".job");
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        return Measure(out);
    }

    static Output Measure(const QString& out)
    {
        Output o;
        const FileFacts facts = Probe(out.toStdString());
        if (const auto* v = facts.First(AVMEDIA_TYPE_VIDEO)) {
            o.width = v->width;
            o.height = v->height;
        }
        const QString gray = out + ".gray";
        if (o.width > 0 && RunFfmpeg({"-i", out, "-frames:v", "1", "-vf", "format=gray", "-f", "rawvideo", gray})) {
            QFile f(gray);
            f.open(QIODevice::ReadOnly);
            const QByteArray px = f.readAll();
            double sums[4] = {0, 0, 0, 0};
            long counts[4] = {0, 0, 0, 0};
            for (int y = 0; y < o.height; ++y)
                for (int x = 0; x < o.width && y * o.width + x < px.size(); ++x) {
                    const double v = (unsigned char)px[y * o.width + x];
                    const int h = x < o.width / 2 ? 0 : 1, vt = y < o.height / 2 ? 2 : 3;
                    sums[h] += v;
                    sums[vt] += v;
                    ++counts[h];
                    ++counts[vt];
                }
            o.left = counts[0] ? sums[0] / counts[0] : 0;
            o.right = counts[1] ? sums[1] / counts[1] : 0;
            o.top = counts[2] ? sums[2] / counts[2] : 0;
            o.bottom = counts[3] ? sums[3] / counts[3] : 0;
        }
        const QString pcm = out + ".pcm";
        if (RunFfmpeg({"-i", out, "-map", "0:a", "-ac", "1", "-ar", "8000", "-f", "s16le", pcm})) {
            QFile f(pcm);
            f.open(QIODevice::ReadOnly);
            const QByteArray bytes = f.readAll();
            const auto* s = reinterpret_cast<const int16_t*>(bytes.constData());
            const size_t n = size_t(bytes.size()) / 2;
            double sum = 0;
            size_t used = 0;
            for (size_t i = n / 4; i < n * 3 / 4; ++i, ++used)
                sum += double(s[i]) * s[i];
            o.level = used ? std::sqrt(sum / used) / 32768.0 : 0;
        }
        return o;
    }

    template <class T>
    static T* Child(QWidget& page, const char* name)
    {
        T* w = page.findChild<T*>(name);
        EXPECT_TRUE(w) << name;
        return w;
    }

    inline static QTemporaryDir s_dir;
    inline static std::string s_clip;
    inline static std::unique_ptr<TranscoderModel> s_model;
    inline static std::string s_uid;
    inline static Output s_plain;
};

} // namespace

TEST_F(EffectPagesConversionTest, ThePlainClip)
{
    EXPECT_EQ(std::make_pair(s_plain.width, s_plain.height), std::make_pair(320, 240));
    EXPECT_GT(s_plain.left, 200);
    EXPECT_LT(s_plain.right, 30);
    EXPECT_GT(s_plain.level, 0.05);
}

TEST_F(EffectPagesConversionTest, TheColourPageDarkensThePicture)
{
    AdjustVideoSettingsWidget page;
    WorkingCopy<AdjustVideoSettingsWidget> copy(GUI_EFFECT_ADJUST_COLORS, page);
    Child<QSpinBox>(page, "brightnessValueEdit")->setValue(-128);
    Child<QSlider>(page, "saturationSlider")->setValue(-100);
    EXPECT_EQ(copy.edits, 2);
    const Output o = Convert("colours", copy.item);
    EXPECT_EQ(std::make_pair(o.width, o.height), std::make_pair(320, 240));
    EXPECT_LT(o.left, s_plain.left - 60) << "the white half is darker";
}

TEST_F(EffectPagesConversionTest, TheRotatePageTurnsAndFlips)
{
    RotateSettingsWidget page;
    WorkingCopy<RotateSettingsWidget> copy(GUI_EFFECT_ROTATE, page);
    Child<QToolButton>(page, "rotateClockwiseButton")->click();
    const Output turned = Convert("turned", copy.item);
    EXPECT_EQ(std::make_pair(turned.width, turned.height), std::make_pair(240, 320));
    EXPECT_GT(turned.top, turned.bottom + 100) << "the white left side is on top";

    Child<QToolButton>(page, "rotateCounterClockwiseButton")->click();
    Child<QToolButton>(page, "flipHorizontallyButton")->click();
    const Output mirrored = Convert("mirrored", copy.item);
    EXPECT_EQ(std::make_pair(mirrored.width, mirrored.height), std::make_pair(320, 240));
    EXPECT_GT(mirrored.right, mirrored.left + 100) << "the white half is on the right";
}

TEST_F(EffectPagesConversionTest, TheCropPageSizesTheFrame)
{
    CropSettingsWidget page;
    WorkingCopy<CropSettingsWidget> copy(GUI_EFFECT_CROP, page);
    auto& crop = dynamic_cast<EffectItemCrop&>(*copy.item);
    crop.sourceWidth = 320;
    crop.sourceHeight = 240;
    crop.InitializeEffect();
    page.OnVideoResolutionChanged(QSize(320, 240));
    page.OnEffectSettingsChanged(crop.GetSettings());
    Child<QCheckBox>(page, "keepAspectRatio")->setChecked(false);
    Child<QSpinBox>(page, "widthSpinner")->setValue(200);
    Child<QSpinBox>(page, "heightSpinner")->setValue(100);
    const Output o = Convert("cropped", copy.item);
    EXPECT_EQ(std::make_pair(o.width, o.height), std::make_pair(200, 100));
    EXPECT_GT(o.left, o.right + 100) << "the middle of the picture, white left and black right";
}

TEST_F(EffectPagesConversionTest, TheAudioPageChangesTheLevel)
{
    AdjustAudioSettingsWidget page;
    WorkingCopy<AdjustAudioSettingsWidget> copy(GUI_EFFECT_ADJUST_AUDIO, page);
    Child<QSpinBox>(page, "volumeSpinBox")->setValue(200);
    const Output louder = Convert("louder", copy.item);
    EXPECT_NEAR(louder.level, 2 * s_plain.level, 0.25 * s_plain.level);

    Child<QSlider>(page, "volumeSlider")->setValue(100);
    Child<QCheckBox>(page, "removeNoiseCheckBox")->setChecked(true);
    Child<QSpinBox>(page, "noiseLevelSpinBox")->setValue(-5);  // above the tone
    const Output gated = Convert("gated", copy.item);
    EXPECT_LT(gated.level, 0.2 * s_plain.level) << "the gate holds the tone below its threshold";
}
