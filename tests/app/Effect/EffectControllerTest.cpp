// The effect controller over a real model of generated files: which effect opens for a selection,
// what the editor's controls show, the pending edit and the question about it, apply and reset
// per effect, and the preview's item carrying an unapplied edit.
#include "Effect/EffectController.h"
#include "Effect/EffectItemAdjust.h"
#include "Effect/EffectItemAdjustAudio.h"
#include "Effect/EffectItemCaptions.h"
#include "Effect/EffectItemCrop.h"
#include "Effect/EffectItemRotate.h"
#include "Effect/EffectItemSubtitles.h"
#include "Effect/EffectItemWatermark.h"
#include "Effect/EffectSettings.h"
#include "Player/TrimController.h"
#include "support/ClipSuite.h"
#include "support/TestCatalogue.h"

#include "engine/TranscoderModel.h"
#include "framework/SettingsManager.h"
#include "media/EffectListHelpers.h"
#include "proc/FilterClassIds.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace Brenic;
using EffectList = ClientAPI::EffectList;

namespace {

// The inner entries of the combined video effects of a list.
EffectList Inner(const EffectList& video)
{
    // The combined filter is a single entry of the item's video list that packs other effects
    // inside it. Without that entry the result is an empty list, so the helpers below report "not
    // there" instead of failing.
    const auto applier = ClientAPI::FindEffectInList(video, Proc::IFilterApplyEffectsVideo::CLASS_ID);
    return applier ? Proc::IFilterApplyEffectsVideo::FilterSettings2SettingsEffects(*applier) : EffectList();
}

bool HasInner(const EffectList& video, const std::string& classId)
{
    // The search returns an index, negative when the class is absent. Index 0 is a hit, so the
    // result must not be tested as a boolean.
    return EffectController::FindEffectInApplyer(Inner(video), classId) >= 0;
}

// Reads the brightness out of the colour entry inside the combined filter. A missing entry also
// gives 0, so a result of 0 means "no brightness change" and does not prove that an entry is
// there.
int Brightness(const EffectList& video)
{
    const EffectList inner = Inner(video);
    const int i = EffectController::FindEffectInApplyer(inner, Proc::IEffectMagicEnhance::CLASS_ID);
    return i < 0 ? 0 : Proc::IEffectMagicEnhance::Property2Settings(inner[size_t(i)]).brightness;
}

// A settings page as the effects panel has one: it fills itself from trees named by its effect
// and sends its edits as trees.
class StubAdjustPage : public QObject {
    Q_OBJECT
public:
    explicit StubAdjustPage(EffectController& controller)
    {
        // The two connections make a loop: edits go from the page to the controller, and the
        // controller's trees come back to fill the page. The blocker in the slot below keeps the
        // loop from running round.
        connect(this, &StubAdjustPage::ChangeEffectSettings, &controller, &EffectController::ChangeEffectSettings);
        connect(&controller, &EffectController::EffectSettingsChanged, this, &StubAdjustPage::OnEffectSettingsChanged);
    }
    // The value goes into the page's own copy first and the whole tree is sent, so the other
    // colour settings the page was filled with travel along unchanged.
    void SetBrightness(int value)
    {
        shown.enhanceSettings.brightness = value;
        emit ChangeEffectSettings(shown.GetSettings());
    }
    // The page's copy of the settings. A fill from the controller overwrites it, and the next edit
    // starts from it.
    EffectItemAdjust shown;
    int fills = 0;

signals:
    void ChangeEffectSettings(const Core::Property& settings);

public slots:
    void OnEffectSettingsChanged(const Core::Property& settings)
    {
        // The signal carries trees of different effects to the same slot, and the name of the tree
        // is the one thing that tells them apart. Without this test a rotate tree would be read as
        // colours.
        if (settings.GetName() != GUI_EFFECT_ADJUST_COLORS)
            return;
        // While the page fills itself its own signals are held back, so a fill cannot return to
        // the controller as if the user had made an edit.
        QSignalBlocker block(this);
        shown.UpdateSettings(settings);
        ++fills;
    }
};

// The generated files are shared through the static folder, while the model, the settings object
// and the controller are made anew for each test. The five items cover the kinds the controller
// tells apart: two clips with picture and sound, a picture, a sound file, and a clip whose preset
// writes pictures.
class EffectControllerTest : public Test::ClipSuite<EffectControllerTest> {
public:
    static bool MakeClips(const TestClips::Folder& dir)
    {
        // The chain stops at the first file that cannot be made and returns false. The picture is
        // 320 by 240 and the tone lasts one second.
        return dir.MakeClip("clip.mkv", 1.0, "-c:v libx264 -preset ultrafast -c:a aac") &&
               dir.MakeClip("other.mkv", 1.0, "-c:v libx264 -preset ultrafast -c:a aac") &&
               TestClips::Ffmpeg("-f lavfi -i testsrc=size=320x240 -frames:v 1 " + dir.Quoted("photo.png")) &&
               TestClips::Ffmpeg("-f lavfi -i sine=frequency=440:duration=1 -c:a aac " + dir.Quoted("tone.m4a"));
    }

public:
    void SetUp() override
    {
        ClipSuite::SetUp();
        // Returning here leaves model and controller null, and googletest may still run the test
        // body after a plain return. That is why the tests repeat this check before they touch
        // either.
        if (NotSetUp())
            return;
        model = std::make_unique<TranscoderModel>(1);
        Add("clip", "clip.mkv", "mp4");
        Add("other", "other.mkv", "mp4");
        Add("photo", "photo.png", "mp4");
        Add("song", "tone.m4a", "mp3_128");
        // The same file as "clip", but with a picture preset: the source has sound and motion
        // while the output is a picture. The cases can thus tell a rule about the source from a
        // rule about the output.
        Add("still", "clip.mkv", "jpg_original");
        model->WaitForAnalysis();
        settings = std::make_shared<App::SettingsManager>("EffectControllerTest", "Brenic", false);
        // An answer left in the settings would skip the question, and the tests that count
        // questions would then depend on what ran before them.
        settings->Remove(Settings::rememberedEffectAction);
        controller = std::make_unique<EffectController>(model.get(), settings);
        // The lambda stands in for a dialog: it counts the call and returns the answer prepared by
        // the test. It reads the member when it is called, so a test can change the answer between
        // two questions.
        controller->SetApplyQuestion([this] {
            ++asked;
            return answer;
        });
    }
    void TearDown() override
    {
        // The controller was given a plain pointer to the model, so it has to go first. The other
        // order would leave it with a dangling pointer while it is being destroyed.
        controller.reset();
        model.reset();
    }

