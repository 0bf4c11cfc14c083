// The presenters of the frames over the video, on a real scene with their real items: where a
// frame is placed from settings, keep-aspect, what a frame reports back, the player-mode rules and
// the refused settings.
#include "Effect/CaptionsEffectPresenter.h"
#include "Effect/CropEffectPresenter.h"
#include "Effect/ImageWatermarkEffectPresenter.h"
#include "widgets/SelectionFrameWidget.h"

#include <QGraphicsScene>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace Brenic;

namespace {

// Records what the items report.
struct Recorder : Gui::ISelectionFrameEventHandler {
    // Relative frames in the order they were reported, so back() is the newest one.
    std::vector<QRectF> frames;
    // A running total over all presenters that share this recorder. A test takes the number before
    // a call and compares the difference.
    int updates = 0;
    void OnNeedUpdate() override { ++updates; }
    void OnSelectionFrameGeometryChanged(const QRectF& frame) override { frames.push_back(frame); }
    void OnCursorChanged(Qt::CursorShape) override {}
};

// Compares each of the four numbers with an absolute tolerance of 1e-6. Frames go through
// fractions and back (100 / 640 * 640), so exact equality could fail on rounding alone.
bool Near(const QRectF& a, const QRectF& b)
{
    return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6 && std::abs(a.width() - b.width()) < 1e-6 &&
           std::abs(a.height() - b.height()) < 1e-6;
}

std::string Text(const QRectF& r)
{
    return "(" + std::to_string(r.x()) + ", " + std::to_string(r.y()) + ", " + std::to_string(r.width()) + ", " +
           std::to_string(r.height()) + ")";
}

// Builds a settings tree that holds only a frame, as fractions of the work rect. It says nothing
// of keep-aspect or a ratio; a test that wants these adds them to the returned tree.
Core::Property Tree(const std::string& id, const QRectF& relative)
{
    Core::Property p(id);
    p.SetChildT(GUI_EFFECT_SELECTION_FRAME_X, relative.x());
    p.SetChildT(GUI_EFFECT_SELECTION_FRAME_Y, relative.y());
    p.SetChildT(GUI_EFFECT_SELECTION_FRAME_WIDTH, relative.width());
    p.SetChildT(GUI_EFFECT_SELECTION_FRAME_HEIGHT, relative.height());
    return p;
}

class EffectPresentersTest : public ::testing::Test {
public:
    // A failed ASSERT in SetUp keeps the test body from running, so no test tries to write images
    // into a directory that was not made.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Writes a plain red PNG of the given size and returns its path. The size is part of the file
    // name, so images of different sizes can exist side by side in one test.
    std::string Image(int w, int h)
    {
        const QString path = dir.filePath(QString("mark_%1x%2.png").arg(w).arg(h));
        QImage image(w, h, QImage::Format_ARGB32);
        image.fill(Qt::red);
        image.save(path);
        return path.toStdString();
    }
    // A tree without the four frame keys, which leaves the presenter to work out size and place
    // from the image itself.
    Core::Property Watermark(const std::string& path) const
    {
        Core::Property p(GUI_EFFECT_WATERMARK);
        p.SetChildT(GUI_EFFECT_WATERMARK_IMAGE_PATH, path);
        p.SetChildT(GUI_EFFECT_WATERMARK_KEEP_ASPECT_RATIO, true);
        // The cast stores a long long and not an int, the type the other transparencies in these
        // tests have too.
        p.SetChildT(GUI_EFFECT_WATERMARK_TRANSPARENCY, (long long)0);
        return p;
    }

    // Deleted with its contents when the fixture goes, so an image path is good only within the
    // test that made it.
    QTemporaryDir dir;
    // Presenters hold a pointer to the scene. It is a member while they are locals of the test
    // bodies, so it outlives them.
    QGraphicsScene scene;
    Recorder recorder;
};

} // namespace