    void Add(const std::string& name, const std::string& file, const std::string& preset)
    {
        model->AddItem(P(file), ioPath(s_dir->Path().string()), name, Brenic::Test::Catalogue()->GetPreset(preset));
        model->WaitForAnalysis();
        // The uid is taken from the end of the model's list, so this relies on new items being
        // appended. Adding two items before reading it would lose the first one's uid.
        uids[name] = model->GetItemUids().back();
    }
    // Selects the items, then makes one of them the playing item. An empty selection stands for
    // the playing item alone, so a test that needs nothing selected has to call the controller
    // itself.
    void Play(const std::string& name, std::list<std::string> selection = {})
    {
        if (selection.empty())
            selection = {name};
        // The order of the names is kept, because the last selected item decides the kind of
        // output. A name that was not added makes at() throw.
        std::list<std::string> ids;
        for (const std::string& n : selection)
            ids.push_back(uids.at(n));
        controller->ChangeSelectedItems(ids);
        controller->ChangePlayingItem(uids.at(name));
    }
    // Replaces the item's video effects directly in the model, past the controller, so the result
    // counts as stored and not as a pending edit. The old list is removed first, since the add
    // calls would otherwise extend it.
    void StoreVideo(const std::string& name, const EffectList& video)
    {
        model->RemoveAllVideoEffectsFromItem(uids.at(name));
        for (const Core::Property& e : video)
            model->AddVideoEffectForItem(uids.at(name), e);
    }
    EffectList Video(const std::string& name) const { return model->GetItem(uids.at(name)).GetVideoEffectList(); }
    EffectList Audio(const std::string& name) const { return model->GetItem(uids.at(name)).GetAudioEffectList(); }
    // The list an apply of the item would write into an empty item.
    EffectList Written(const IEffectItem::SP& item) const
    {
        // Both lists start empty and belong to this call, so the model is not touched. The audio
        // list is needed for the call and then dropped.
        EffectList video;
        EffectList audio;
        controller->InsertEffectSettings(video, audio, item, true);
        return video;
    }
    // Edits the working colours as the page does.
    void EditBrightness(int value)
    {
        // A new item starts from the defaults, so every colour setting but the brightness is at
        // its default in the tree. EditBrightness(0) therefore sends the untouched state, which a
        // test uses to take an edit back.
        auto adjust = IEffectItem::Create(GUI_EFFECT_ADJUST_COLORS);
        dynamic_cast<EffectItemAdjust&>(*adjust).enhanceSettings.brightness = value;
        controller->ChangeEffectSettings(adjust->GetSettings());
    }

    std::unique_ptr<TranscoderModel> model;
    std::shared_ptr<App::SettingsManager> settings;
    std::unique_ptr<EffectController> controller;
    // From the short names the tests use to the uids the model gave out.
    std::map<std::string, std::string> uids;
    // What the next question returns. A test that expects a question sets it beforehand.
    ApplyAnswer answer;
    // Number of questions so far. Tests that build several controllers set it back to 0 for each
    // one.
    int asked = 0;
};

std::string Describe(const Core::Property& p, int depth = 0)
{
    std::string out(size_t(depth * 2), ' ');
    out += p.GetName() + " = ";
    if (p.IsString()) out += p.GetString();
    else if (p.IsDouble()) out += std::to_string(p.GetDouble());
    else if (p.IsInt64()) out += std::to_string(p.GetInt64());
    else if (p.IsBool()) out += p.GetBool() ? "true" : "false";
    out += "\n";
    for (const Core::Property& c : p.GetChildren())
        out += Describe(c, depth + 1);
    return out;
}

// What the rotate page sends: quarter turns on from the present turn, or the two flip flags.
Core::Property TurnTree(int quarters)
{
    Core::Property tree(GUI_EFFECT_ROTATE);
    // The tree holds the turn and no flip node, so it says nothing about the flips. The number is
    // a step: 2 sent at one quarter turn leads to three.
    tree.SetChild(Proc::Settings2Property(Proc::SettingsEffectTranspose(quarters)));
    return tree;
}

Core::Property FlipTree(bool horizontal, bool vertical)
{
    // Unlike the turn, the flags are states and not steps, and both are sent each time. The turn
    // is left out of the tree, so a flip can be laid over a turn already made.
    Proc::SettingsEffectFlip flip;
    flip.horizontal = horizontal;
    flip.vertical = vertical;
    Core::Property tree(GUI_EFFECT_ROTATE);
    tree.SetChild(Proc::Settings2Property(flip));
    return tree;
}

// Builds an item with an absolute number of quarter turns, for lists stored directly in the model.
// Rotated(0, true) is a flip without any turn.
IEffectItem::SP Rotated(int turns, bool flipH = false)
{
    IEffectItem::SP item(new EffectItemRotate(turns));
    // The pointer is to the base type, so the flip settings need a cast. As a cast to a reference
    // it throws on a wrong type and does not give null.
    dynamic_cast<EffectItemRotate&>(*item).flipSettings.horizontal = flipH;
    return item;
}

} // namespace

TEST_F(EffectControllerTest, ReopeningAtAnEffectPicksTheNearestTheSelectionSupports)
{
    if (NotSetUp())
        return;
    // The playing item and the selection are separate columns because they play different parts.
    // "clip" plays in both mixed cases, yet {clip, song} with rotate ends at trim and {song, clip}
    // with crop stays at crop.
    const struct {
        const char* playing;
        std::list<std::string> selection;  // empty: none selected
        GUIEffectId requested;
        GUIEffectId active;
    } cases[] = {
        {"clip", {"clip"}, GUI_EFFECT_CROP, GUI_EFFECT_CROP},
        {"clip", {"clip"}, GUI_EFFECT_ADJUST_AUDIO, GUI_EFFECT_ADJUST_AUDIO},
        {"clip", {"clip", "other"}, GUI_EFFECT_WATERMARK, GUI_EFFECT_WATERMARK},
        // still pictures reopen at rotate, whether the source or the output is one
        {"photo", {"photo"}, GUI_EFFECT_CROP, GUI_EFFECT_ROTATE},
        {"still", {"still"}, GUI_EFFECT_ADJUST_COLORS, GUI_EFFECT_ROTATE},
        // no sound to adjust in a picture
        {"photo", {"photo"}, GUI_EFFECT_ADJUST_AUDIO, GUI_EFFECT_ROTATE},
        // an audio-only output: every request ends at trim
        {"song", {"song"}, GUI_EFFECT_ADJUST_AUDIO, GUI_EFFECT_TRIM},
        {"song", {"song"}, GUI_EFFECT_CROP, GUI_EFFECT_TRIM},
        {"clip", {"clip", "song"}, GUI_EFFECT_ROTATE, GUI_EFFECT_TRIM},
        // the last selected item decides the kind of output
        {"clip", {"song", "clip"}, GUI_EFFECT_CROP, GUI_EFFECT_CROP},
        // nothing selected: rotate, but trim stays trim
        {"clip", {}, GUI_EFFECT_CROP, GUI_EFFECT_ROTATE},
        {"clip", {}, GUI_EFFECT_TRIM, GUI_EFFECT_TRIM},
    };
    for (const auto& c : cases) {
        // A new controller has no active effect, so the result of one case cannot leak into the
        // next.
        controller = std::make_unique<EffectController>(model.get(), settings);
        std::list<std::string> ids;
        for (const std::string& n : c.selection)
            ids.push_back(uids.at(n));
        // Play() would turn an empty selection into the playing item, and the last two cases need
        // a selection that is really empty. The calls are therefore made here one by one, in the
        // same order.
        controller->ChangeSelectedItems(ids);
        controller->ChangePlayingItem(uids.at(c.playing));
        QSignalSpy rebuilds(controller.get(), &EffectController::NeedRebuildNet);
        controller->ActivateEffectIfPossible(c.requested);
        EXPECT_EQ(controller->GetActiveEffectId(), c.active) << c.playing << " asked for " << c.requested;
    }
}

// Nothing has been selected or played, so the request is refused. The panels are still told to
// hide the preview label, while no activation is announced.
TEST_F(EffectControllerTest, WithoutAPlayingItemNothingBecomesActive)
{
    if (NotSetUp())
        return;
    QSignalSpy activated(controller.get(), &EffectController::EffectActivated);
    QSignalSpy label(controller.get(), &EffectController::ShowPlayerPreviewLabel);
    controller->ActivateEffect(GUI_EFFECT_CROP);
    EXPECT_EQ(controller->GetActiveEffectId(), GUI_EFFECT_NONE);
    EXPECT_EQ(activated.count(), 0);
    // The assertion stops the test before at(0) is used on an empty list.
    ASSERT_EQ(label.count(), 1);
    EXPECT_FALSE(label.at(0).at(0).toBool());
}

TEST_F(EffectControllerTest, ActivationTellsThePanelsWhatTheEffectShows)
{
    if (NotSetUp())
        return;
    // The columns are independent of each other: stabilizer hides the label but offers the box,
    // and trim does the reverse. Crop is the one row that shows the source, since its frame is
    // placed on the uncropped picture.
    const struct {
        GUIEffectId id;
        bool previewLabel;
        bool applyToAllBox;
        bool input;  // the preview switches to the source
    } cases[] = {
        {GUI_EFFECT_ROTATE, true, true, false},      {GUI_EFFECT_STABILIZER, false, true, false},
        {GUI_EFFECT_WATERMARK, true, true, false},   {GUI_EFFECT_CAPTIONS, true, true, false},
        {GUI_EFFECT_ADJUST_COLORS, true, true, false}, {GUI_EFFECT_ADJUST_AUDIO, true, true, false},
        {GUI_EFFECT_CROP, false, false, true},       {GUI_EFFECT_TRIM, true, false, false},
        {GUI_EFFECT_SUBTITLES, true, false, false},
    };
    for (const auto& c : cases) {
        // With the controller of the case before, effects and views would carry over. A new one
        // makes every activation a first one, which the exact counts below need.
        controller = std::make_unique<EffectController>(model.get(), settings);
        // This comes before the spies are made, so the signals sent for the selection and the
        // playing item are not counted as part of the activation.
        Play("clip");
        QSignalSpy label(controller.get(), &EffectController::ShowPlayerPreviewLabel);
        QSignalSpy box(controller.get(), &EffectController::ToggleApplyToAllVisibility);
        QSignalSpy input(controller.get(), &EffectController::SwitchToInput);
        QSignalSpy output(controller.get(), &EffectController::SwitchToOutput);
        QSignalSpy activated(controller.get(), &EffectController::EffectActivated);
        QSignalSpy pages(controller.get(), &EffectController::EffectSettingsChanged);
        QSignalSpy pause(controller.get(), &EffectController::PausePlayback);
        controller->ActivateEffect(c.id);
        EXPECT_EQ(controller->GetActiveEffectId(), c.id);
        ASSERT_EQ(label.count(), 1) << c.id;
        EXPECT_EQ(label.at(0).at(0).toBool(), c.previewLabel) << c.id;
        ASSERT_EQ(box.count(), 1) << c.id;
        EXPECT_EQ(box.at(0).at(0).toBool(), c.applyToAllBox) << c.id;
        // Together with the next line this checks that exactly one of the two views is asked for.
        // The signal may be sent more than once, so it is compared with zero and not with 1.
        EXPECT_EQ(input.count() > 0, c.input) << c.id;
        EXPECT_EQ(output.count() > 0, !c.input) << c.id;
        ASSERT_EQ(activated.count(), 1);
        EXPECT_EQ(activated.at(0).at(0).value<GUIEffectId>(), c.id);
        // The page may be filled more than once on the way, so a minimum is checked here, and the
        // last tree is the one that has to belong to the active effect.
        ASSERT_GE(pages.count(), 2) << "the page fills itself from the active effect";
        // (the trim and subtitles items send their records, named by the record's class)
        if (c.id != GUI_EFFECT_TRIM && c.id != GUI_EFFECT_SUBTITLES) {
            EXPECT_EQ(pages.last().at(0).value<Core::Property>().GetName(), c.id);
        }
        EXPECT_EQ(pause.count(), 1);

        // Asking for it again only says so.
        QSignalSpy same(controller.get(), &EffectController::SameEffectActivated);
        // The spies still hold the signals of the first activation. Without clearing, the zero
        // counts below could not show that the second request neither refills the page nor pauses
        // playback.
        pages.clear();
        pause.clear();
        controller->ActivateEffect(c.id);
        EXPECT_EQ(same.count(), 1);
        EXPECT_EQ(pages.count(), 0);
        EXPECT_EQ(pause.count(), 0);
    }
}

TEST_F(EffectControllerTest, TheControlsFollowWhatTheItemStoresAndThePendingEdit)
{
    if (NotSetUp())
        return;
    Core::Property mark = Proc::IFilterWatermark::MakeWatermarkSettings();
    // A volume entry built by hand, in the form the audio list stores. The LL suffix makes the
    // value a 64-bit integer, the integer type that Property can be asked for.
    Core::Property volume(Proc::IFilterAudioVolume::CLASS_ID);
    volume.SetChildT(std::string("volume"), 150LL);
    // Each row stores something directly and says whether the effect then counts as applied. The
    // row with a turn checked against the colours matters because both live in the same combined
    // filter: finding the filter is not enough, its inner entries have to be searched.
    const struct {
        const char* name;
        GUIEffectId id;
        // The action gets the fixture as an argument, as the lambdas do not capture it. It runs
        // after Play(), which the cut needs, because the trim controller works on the playing
        // item.
        std::function<void(EffectControllerTest&)> store;
        bool applied;
    } cases[] = {
        {"nothing stored", GUI_EFFECT_ROTATE, [](EffectControllerTest&) {}, false},
        {"a turn", GUI_EFFECT_ROTATE, [](EffectControllerTest& t) { t.StoreVideo("clip", t.Written(Rotated(1))); }, true},
        {"a flip", GUI_EFFECT_ROTATE, [](EffectControllerTest& t) { t.StoreVideo("clip", t.Written(Rotated(0, true))); }, true},
        {"a turn is no colour", GUI_EFFECT_ADJUST_COLORS,
         [](EffectControllerTest& t) { t.StoreVideo("clip", t.Written(Rotated(1))); }, false},
        {"colours", GUI_EFFECT_ADJUST_COLORS,
         [](EffectControllerTest& t) {
             auto adjust = IEffectItem::Create(GUI_EFFECT_ADJUST_COLORS);
             dynamic_cast<EffectItemAdjust&>(*adjust).enhanceSettings.brightness = 20;
             t.StoreVideo("clip", t.Written(adjust));
         },
         true},
        {"a watermark", GUI_EFFECT_WATERMARK, [mark](EffectControllerTest& t) { t.StoreVideo("clip", {mark}); }, true},
        {"the volume", GUI_EFFECT_ADJUST_AUDIO,
         [volume](EffectControllerTest& t) { t.model->AddAudioEffectForItem(t.uids.at("clip"), volume); }, true},
        {"captions with a text", GUI_EFFECT_CAPTIONS,
         [](EffectControllerTest& t) {
             Core::Property captions(GUI_EFFECT_CAPTIONS);
             // For captions it is the text that decides. An entry with an empty text, as in the
             // next row, is stored but does not count as applied.
             captions.SetChildT(GUI_EFFECT_CAPTIONS_TEXT, std::string("Hello"));
             t.model->SetCaptionsSettingsForItem(t.uids.at("clip"), captions);
         },
         true},
        {"captions without a text", GUI_EFFECT_CAPTIONS,
         [](EffectControllerTest& t) {
             Core::Property captions(GUI_EFFECT_CAPTIONS);
             captions.SetChildT(GUI_EFFECT_CAPTIONS_TEXT, std::string());
             t.model->SetCaptionsSettingsForItem(t.uids.at("clip"), captions);
         },
         false},
        {"a cut", GUI_EFFECT_TRIM,
         [](EffectControllerTest& t) { t.controller->GetTrimController()->UpdateRanges(200000, 400000); }, true},
    };
    for (const auto& c : cases) {
        // An item keeps its effects in four places: the video list, the audio list, the captions
        // and the global list with the cuts. All four are emptied, or the colours of one row would
        // make a later row look applied.
        model->RemoveAllVideoEffectsFromItem(uids.at("clip"));
        model->RemoveAllAudioEffectsFromItem(uids.at("clip"));
        model->SetCaptionsSettingsForItem(uids.at("clip"), Core::Property(std::string()));
        model->RemoveGlobalEffectFromItem(uids.at("clip"), Proc::SettingsFilterCutController::CLASS_ID);
        controller = std::make_unique<EffectController>(model.get(), settings);
        Play("clip");
        // The effect is stored before it is activated, so the working copy starts equal to the
        // item. In the other order the stored value could differ from the working copy and look
        // like a pending edit.
        c.store(*this);
        controller->ActivateEffect(c.id);
        QSignalSpy apply(controller.get(), &EffectController::UpdateApplyControl);
        QSignalSpy reset(controller.get(), &EffectController::UpdateResetControl);
        QSignalSpy label(controller.get(), &EffectController::UpdateLabelState);
        // The spies were made after the activation, so what they hold comes from this one call,
        // and each of the three signals has to come exactly once.
        controller->UpdateControls();
        ASSERT_EQ(apply.count(), 1) << c.name;
        // A stored effect is not something to apply: without a pending edit the apply control
        // stays off in every row. Reset and the label follow what is stored.
        EXPECT_FALSE(apply.at(0).at(0).toBool()) << c.name;
        ASSERT_EQ(reset.count(), 1) << c.name;
        EXPECT_EQ(reset.at(0).at(0).toBool(), c.applied) << c.name;
        ASSERT_EQ(label.count(), 1) << c.name;
        EXPECT_EQ(label.at(0).at(0).toBool(), c.applied) << c.name;
    }
}