// A crop frame placed at frame (in the work rect (0, 0, 640, 360)), then keep-aspect switched on
// at that ratio.
std::function<QRectF(EffectPresentersTest&)> KeepAspect(QRectF frame, double ratio)
{
    // Captures by value: the returned function runs in the case loop, long after the parameters of
    // KeepAspect are gone.
    return [frame, ratio](EffectPresentersTest& t) {
        CropEffectPresenter p(&t.scene, &t.recorder);
        p.SetWorkRect(QRectF(0, 0, 640, 360));
        // Pixels become fractions of the work rect, as a tree stores them: x 100 turns into 100 /
        // 640 = 0.15625.
        Core::Property tree =
            Tree(GUI_EFFECT_CROP, QRectF(frame.x() / 640, frame.y() / 360, frame.width() / 640, frame.height() / 360));
        // The first pass has no keep-aspect key, so the frame lands just where the case wants it.
        // Only the second pass may then change its shape.
        p.ChangeParameters(tree);
        tree.SetChildT(GUI_EFFECT_WORK_RECT_ASPECT_RATIO, ratio);
        // The crop presenter reads keep-aspect from the key with the watermark's name; both
        // effects share it.
        tree.SetChildT(GUI_EFFECT_WATERMARK_KEEP_ASPECT_RATIO, true);
        // Ratio 1 on (100, 100, 200, 50): the width stays 200, the height becomes 200 / 1 = 200,
        // and around the middle y of 125 the top is 125 - 100 = 25. Ratio 2 on (600, 100, 100,
        // 50): only 640 - 600 = 40 fit before the right edge, so the height is 40 / 2 = 20 and the
        // top 125 - 10 = 115.
        p.ChangeParameters(tree);
        return p.Item()->GetFrame();
    };
}

TEST_F(EffectPresentersTest, FramesArePlacedFromSettingsAndKeepAspectRestoresTheRatio)
{
    // Each case makes a presenter on a scene of the work rect, feeds it and reads the frame.
    struct Case {
        const char* name;
        // Becomes the scene rect in the loop below. Each run gives its presenter the same
        // rectangle as work rect, so the two must be changed together.
        QRectF work;
        // Takes the fixture as an argument because the functions capture no this; through it they
        // reach the scene, the recorder and the image maker.
        std::function<QRectF(EffectPresentersTest&)> run;
        QRectF expected;
    };
    const Case cases[] = {
        {"a 200x100 watermark without a stored frame keeps its size, centred", {0, 0, 640, 360},
         [](EffectPresentersTest& t) {
             // 200x100 fits into half the work rect (320x180), so it is not scaled. Centred, x is
             // (640 - 200) / 2 = 220 and y is (360 - 100) / 2 = 130.
             ImageWatermarkEffectPresenter p(&t.scene, &t.recorder);
             p.SetWorkRect(QRectF(0, 0, 640, 360));
             p.ChangeParameters(t.Watermark(t.Image(200, 100)));
             return p.Item()->GetFrame();
         },
         {220, 130, 200, 100}},
        {"a 1000x500 watermark is scaled into half the work rect", {0, 0, 640, 360},
         [](EffectPresentersTest& t) {
             // Half the work rect is 320x180. The factors are 320 / 1000 = 0.32 and 180 / 500 =
             // 0.36; the smaller keeps both sides inside and gives 320x160, centred at (160, 100).
             ImageWatermarkEffectPresenter p(&t.scene, &t.recorder);
             p.SetWorkRect(QRectF(0, 0, 640, 360));
             p.ChangeParameters(t.Watermark(t.Image(1000, 500)));
             return p.Item()->GetFrame();
         },
         {160, 100, 320, 160}},
        {"a stored relative frame is a rectangle of the work rect", {10, 20, 800, 400},
         [](EffectPresentersTest& t) {
             // The work rect has an offset here, to show that it is added: x = 10 + 0.25 * 800 =
             // 210, y = 20 + 0.5 * 400 = 220, and the size is 0.5 * 800 by 0.25 * 400.
             CropEffectPresenter p(&t.scene, &t.recorder);
             p.SetWorkRect(QRectF(10, 20, 800, 400));
             p.ChangeParameters(Tree(GUI_EFFECT_CROP, {0.25, 0.5, 0.5, 0.25}));
             return p.Item()->GetFrame();
         },
         {210, 220, 400, 100}},
        // Keep-aspect switched on for a crop frame; work rect and scene rect (0, 0, 640, 360).
        {"keep-aspect at ratio 1 grows the frame about its middle", {0, 0, 640, 360}, KeepAspect({100, 100, 200, 50}, 1),
         {100, 25, 200, 200}},
        {"keep-aspect at ratio 2 is held at the right edge", {0, 0, 640, 360}, KeepAspect({600, 100, 100, 50}, 2),
         {600, 115, 40, 20}},
        {"keep-aspect leaves a frame of the work rect's own ratio", {0, 0, 640, 360}, KeepAspect({0, 0, 640, 360}, 2),
         {0, 0, 640, 360}},
    };
    for (const Case& c : cases) {
        scene.setSceneRect(c.work);
        const QRectF got = c.run(*this);
        EXPECT_TRUE(Near(got, c.expected)) << c.name << ": " << Text(got);
    }
}