TEST_F(EffectControllerTest, APendingEditTurnsApplyAndResetOnButNotTheLabel)
{
    if (NotSetUp())
        return;
    Play("clip");
    controller->ActivateEffect(GUI_EFFECT_ADJUST_COLORS);
    QSignalSpy apply(controller.get(), &EffectController::UpdateApplyControl);
    QSignalSpy reset(controller.get(), &EffectController::UpdateResetControl);
    QSignalSpy label(controller.get(), &EffectController::UpdateLabelState);
    QSignalSpy visible(controller.get(), &EffectController::VisibleChangesApplied);
    // The item stores no colours, so a brightness of 30 differs from the stored 0 and becomes
    // pending. The model itself is not written here.
    EditBrightness(30);
    EXPECT_TRUE(controller->HasPendingChanges());
    ASSERT_FALSE(apply.isEmpty());
    EXPECT_TRUE(apply.last().at(0).toBool());
    // Reset is offered although nothing is stored, because there is an edit to take back. The
    // label speaks of stored effects only and stays off.
    EXPECT_TRUE(reset.last().at(0).toBool());
    EXPECT_FALSE(label.last().at(0).toBool());
    ASSERT_FALSE(visible.isEmpty()) << "the preview reloads the item with the edit";
    EXPECT_EQ(visible.last().at(0).value<std::string>(), uids.at("clip"));
    // An edit back to what is stored is no edit.
    EditBrightness(0);
    // Pending is found by comparing with what the item stores and is not a flag that an edit sets
    // for good. Going 0, 30, 0 therefore ends with nothing to apply.
    EXPECT_FALSE(controller->HasPendingChanges());
    EXPECT_FALSE(apply.last().at(0).toBool());
}

TEST_F(EffectControllerTest, WithoutAPlayingItemOnlyTheApplyStateIsSent)
{
    if (NotSetUp())
        return;
    QSignalSpy apply(controller.get(), &EffectController::UpdateApplyControl);
    QSignalSpy reset(controller.get(), &EffectController::UpdateResetControl);
    QSignalSpy label(controller.get(), &EffectController::UpdateLabelState);
    // Reset and the label depend on what the playing item stores, so without one there is nothing
    // to report. The apply state is still sent, so the control does not keep an old value.
    controller->UpdateControls();
    EXPECT_EQ(apply.count(), 1);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(label.count(), 0);
}

TEST_F(EffectControllerTest, ItemsThatStoreDifferentSettingsOfferApplyWithoutAnEdit)
{
    if (NotSetUp())
        return;
    // "other" gets a half turn and "clip" none, so the selection disagrees. The working copy shows
    // the playing item's state, and applying it can bring the two into line without any edit.
    StoreVideo("other", Written(Rotated(2)));
    Play("clip", {"clip", "other"});
    controller->ActivateEffect(GUI_EFFECT_ROTATE);
    EXPECT_TRUE(controller->SelectionDiffers());
    QSignalSpy apply(controller.get(), &EffectController::UpdateApplyControl);
    controller->UpdateControls();
    ASSERT_EQ(apply.count(), 1);
    EXPECT_TRUE(apply.at(0).at(0).toBool());
    // A crop frame that is placed for the first time can be applied at once.
    controller->ActivateEffect(GUI_EFFECT_CROP);
    // Nothing has been edited here and "clip" stores no crop, yet the placed frame is a result the
    // user can accept as it is. The crop reset test relies on this when it applies straight after
    // the activation.
    EXPECT_TRUE(controller->ApplyWithoutEdits());
}

TEST_F(EffectControllerTest, ThePreviewItemCarriesTheUnappliedEditAndTheModelDoesNot)
{
    if (NotSetUp())
        return;
    Play("clip");
    controller->ActivateEffect(GUI_EFFECT_ADJUST_COLORS);
    EditBrightness(40);
    // GetItem of the controller gives the model's item with the working effect laid over it, so
    // the preview shows 40. Reading the model directly on the next line still gives 0, until
    // ApplyChanges writes the edit.
    EXPECT_EQ(Brightness(controller->GetItem(uids.at("clip")).GetVideoEffectList()), 40);
    EXPECT_EQ(Brightness(Video("clip")), 0);
    controller->ApplyChanges();
    EXPECT_EQ(Brightness(Video("clip")), 40);
    EXPECT_FALSE(controller->HasPendingChanges());
    // An unknown uid passes through unchanged.
    EXPECT_TRUE(controller->GetItem("no such item").GetUid().empty());
}

// --- the question about a pending edit ---

TEST_F(EffectControllerTest, LeavingAnEffectWithAPendingEditAsksAndActsOnTheAnswer)
{
    if (NotSetUp())
        return;
    // Each row gives the answer and the state it has to leave. The three possible answers differ
    // in two ways: whether the edit is stored, and whether the switch to rotate goes on. Only
    // closing the question stops the switch.
    const struct {
        const char* name;
        ApplyAnswer answer;
        int brightnessStored;
        GUIEffectId activeAfter;
        bool pendingAfter;
        int remembered;
    } cases[] = {
        {"apply", {ApplyChoice::Apply, false}, 25, GUI_EFFECT_ROTATE, false, Settings::rememberedEffectActionUndefined},
        {"don't apply", {ApplyChoice::DontApply, false}, 0, GUI_EFFECT_ROTATE, false,
         Settings::rememberedEffectActionUndefined},
        {"apply, remembered", {ApplyChoice::Apply, true}, 25, GUI_EFFECT_ROTATE, false, Settings::rememberedEffectActionApply},
        {"don't apply, remembered", {ApplyChoice::DontApply, true}, 0, GUI_EFFECT_ROTATE, false,
         Settings::rememberedEffectActionReject},
        // a dismissed question is no answer: the edit and the effect stay, nothing is remembered
        {"closed", {ApplyChoice::Closed, true}, 0, GUI_EFFECT_ADJUST_COLORS, true, Settings::rememberedEffectActionUndefined},
    };
    for (const auto& c : cases) {
        // The rows that apply leave a brightness of 25 in the item. If it stayed, setting 25 again
        // would be no edit, and no question would come.
        model->RemoveAllVideoEffectsFromItem(uids.at("clip"));
        // The rows that remember an answer would otherwise silence the question for the rows after
        // them.
        settings->Remove(Settings::rememberedEffectAction);
        controller = std::make_unique<EffectController>(model.get(), settings);
        // The question belongs to the controller, so replacing the controller loses the one set in
        // SetUp.
        controller->SetApplyQuestion([this] {
            ++asked;
            return answer;
        });
        answer = c.answer;
        asked = 0;
        Play("clip");
        // The page lives for one round of the loop and is gone before the next round replaces the
        // controller it is connected to.
        StubAdjustPage page(*controller);
        controller->ActivateEffect(GUI_EFFECT_ADJUST_COLORS);
        page.SetBrightness(25);
        ASSERT_TRUE(controller->HasPendingChanges()) << c.name;
        // The request for another effect is what brings up the question. With "closed" it is given
        // up, so the colours stay active with the edit still pending.
        controller->ActivateEffect(GUI_EFFECT_ROTATE);
        EXPECT_EQ(asked, 1) << c.name;
        EXPECT_EQ(Brightness(Video("clip")), c.brightnessStored) << c.name;
        EXPECT_EQ(controller->GetActiveEffectId(), c.activeAfter) << c.name;
        EXPECT_EQ(controller->HasPendingChanges(), c.pendingAfter) << c.name;
        EXPECT_EQ(settings->GetInt(Settings::rememberedEffectAction, Settings::rememberedEffectActionDefault), c.remembered)
            << c.name;
    }
}

TEST_F(EffectControllerTest, ARememberedAnswerSkipsTheQuestion)
{
    if (NotSetUp())
        return;
    for (const int remembered : {Settings::rememberedEffectActionApply, Settings::rememberedEffectActionReject}) {
        model->RemoveAllVideoEffectsFromItem(uids.at("clip"));
        // The answer is stored before the controller is made, so the controller finds it whenever
        // it looks.
        settings->SetInt(Settings::rememberedEffectAction, remembered);
        controller = std::make_unique<EffectController>(model.get(), settings);
        // A question is set although none is expected: if the remembered answer were ignored, the
        // counter would show it.
        controller->SetApplyQuestion([this] {
            ++asked;
            return answer;
        });
        asked = 0;
        Play("clip");
        controller->ActivateEffect(GUI_EFFECT_ADJUST_COLORS);
        EditBrightness(35);
        // True means that the caller may go on, not that the edit was written. A remembered
        // rejection also returns true, after dropping the edit.
        EXPECT_TRUE(controller->FlushEffects());
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(Brightness(Video("clip")), remembered == Settings::rememberedEffectActionApply ? 35 : 0);
        EXPECT_FALSE(controller->HasPendingChanges());
    }
}

TEST_F(EffectControllerTest, ADismissedQuestionStopsTheConversionStartAndKeepsTheEdit)
{
    if (NotSetUp())
        return;
    Play("clip");
    controller->ActivateEffect(GUI_EFFECT_ADJUST_COLORS);
    EditBrightness(35);
    // The answer is closed with "remember" ticked. The tick must have no effect, because the next
    // FlushEffects has to ask again to receive the Apply set below.
    answer = {ApplyChoice::Closed, true};
    // False tells the caller to stop. The edit is neither written nor dropped, so the preview
    // still shows 35.
    EXPECT_FALSE(controller->FlushEffects());
    EXPECT_TRUE(controller->HasPendingChanges());
    EXPECT_EQ(Brightness(controller->GetItem(uids.at("clip")).GetVideoEffectList()), 35);
    answer = {ApplyChoice::Apply, false};
    EXPECT_TRUE(controller->FlushEffects());
    EXPECT_EQ(Brightness(Video("clip")), 35);
    // Nothing pending: no question.
    asked = 0;
    EXPECT_TRUE(controller->FlushEffects());
    EXPECT_EQ(asked, 0);
}

TEST_F(EffectControllerTest, ASelectionWithoutTheEditedItemsAsksBeforeTheEditIsLost)
{
    if (NotSetUp())
        return;
    Play("clip", {"clip"});
    controller->ActivateEffect(GUI_EFFECT_ADJUST_COLORS);
    EditBrightness(15);
    // Overlapping the old selection keeps the edit without a question.
    controller->ChangeSelectedItems({uids.at("clip"), uids.at("other")});
    // The new selection {clip, other} still contains "clip", the item being edited, so the edit
    // has a place to go and no answer is needed.
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(controller->HasPendingChanges());
    // A disjoint one asks; a dismissed question keeps the edit.
    answer = {ApplyChoice::Closed, false};
    // "song" shares nothing with the edited selection. Closing the question leaves the edit
    // pending, so the next disjoint selection asks a second time.
    controller->ChangeSelectedItems({uids.at("song")});
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(controller->HasPendingChanges());
    answer = {ApplyChoice::Apply, false};
    controller->ChangeSelectedItems({uids.at("photo")});
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(controller->HasPendingChanges());
    // The edit went to "clip", for which it was made, and not to "photo", which was being
    // selected. The apply therefore has to use the old selection before the new one takes over.
    EXPECT_EQ(Brightness(Video("clip")), 15);
}

// --- apply ---

TEST_F(EffectControllerTest, ApplyReachesThePlayingItemOrEveryItemThatTakesTheEffect)
{
    if (NotSetUp())
        return;
    // "written" lists items that must hold the effect afterwards, "untouched" those whose video
    // list must still be empty. Crop has the box on as well and yet stays with the playing item,
    // because a frame is placed for one particular picture.
    const struct {
        const char* name;
        GUIEffectId id;
        bool toAll;
        std::vector<std::string> written;
        std::vector<std::string> untouched;
    } cases[] = {
        {"rotate, playing item", GUI_EFFECT_ROTATE, false, {"clip"}, {"other", "photo"}},
        {"rotate to all", GUI_EFFECT_ROTATE, true, {"clip", "other", "photo", "still"}, {}},
        {"crop stays with its file", GUI_EFFECT_CROP, true, {"clip"}, {"other"}},
    };
    for (const auto& c : cases) {
        // Every item is emptied, not just the selected ones, because the row that applies to all
        // also writes items outside the selection.
        for (const auto& [name, uid] : uids)
            model->RemoveAllVideoEffectsFromItem(uid);
        controller = std::make_unique<EffectController>(model.get(), settings);
        // Two items are selected, but selecting alone does not widen an apply: without the box
        // only the playing item is written, and the selection shrinks from 2 to 1. Rotate to all
        // goes the other way and ends with all five items selected.
        Play("clip", {"clip", "other"});
        controller->ActivateEffect(c.id);
        // The choice is made before the apply, which reads it. It is kept in the controller and is
        // not an argument of ApplyChanges.
        controller->ApplyToAllWasTriggered(c.toAll);
        if (c.id == GUI_EFFECT_ROTATE) {
            controller->ChangeEffectSettings(TurnTree(1));
        } else {
            Core::Property crop(GUI_EFFECT_CROP);
            // A frame of 200 by 150 fits inside the clip's 320 by 240 and has the same 4 to 3
            // shape.
            crop.SetChildT(std::string("frameWidth"), 200LL);
            crop.SetChildT(std::string("frameHeight"), 150LL);
            controller->ChangeEffectSettings(crop);
        }
        ASSERT_TRUE(controller->HasPendingChanges()) << c.name;
        QSignalSpy applied(controller.get(), &EffectController::ActiveEffectApplyed);
        controller->ApplyChanges();
        EXPECT_EQ(applied.count(), 1);
        // The effect is looked up by the class it leaves in the combined filter. A crop is stored
        // as a resize entry, so that class is searched and not a name of its own.
        const std::string classId = c.id == GUI_EFFECT_ROTATE ? Proc::SettingsEffectTranspose::CLASS_ID : Proc::IResize::CLASS_ID;
        for (const std::string& n : c.written)
            EXPECT_TRUE(HasInner(Video(n), classId)) << c.name << ": " << n;
        for (const std::string& n : c.untouched)
            EXPECT_TRUE(Video(n).empty()) << c.name << ": " << n;
        // The sound-only item never gets a video effect.
        EXPECT_TRUE(Video("song").empty()) << c.name;
        // The selection is what received the effect.
        EXPECT_EQ(controller->GetSelectedItemUids().size(), c.toAll && c.id == GUI_EFFECT_ROTATE ? uids.size() : 1u);
        EXPECT_FALSE(controller->HasPendingChanges());
    }
}