TEST_F(EffectPresentersTest, AFramePlacedReportsItsRelativePlaceAndItsCaption)
{
    scene.setSceneRect(0, 0, 640, 360);
    CropEffectPresenter crop(&scene, &recorder);
    crop.SetWorkRect(QRectF(0, 0, 640, 360));
    // Takes pixels, while the handler gets fractions: 160 / 640 and 90 / 360 are 0.25, 320 / 640
    // and 180 / 360 are 0.5.
    crop.SetFrameRect(QRectF(160, 90, 320, 180));
    // An ASSERT, since back() on an empty vector is undefined.
    ASSERT_FALSE(recorder.frames.empty());
    EXPECT_TRUE(Near(recorder.frames.back(), QRectF(0.25, 0.25, 0.5, 0.5))) << Text(recorder.frames.back());
    EXPECT_EQ(crop.Item()->GetInfoCaption(), QString("x 25%  y 25%  50% \u00d7 50%"));
    // A frame of no width reports all zeros.
    crop.SetFrameRect(QRectF(100, 100, 0, 50));
    // The position is dropped along with the size: x would otherwise be 100 / 640, and the height
    // of 50 does not count either.
    EXPECT_TRUE(Near(recorder.frames.back(), QRectF(0, 0, 0, 0)));
    EXPECT_EQ(crop.Item()->GetInfoCaption(), QString("x 0%  y 0%  0% \u00d7 0%"));
    // The property a drag writes back.
    const Core::Property p = PropertyFromSelectionFrameParameters(GUI_EFFECT_CROP, QRectF(0.1, 0.2, 0.3, 0.4), QRectF(5, 6, 640, 320));
    // The frame goes in as fractions and is written unchanged. The work rect adds its width and
    // its ratio, 640 / 320 = 2; its offset (5, 6) has no part in these values.
    EXPECT_EQ(p.GetName(), GUI_EFFECT_CROP);
    EXPECT_DOUBLE_EQ(p[GUI_EFFECT_SELECTION_FRAME_X].GetDouble(), 0.1);
    EXPECT_DOUBLE_EQ(p[GUI_EFFECT_SELECTION_FRAME_HEIGHT].GetDouble(), 0.4);
    EXPECT_DOUBLE_EQ(p[GUI_EFFECT_WORK_RECT_WIDTH].GetDouble(), 640);
    EXPECT_DOUBLE_EQ(p[GUI_EFFECT_WORK_RECT_ASPECT_RATIO].GetDouble(), 2.0);
}