TEST_F(EffectControllerTest, ApplyingTheSoundTwiceWritesTheSameList)
{
    if (NotSetUp())
        return;
    Play("clip");
    controller->ActivateEffect(GUI_EFFECT_ADJUST_AUDIO);
    auto audio = IEffectItem::Create(GUI_EFFECT_ADJUST_AUDIO);
    dynamic_cast<EffectItemAdjustAudio&>(*audio).volume = 150;
    controller->ChangeEffectSettings(audio->GetSettings());
    controller->ApplyChanges();
    // The list after the first apply is the reference for the comparison at the end.
    const EffectList once = Audio("clip");
    ASSERT_FALSE(once.empty());
    // The noise gate is applied and then taken back by another apply. Volume 150 stays throughout,
    // so the last list has to match the first one.
    dynamic_cast<EffectItemAdjustAudio&>(*audio).noiseGateEnabled = true;
    controller->ChangeEffectSettings(audio->GetSettings());
    controller->ApplyChanges();
    dynamic_cast<EffectItemAdjustAudio&>(*audio).noiseGateEnabled = false;
    controller->ChangeEffectSettings(audio->GetSettings());
    controller->ApplyChanges();
    // Whole lists are compared, so an entry left behind by the gate, a second volume entry or a
    // changed order would all show.
    EXPECT_EQ(Audio("clip"), once);
}

TEST_F(EffectControllerTest, ReapplyingATurnLeavesTheWatermarkWhereTheTurnPutIt)
{
    if (NotSetUp())
        return;
    auto mark = IEffectItem::Create(GUI_EFFECT_WATERMARK);
    auto& w = dynamic_cast<EffectItemWatermark&>(*mark);
    w.imagePath = File("photo.png");
    // The frame is given in fractions of the picture: it starts at 0.1 and 0.2 and is 0.3 wide and
    // 0.2 high. It is off centre, so a quarter turn has to move it.
    w.frameRect = QRectF(0.1, 0.2, 0.3, 0.2);
    w.frameAspectRatio = 2.0;
    EffectList video;
    // The entry is written into a local list and then stored, so the watermark is already part of
    // the item when rotate is activated.
    controller->InsertWatermarkSettings(video, mark, false);
    StoreVideo("clip", video);
    Play("clip");
    controller->ActivateEffect(GUI_EFFECT_ROTATE);
    controller->ChangeEffectSettings(TurnTree(1));
    controller->ApplyChanges();
    const EffectList turned = Video("clip");
    // The watermark's placement sits in the mixer entry at the top level of the list, not inside
    // the combined filter. If neither list had one, two empty properties would be compared, and
    // the ASSERT_NE below would catch it.
    const auto frame = [](const EffectList& list) {
        for (const Core::Property& e : list)
            if (e.GetName() == Proc::IFilterVideoMixer::CLASS_ID)
                return e;
        return Core::Property();
    };
    ASSERT_NE(frame(turned), frame(video)) << "a quarter turn moves the watermark's frame";
    // A flip on top of the same turn leaves the frame where the turn put it.
    controller->ChangeEffectSettings(FlipTree(true, false));
    // The flip changes the item while the turn stays at one quarter. If the apply turned the
    // watermark by the whole present turn again, and not by the difference to the stored one, the
    // frame would move a second time.
    ASSERT_TRUE(controller->HasPendingChanges());
    controller->ApplyChanges();
    EXPECT_EQ(frame(Video("clip")), frame(turned));
    // Nothing is left pending after an apply, even for an edit made of steps.
    controller->CheckChanges();
    // Turn trees are steps, so the step must not be counted again once it is applied. The check
    // compares the resulting turn with the stored one and finds them equal.
    EXPECT_FALSE(controller->HasPendingChanges());
    // Turning on by a half turn (to 270 degrees) keeps the frame turned; on to 0 it comes back.
    controller->ChangeEffectSettings(TurnTree(2));
    // One quarter and two more make three, or 270 degrees. Width and height are swapped at 90 and
    // at 270 degrees alike, and the frame is expected to be the same in both.
    controller->ApplyChanges();
    EXPECT_EQ(frame(Video("clip")), frame(turned));
    // Three quarters and one more make four, which is a full turn and counts as 0.
    controller->ChangeEffectSettings(TurnTree(1));
    controller->ApplyChanges();
    const Core::Property back = frame(Video("clip"));
    const Core::Property original = frame(video);
    // Follows the path to the horizontal position: the list of merged inputs, its first element,
    // that element's settings, then the value. EXPECT_DOUBLE_EQ tolerates a few units in the last
    // place, so rounding on the way there and back does no harm.
    const auto x = [](const Core::Property& e) {
        return e.GetChild(Proc::MetaGraph::MERGE_WITH).GetChild(0).GetChild(Proc::MetaGraph::MERGE_SETTINGS).GetChild(
            Proc::IFilterVideoMixer::SLAVE_RELATIVE_X).GetDouble();
    };
    EXPECT_DOUBLE_EQ(x(back), x(original));
}

TEST_F(EffectControllerTest, AFailedApplyToAllLeavesEveryItemAsItWas)
{
    if (NotSetUp())
        return;
    // The second item holds a watermark entry whose placement is damaged (a value where the
    // placement's keys belong): turning it fails half way through the list.
    Core::Property damaged = Proc::IFilterWatermark::MakeWatermarkSettings();
    // This builds the same path the turn has to walk: an array of inputs whose first element has
    // settings. The settings are a string here, so reading a position below them fails.
    Core::Property merge(Proc::MetaGraph::MERGE_WITH);
    // The node is made an array before the element is added, because placements are read from it
    // by index.
    merge.SetArrayType();
    Core::Property first(std::string("0"));
    first.SetChild(Core::Property(Proc::MetaGraph::MERGE_SETTINGS, std::string("not a node")));
    merge.Add(first);
    damaged.SetChild(merge);
    StoreVideo("other", {damaged});
    // "clip" was added to the model first and can be turned without trouble. The failure at
    // "other" then comes when one item is already changed, which is the state the rollback has to
    // undo.
    Play("clip", {"clip", "other"});
    controller->ActivateEffect(GUI_EFFECT_ROTATE);
    controller->ApplyToAllWasTriggered(true);
    controller->ChangeEffectSettings(TurnTree(1));
    QSignalSpy failed(controller.get(), &EffectController::ApplyFailed);
    QSignalSpy applied(controller.get(), &EffectController::ActiveEffectApplyed);
    // The error does not leave ApplyChanges: it is turned into the ApplyFailed signal, so callers
    // learn of it there and not by catching.
    EXPECT_NO_THROW(controller->ApplyChanges());
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(applied.count(), 0);
    EXPECT_TRUE(Video("clip").empty()) << "the item written before the failure got its list back";
    // The damaged entry is kept as it was, neither repaired nor removed.
    EXPECT_EQ(Video("other"), EffectList{damaged});
    // The edit outlives the failure, so the user can apply it again or take it back.
    EXPECT_TRUE(controller->HasPendingChanges());
}

TEST_F(EffectControllerTest, APicturePresetTakesTheCutsOfItsOwnItemOnly)
{
    if (NotSetUp())
        return;
    // A cut made with the trim controller on one item, and the same cut list given to the item
    // whose preset writes pictures.
    Play("clip");
    // The trim controller writes the cut to the playing item at once, so it can be read from the
    // model on the next line without an apply.
    controller->GetTrimController()->UpdateRanges(200000, 400000);
    const auto cut = ClientAPI::FindEffectInList(model->GetItem(uids.at("clip")).GetGlobalEffectList(),
                                                 Proc::SettingsFilterCutController::CLASS_ID);
    // The lookup gives an empty optional when there is no cut, and the next line dereferences it.
    ASSERT_TRUE(cut);
    model->AddGlobalEffectForItem(uids.at("still"), *cut);
    // The call names no item, and "clip" is the one playing. The cut of "still" has to go all the
    // same, and the playing item's cut has to stay, because its own preset writes video.
    controller->OnPresetChange();
    const auto hasCut = [this](const char* n) {
        return bool(ClientAPI::FindEffectInList(model->GetItem(uids.at(n)).GetGlobalEffectList(),
                                                Proc::SettingsFilterCutController::CLASS_ID));
    };
    EXPECT_TRUE(hasCut("clip"));
    EXPECT_FALSE(hasCut("still"));
}

TEST_F(EffectControllerTest, ResetWritesTheDefaultsToThePlayingItemOrEveryItem)
{
    if (NotSetUp())
        return;
    for (const bool toAll : {false, true}) {
        // Both items get their turn again in each round, since the round before has removed at
        // least one of them.
        for (const char* n : {"clip", "other"})
            StoreVideo(n, Written(Rotated(1)));
        controller = std::make_unique<EffectController>(model.get(), settings);
        Play("clip");
        controller->ActivateEffect(GUI_EFFECT_ROTATE);
        controller->ApplyToAllWasTriggered(toAll);
        QSignalSpy reseted(controller.get(), &EffectController::ActiveEffectReseted);
        // Reset writes to the model straight away: no ApplyChanges follows, and the turn is
        // already gone on the next lines.
        controller->ResetEffect();
        EXPECT_EQ(reseted.count(), 1);
        EXPECT_FALSE(HasInner(Video("clip"), Proc::SettingsEffectTranspose::CLASS_ID));
        // Without the box "other" keeps its turn. With it the reset reaches "other" too, although
        // only "clip" is selected.
        EXPECT_EQ(HasInner(Video("other"), Proc::SettingsEffectTranspose::CLASS_ID), !toAll);
    }
}

TEST_F(EffectControllerTest, AvailabilityFollowsThePlayingItemsStreamsAndOutput)
{
    if (NotSetUp())
        return;
    // isImage speaks of the source and picturePreset of the output. "still" shows the difference:
    // its source is a clip, so isImage is false, while its preset writes pictures.
    const struct {
        const char* playing;
        bool hasVideo, hasAudio, isImage, picturePreset;
    } cases[] = {
        {"clip", true, true, false, false},
        {"photo", true, false, true, true},
        {"still", true, false, false, true},  // the picture preset has no sound
        {"song", false, true, false, false},
    };
    for (const auto& c : cases) {
        controller = std::make_unique<EffectController>(model.get(), settings);
        // The spy has to exist before Play(), because choosing the playing item is what sends the
        // flags. Several updates may come on the way, so the last one is checked.
        QSignalSpy buttons(controller.get(), &EffectController::UpdateAvailableEffectsButtons);
        Play(c.playing);
        ASSERT_FALSE(buttons.isEmpty()) << c.playing;
        const QList<QVariant> flags = buttons.last();
        EXPECT_EQ(flags.at(0).toBool(), c.hasVideo) << c.playing;
        EXPECT_EQ(flags.at(1).toBool(), c.hasAudio) << c.playing;
        EXPECT_EQ(flags.at(2).toBool(), c.isImage) << c.playing;
        EXPECT_EQ(flags.at(3).toBool(), c.picturePreset) << c.playing;
    }
}

// --- edits of the frame over the video, the trim, subtitles ---

Core::Property FrameTree(const GUIEffectId& id, QRectF r, double aspect, double workWidth = 640, double workHeight = 360)
{
    // Puts a frame into a tree as the view over the video would send it. The aspect ratio is
    // passed on as given and is not worked out from the width and height.
    Core::Property p(id);
    p.SetChildT(GUI_EFFECT_SELECTION_FRAME_X, r.x());
    p.SetChildT(GUI_EFFECT_SELECTION_FRAME_Y, r.y());
    p.SetChildT(GUI_EFFECT_SELECTION_FRAME_WIDTH, r.width());
    p.SetChildT(GUI_EFFECT_SELECTION_FRAME_HEIGHT, r.height());
    p.SetChildT(GUI_EFFECT_WORK_RECT_ASPECT_RATIO, aspect);
    p.SetChildT(GUI_EFFECT_WORK_RECT_WIDTH, workWidth);
    p.SetChildT(GUI_EFFECT_WORK_RECT_HEIGHT, workHeight);
    return p;
}

TEST_F(EffectControllerTest, AFrameMovedOnTheVideoEditsTheActiveOverlayEffect)
{
    if (NotSetUp())
        return;
    for (const GUIEffectId& id : {GUI_EFFECT_WATERMARK, GUI_EFFECT_CAPTIONS, GUI_EFFECT_CROP}) {
        controller = std::make_unique<EffectController>(model.get(), settings);
        Play("clip");
        controller->ActivateEffect(id);
        if (id == GUI_EFFECT_WATERMARK) {
            // A watermark without an image has nothing to place: give it one first.
            Core::Property image(GUI_EFFECT_WATERMARK);
            image.SetChildT(GUI_EFFECT_WATERMARK_IMAGE_PATH, File("photo.png"));
            // The image is applied and not just set, so nothing is pending when the frame moves
            // begin. Otherwise the checks below could not tell a frame edit from the image edit.
            controller->ChangeEffectSettings(image);
            controller->ApplyChanges();
            ASSERT_FALSE(controller->HasPendingChanges());
        }
        // The spy starts after the image was applied, so the single pause below belongs to the
        // frame move.
        QSignalSpy pause(controller.get(), &EffectController::PausePlayback);
        // Another effect's frame is not this one's edit.
        controller->OnEffectParameterChanged(id == GUI_EFFECT_CROP ? GUI_EFFECT_WATERMARK : GUI_EFFECT_CROP,
                                             FrameTree(id, QRectF(0.1, 0.1, 0.2, 0.2), 1.5));
        // The tree itself carries the active effect's name, and only the id passed beside it names
        // another effect. The refusal therefore rests on that id.
        EXPECT_FALSE(controller->HasPendingChanges()) << id;
        controller->OnEffectParameterChanged(id, FrameTree(id, QRectF(0.1, 0.15, 0.25, 0.2), 1.5));
        EXPECT_TRUE(controller->HasPendingChanges()) << id;
        EXPECT_EQ(pause.count(), 1) << id;
        // The same frame again, within the doubles' precision, is no edit.
        pause.clear();
        // Doubles near 0.15 are about 2.8e-17 apart, so adding 1e-17 rounds back to 0.15. The call
        // repeats the stored working frame, and playback is not paused for it.
        controller->OnEffectParameterChanged(id, FrameTree(id, QRectF(0.1, 0.15 + 1e-17, 0.25, 0.2), 1.5));
        EXPECT_EQ(pause.count(), 0) << id;
    }
    // Only the three overlays have a frame.
    controller = std::make_unique<EffectController>(model.get(), settings);
    Play("clip");
    controller->ActivateEffect(GUI_EFFECT_ROTATE);
    // Rotate is active and the id matches, so this is not the silent refusal from above. Sending a
    // frame for an effect that has none is a caller's mistake and throws.
    EXPECT_THROW(controller->OnEffectParameterChanged(GUI_EFFECT_ROTATE, FrameTree(GUI_EFFECT_ROTATE, QRectF(0, 0, 1, 1), 1)),
                 std::logic_error);
}