TEST_F(EffectPresentersTest, PlayerModeRulesAndSettingsThatChangeNothing)
{
    scene.setSceneRect(0, 0, 640, 360);
    const std::string image = Image(200, 100);
    // Watermark and captions act in the output view only; the crop frame only in the input view.
    ImageWatermarkEffectPresenter watermark(&scene, &recorder);
    watermark.SetWorkRect(QRectF(0, 0, 640, 360));
    watermark.SetPlayerMode(false);
    watermark.ChangeParameters(Watermark(image));
    EXPECT_FALSE(watermark.IsActive());
    EXPECT_TRUE(watermark.Item()->pixmap().isNull()) << "ignored in the input view";
    watermark.SetPlayerMode(true);
    // The tree has to be sent again, as the one sent in the input view left no image behind.
    watermark.ChangeParameters(Watermark(image));
    EXPECT_TRUE(watermark.IsActive());
    // The same path again with a frame of width 0 keeps the frame where it is.
    Core::Property again = Watermark(image);
    for (auto [key, value] : {std::pair{GUI_EFFECT_SELECTION_FRAME_X, 0.5}, {GUI_EFFECT_SELECTION_FRAME_Y, 0.5},
                              {GUI_EFFECT_SELECTION_FRAME_WIDTH, 0.0}, {GUI_EFFECT_SELECTION_FRAME_HEIGHT, 0.2}})
        again.SetChildT(key, value);
    // Had x and y been taken on their own, the frame would have moved to (320, 180). One empty
    // side makes the presenter pass over all four values.
    watermark.ChangeParameters(again);
    EXPECT_TRUE(Near(watermark.Item()->GetFrame(), QRectF(220, 130, 200, 100)));
    // An image that does not load is refused and changes nothing.
    Core::Property broken = Watermark(dir.filePath("missing.png").toStdString());
    EXPECT_THROW(watermark.ChangeParameters(broken), std::logic_error);
    // The refused path does not switch off the watermark that was already showing.
    EXPECT_TRUE(watermark.IsActive());

    // An image taken before the picture was drawn (no work rect yet) is placed once there is one.
    ImageWatermarkEffectPresenter early(&scene, &recorder);
    early.ChangeParameters(Watermark(image));
    EXPECT_TRUE(early.Item()->FrameRect().isEmpty());
    // Gives the same frame as setting the work rect first, so callers may do the two steps in
    // either order.
    early.SetWorkRect(QRectF(0, 0, 640, 360));
    EXPECT_TRUE(Near(early.Item()->GetFrame(), QRectF(220, 130, 200, 100))) << Text(early.Item()->GetFrame());

    CropEffectPresenter crop(&scene, &recorder);
    // Active from the start without a tree, unlike the captions below, which need a text first.
    EXPECT_TRUE(crop.IsActive());
    crop.SetPlayerMode(true);
    EXPECT_FALSE(crop.IsActive());
    crop.SetWorkRect(QRectF(0, 0, 100, 100));
    EXPECT_TRUE(crop.GetWorkRect().isNull()) << "the output view's work rect is not the crop's";
    // Back to the view in which the crop frame acts, so that a refusal below comes from the ratio
    // and not from the mode.
    crop.SetPlayerMode(false);
    // No ratio, or one of 0 or less: neither the ratio nor keep-aspect change.
    for (double ratio : {-1.0, 0.0}) {
        Core::Property tree(GUI_EFFECT_CROP);
        tree.SetChildT(GUI_EFFECT_WATERMARK_KEEP_ASPECT_RATIO, true);
        // -1.0 only marks the round in which the key is left out; 0.0 is really written to the
        // tree.
        if (ratio != -1.0)
            tree.SetChildT(GUI_EFFECT_WORK_RECT_ASPECT_RATIO, ratio);
        crop.ChangeParameters(tree);
        EXPECT_DOUBLE_EQ(crop.Item()->AspectRatio(), 1.0);
        EXPECT_FALSE(crop.Item()->KeepAspectRatio());
    }

    CaptionsEffectPresenter captions(&scene, &recorder);
    // The values just outside the accepted range on both sides; 255 is taken further down. The
    // text beside them is valid, so an inactive item shows that the transparency is checked before
    // the text is applied.
    for (long long bad : {256LL, -1LL}) {
        Core::Property tree(GUI_EFFECT_CAPTIONS);
        tree.SetChildT(GUI_EFFECT_CAPTIONS_TEXT, std::string("Hello"));
        tree.SetChildT(GUI_EFFECT_CAPTIONS_TRANSPARENCY, bad);
        EXPECT_THROW(captions.ChangeParameters(tree), std::logic_error) << bad;
        EXPECT_FALSE(captions.IsActive()) << "nothing applied";
    }
    Core::Property tree(GUI_EFFECT_CAPTIONS);
    tree.SetChildT(GUI_EFFECT_CAPTIONS_TEXT, std::string("Hello"));
    tree.SetChildT(GUI_EFFECT_CAPTIONS_TRANSPARENCY, 255LL);
    // The recorder has already counted updates from the other presenters, so only the difference
    // says something about the captions.
    const int updates = recorder.updates;
    captions.ChangeParameters(tree);
    EXPECT_TRUE(captions.IsActive());
    EXPECT_EQ(recorder.updates, updates + 1) << "the text only: 255 is what the item has";
    captions.SetPlayerMode(false);
    EXPECT_FALSE(captions.IsActive());
}