TEST_F(EffectControllerTest, ACutIsStoredAtOnceAndNeverPending)
{
    if (NotSetUp())
        return;
    Play("clip");
    controller->ActivateEffect(GUI_EFFECT_TRIM);
    QSignalSpy range(controller.get(), &EffectController::TranscodingRangeChanged);
    QSignalSpy rebuild(controller.get(), &EffectController::NeedRebuildNet);
    // A cut goes straight to the model, and the signals that follow make the view and the playback
    // graph take the new range. There is no apply step, which is why nothing is pending
    // afterwards.
    controller->ChangeTranscodingRange(200000, 500000);
    EXPECT_FALSE(controller->HasPendingChanges());
    EXPECT_GE(range.count(), 1);
    EXPECT_GE(rebuild.count(), 1);
    EXPECT_TRUE(ClientAPI::FindEffectInList(model->GetItem(uids.at("clip")).GetGlobalEffectList(),
                                            Proc::SettingsFilterCutController::CLASS_ID));
    // The working trim item holds the cut list the item now stores.
    EXPECT_TRUE(*controller->GetWorkingEffect() == *controller->GetEffectFromItem(uids.at("clip"), GUI_EFFECT_TRIM));
    // Reset takes the cuts away.
    controller->ResetEffect();
    // Removing the cuts takes the entry out of the global list altogether. A cut entry without any
    // ranges would still be found here.
    EXPECT_FALSE(ClientAPI::FindEffectInList(model->GetItem(uids.at("clip")).GetGlobalEffectList(),
                                             Proc::SettingsFilterCutController::CLASS_ID));
}

TEST_F(EffectControllerTest, ResettingTheCropShowsTheSourceAgain)
{
    if (NotSetUp())
        return;
    Play("clip");
    controller->ActivateEffect(GUI_EFFECT_CROP);
    // No edit comes before this. It works because a frame placed for the first time may be applied
    // as it stands.
    controller->ApplyChanges();
    ASSERT_TRUE(HasInner(Video("clip"), Proc::IResize::CLASS_ID));
    // Activating the crop already switches to the source once. The spy is made after that, so the
    // signal it sees comes from the reset.
    QSignalSpy input(controller.get(), &EffectController::SwitchToInput);
    controller->ResetEffect();
    EXPECT_GE(input.count(), 1);
}

TEST_F(EffectControllerTest, WritersSkipWhatTheirEffectDoesNotReach)
{
    if (NotSetUp())
        return;
    // A still picture is never stabilised.
    Play("photo");
    // The effect can be made active on a picture and applied without an error, but the writer
    // leaves the item alone. The whole list is checked, so an empty combined filter would fail as
    // well.
    controller->ActivateEffect(GUI_EFFECT_STABILIZER);
    controller->ApplyChanges();
    EXPECT_TRUE(Video("photo").empty());
    // A clip with no effects gets one combined filter holding the stabiliser.
    Play("clip");
    controller->ActivateEffect(GUI_EFFECT_STABILIZER);
    controller->ApplyChanges();
    // The list was empty before, so finding the stabiliser inside proves that the writer also made
    // the combined filter around it.
    EXPECT_TRUE(HasInner(Video("clip"), Proc::SettingsEffectStabilizer::CLASS_ID));
    // Captions applied with an empty text clear the item's captions.
    Core::Property captions(GUI_EFFECT_CAPTIONS);
    captions.SetChildT(GUI_EFFECT_CAPTIONS_TEXT, std::string("Hello"));
    // The text is in the item before captions are activated, so the working copy starts with
    // "Hello" and the empty text that follows is a real edit.
    model->SetCaptionsSettingsForItem(uids.at("clip"), captions);
    controller->ActivateEffect(GUI_EFFECT_CAPTIONS);
    Core::Property empty(GUI_EFFECT_CAPTIONS);
    empty.SetChildT(GUI_EFFECT_CAPTIONS_TEXT, std::string());
    controller->ChangeEffectSettings(empty);
    controller->ApplyChanges();
    // The test is for the node and not for its value: a stored empty text would still exist as a
    // child and fail here.
    EXPECT_FALSE(model->GetItem(uids.at("clip")).GetCaptionsSettings().ChildExists(GUI_EFFECT_CAPTIONS_TEXT));
}

TEST_F(EffectControllerTest, AnUnknownPlayingItemKeepsTheOldOneAndAnUnselectedItemChangesNothing)
{
    if (NotSetUp())
        return;
    Play("clip");
    QSignalSpy uid(controller.get(), &EffectController::ItemUidChanged);
    QSignalSpy size(controller.get(), &EffectController::PlayingItemResolutionChanged);
    QSignalSpy buttons(controller.get(), &EffectController::UpdateAvailableEffectsButtons);
    // No item has this uid, so the old playing item stays, and neither its uid nor its size is
    // announced again.
    controller->ChangePlayingItem("");
    EXPECT_EQ(controller->GetPlayingItemUid(), uids.at("clip"));
    EXPECT_EQ(uid.count(), 0);
    EXPECT_EQ(size.count(), 0);
    EXPECT_EQ(buttons.count(), 1) << "the old playing item's availability is sent again";
    buttons.clear();
    // "other" is neither selected nor playing. Sending its availability would set the buttons for
    // an item the user is not looking at.
    controller->UpdateAvailableEffectsForItem(uids.at("other"));
    EXPECT_EQ(buttons.count(), 0);
    controller->UpdateAvailableEffectsForItem(uids.at("clip"));
    EXPECT_EQ(buttons.count(), 1);
    EXPECT_EQ(controller->GetPlayingItemResolution(), QSize(320, 240));
}

TEST_F(EffectControllerTest, ASubtitlesEditIsAppliedAtOnceToTheStreamsDrawer)
{
    if (NotSetUp())
        return;
    const std::string clip = uids.at("clip");
    // The drawer belongs to the effect list of a single video stream, here stream 0, and not to
    // the item's video list. A subtitles edit changes an existing drawer, so one has to be there
    // first.
    model->UpdateEffectsListForItemsStream(clip, {Core::Property(Proc::IFilterSubtitleDrawer::CLASS_ID)}, 0);
    // Every call reads the item again from the model, so the same lambda shows the state before
    // and after an edit. It gives an empty optional when no video stream is enabled.
    const auto drawer = [this, &clip] {
        const auto streams = model->GetItem(clip).GetEnabledVideoStreams();
        return streams.empty() ? std::optional<Core::Property>()
                               : ClientAPI::FindEffectInList(streams.front()->GetEffectList(), Proc::IFilterSubtitleDrawer::CLASS_ID);
    };
    ASSERT_TRUE(drawer());
    Play("clip");
    controller->ActivateEffect(GUI_EFFECT_SUBTITLES);
    // The settings are copied before the temporary item goes away at the end of the statement.
    // They start from the defaults, so the vertical position is the one value that differs.
    Proc::SettingsSubtitleDrawer placed = dynamic_cast<const EffectItemSubtitles&>(*IEffectItem::Create(GUI_EFFECT_SUBTITLES)).drawerSettings;
    placed.verticalPosition = 24;
    QSignalSpy rebuild(controller.get(), &EffectController::NeedRebuildNet);
    // The tree is named by the class of the settings and not by the effect's id, as the subtitles
    // page sends it. The controller writes it to the stream without waiting for an apply.
    controller->ChangeEffectSettings(Proc::Settings2Property(placed));
    EXPECT_FALSE(controller->HasPendingChanges()) << "subtitle edits are never pending";
    EXPECT_GE(rebuild.count(), 1);
    // The placement is a child node of the drawer, named by its own class. The assertion keeps the
    // next line from reading a node that is not there.
    ASSERT_TRUE(drawer()->ChildExists(Proc::SettingsSubtitleDrawer::CLASS_ID));
    EXPECT_EQ(Proc::Property2SettingsSubtitleDrawer(drawer()->GetChild(Proc::SettingsSubtitleDrawer::CLASS_ID)).verticalPosition, 24);
    // Back to the defaults, the drawer loses its own settings.
    controller->ResetEffect();
    // Only the child with the settings goes. The drawer entry stays in the stream's list, so
    // subtitles are still drawn, now at the default place.
    EXPECT_FALSE(drawer()->ChildExists(Proc::SettingsSubtitleDrawer::CLASS_ID));
}

#include "EffectControllerTest.moc"
