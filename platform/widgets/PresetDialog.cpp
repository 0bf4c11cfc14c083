/*
 * Lets the user describe a conversion preset in a form and stores it. The constructor fills the
 * lists, connects the signals and loads a starting preset; from then on each choice narrows the
 * next: the container decides the codecs, and the codec decides the rates, ranges and rows shown.
 * m_videoChoices and m_audioChoices run parallel to the codec lists, so a list index is also a
 * vector index. When loading, the lists must be rebuilt before values are put into them. Saving
 * reads the widgets back into a new preset and closes the dialog only once the storage has taken
 * it.
 */
#include "widgets/PresetDialog.h"

#include "presets/ContainerInfo.h"
#include "presets/CustomPreset.h"
#include "presets/IFormatCodec.h"
#include "presets/IFormatCodecAudio.h"
#include "presets/IFormatCodecVideo.h"
#include "presets/PresetFilterKeys.h"
#include "ui_PresetDialog.h"

#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace Brenic {
namespace Gui {

namespace {

using Conf::PresetFilterKeys;

// Offered when the codec names no rates of its own. The rates are exact fractions: 24000/1001 is
// the film rate usually written as 23.976.
const std::vector<Core::Ratio>& CommonFrameRates()
{
    static const std::vector<Core::Ratio> rates = {{24000, 1001}, {24, 1}, {25, 1}, {30000, 1001}, {30, 1},
                                                   {50, 1},       {60000, 1001}, {60, 1}};
    return rates;
}

const std::vector<int>& CommonSampleRates()
{
    static const std::vector<int> rates = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000};
    return rates;
}

// The audio bitrates offered inside a range (bit/s).
const std::vector<long long>& CommonAudioBitrates()
{
    static const std::vector<long long> rates = {32000,  48000,  64000,  96000,  128000, 160000, 192000,
                                                 224000, 256000, 320000, 384000, 448000, 512000};
    return rates;
}

// Whole rates print without decimals, others with three: 25/1 gives "25", 30000/1001 gives
// "29.970". The tolerance absorbs rounding in the conversion to double.
QString RateText(const Core::Ratio& rate)
{
    const double fps = rate.ToDouble();
    return std::fabs(fps - std::round(fps)) < 1e-6 ? QString::number(qRound(fps)) : QString::number(fps, 'f', 3);
}

QString ChannelsText(int channels)
{
    switch (channels) {
    case 1: return PresetDialog::tr("Mono");
    case 2: return PresetDialog::tr("Stereo");
    case 6: return PresetDialog::tr("5.1 surround");
    case 8: return PresetDialog::tr("7.1 surround");
    default: return PresetDialog::tr("%1 channels").arg(channels);
    }
}

// A null node gives null, so nested lookups can be chained without checking each level.
const Core::Property* Find(const Core::Property* node, const std::string& key)
{
    return node ? node->FindChild(key) : nullptr;
}

// A missing child and one that is not a string both give an empty string.
std::string TextOf(const Core::Property* node, const std::string& key)
{
    const Core::Property* child = Find(node, key);
    return child && child->IsString() ? child->GetString() : std::string();
}

// The fallback also covers a child stored as another type than a 64-bit integer.
long long IntOf(const Core::Property* node, const std::string& key, long long fallback)
{
    const Core::Property* child = Find(node, key);
    return child && child->IsInt64() ? child->GetInt64() : fallback;
}

// The last stream of a type (the one a preset's entry describes).
bool LastStream(const Conf::IPreset& preset, const std::string& type, Core::Property& out)
{
    // The loop does not stop at a match, so a later stream of the type overwrites an earlier one.
    // Without a match, out stays untouched.
    bool found = false;
    for (size_t i = 0; i < preset.GetStreamCount(); ++i) {
        Core::Property stream = preset.GetStream(i);
        if (TextOf(&stream, Conf::IPreset::KEY_TYPE_ID) == type) {
            out = std::move(stream);
            found = true;
        }
    }
    return found;
}

// A value that is not in the list selects the first entry, so the entry added first doubles as the
// default.
void SelectData(QComboBox* combo, const QVariant& value)
{
    const int index = combo->findData(value);
    combo->setCurrentIndex(index >= 0 ? index : 0);
}

// The entry whose number is nearest to value.
void SelectNearest(QComboBox* combo, long long value)
{
    // -1 means nothing was compared yet, so an empty list keeps its selection. On a tie the
    // earlier entry stays: 144000 lies 16000 from both 128000 and 160000, and 128000 is taken if
    // it comes first.
    int best = -1;
    long long distance = 0;
    for (int i = 0; i < combo->count(); ++i) {
        const long long d = std::llabs(combo->itemData(i).toLongLong() - value);
        if (best < 0 || d < distance) {
            best = i;
            distance = d;
        }
    }
    if (best >= 0)
        combo->setCurrentIndex(best);
}

} // namespace

PresetDialog::PresetDialog(SP<ClientAPI::PresetStorage> storage, std::vector<SP<const Conf::IPreset>> presets,
                           SP<const Conf::IPreset> currentPreset, bool replaceCurrent, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::PresetDialog>()), m_storage(std::move(storage)),
      m_presets(std::move(presets)), m_current(std::move(currentPreset)), m_replaceCurrent(replaceCurrent)
{
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_ui->errorLabel->hide();
    // A spin box clamps what setValue gives it, so sizes loaded from a preset are also held within
    // these limits.
    m_ui->widthSpin->setRange(16, 7680);
    m_ui->heightSpin->setRange(16, 4320);
    // Most encoders of this program take even sizes only.
    m_ui->widthSpin->setSingleStep(2);
    m_ui->heightSpin->setSingleStep(2);
    m_ui->sizeLayout->setStretchFactor(m_ui->resizeModeCombo, 1);
    m_ui->qualityLayout->addStretch(1);
    m_ui->qualityHintLabel->setToolTip(tr("Lower numbers give better pictures and larger files."));
    // Each entry's data is the key a preset stores, so loading and saving do not depend on the
    // translated label. The first entry is also what SelectData picks for an unknown mode.
    m_ui->frameSizeCombo->addItem(tr("Same as source"), QString::fromStdString(PresetFilterKeys::FRAME_SIZE_ORIGINAL));
    m_ui->frameSizeCombo->addItem(tr("Half of source"), QString::fromStdString(PresetFilterKeys::FRAME_SIZE_HALF_ORIGINAL));
    m_ui->frameSizeCombo->addItem(tr("Quarter of source"), QString::fromStdString(PresetFilterKeys::FRAME_SIZE_QUARTER_ORIGINAL));
    m_ui->frameSizeCombo->addItem(tr("Custom"), QString::fromStdString(PresetFilterKeys::FRAME_SIZE_CUSTOM));
    m_ui->resizeModeCombo->addItem(tr("up to"), QString::fromStdString(PresetFilterKeys::MODE_UP_TO));
    m_ui->resizeModeCombo->addItem(tr("fit, with borders"), QString::fromStdString(PresetFilterKeys::MODE_SMART_FIT));
    m_ui->resizeModeCombo->addItem(tr("stretch"), QString::fromStdString(PresetFilterKeys::MODE_STRETCH));

    // The presets to start from: the current one first, each once.
    if (m_current && std::none_of(m_presets.begin(), m_presets.end(),
                                  [&](const SP<const Conf::IPreset>& p) { return p && p->GetId() == m_current->GetId(); }))
        m_presets.insert(m_presets.begin(), m_current);
    // Null entries must go before the list is filled: the loop below dereferences each preset, and
    // OnBasedOnChanged uses the list index directly as an index into m_presets.
    m_presets.erase(std::remove(m_presets.begin(), m_presets.end(), SP<const Conf::IPreset>()), m_presets.end());
    for (const SP<const Conf::IPreset>& preset : m_presets)
        m_ui->basedOnCombo->addItem(QString::fromStdString(m_storage ? m_storage->LocalizedName(preset) : preset->GetName()),
                                    QString::fromStdString(preset->GetId()));
    FillContainers();
    const int start = m_current ? std::max(0, m_ui->basedOnCombo->findData(QString::fromStdString(m_current->GetId()))) : 0;
    // Selected before the signals are connected, so it does not trigger a load; LoadPreset is
    // called once at the end of the constructor instead.
    m_ui->basedOnCombo->setCurrentIndex(start);

    connect(m_ui->basedOnCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &PresetDialog::OnBasedOnChanged);
    connect(m_ui->containerCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &PresetDialog::OnContainerChanged);
    connect(m_ui->videoCodecCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &PresetDialog::OnVideoCodecChanged);
    connect(m_ui->audioCodecCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &PresetDialog::OnAudioCodecChanged);
    connect(m_ui->rateModeCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &PresetDialog::OnRateModeChanged);
    connect(m_ui->frameSizeCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &PresetDialog::OnFrameSizeChanged);
    connect(m_ui->nameEdit, &QLineEdit::textChanged, this, &PresetDialog::UpdateSaveButton);
    // Save leads to OnSave rather than straight to accept, so a failed save can keep the dialog
    // open.
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &PresetDialog::OnSave);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // With no presets at all a null one is loaded, which puts the defaults into the form.
    LoadPreset(m_presets.empty() ? SP<const Conf::IPreset>() : m_presets[size_t(start)]);
}

// Defined here because deleting m_ui needs the complete Ui type from ui_PresetDialog.h.
PresetDialog::~PresetDialog() = default;

// The tags are read when OnSave runs, so they must be set before the user saves.
void PresetDialog::SetTagList(std::vector<std::string> tags)
{
    m_tags = std::move(tags);
}

// An audio container needs at least one audio codec choice; other kinds, pictures included, need a
// video one. Entries are appended without clearing, so a second call would list them twice.
void PresetDialog::FillContainers()
{
    const std::vector<SP<const Conf::IPreset>> all = m_storage ? m_storage->GetPresets() : m_presets;
    for (const Conf::ContainerInfo& container : Conf::GetContainers()) {
        const bool video = !Conf::GetCodecChoices(all, container.id, Conf::IPreset::STREAM_TYPE_VIDEO).empty();
        const bool audio = !Conf::GetCodecChoices(all, container.id, Conf::IPreset::STREAM_TYPE_AUDIO).empty();
        // A container is offered when something can be written into it.
        if (container.kind == Conf::ContainerInfo::Audio ? audio : video)
            m_ui->containerCombo->addItem(QString::fromStdString(container.name), QString::fromStdString(container.id));
    }
}

std::string PresetDialog::ChosenContainer() const
{
    return m_ui->containerCombo->currentData().toString().toStdString();
}

// The pointer refers into m_videoChoices and is valid only until FillCodecs replaces that vector.
// It is null when no codec is selected.
const Conf::CodecChoice* PresetDialog::ChosenVideo() const
{
    const int index = m_ui->videoCodecCombo->currentIndex();
    return !m_videoChoices.empty() && index >= 0 && size_t(index) < m_videoChoices.size() ? &m_videoChoices[size_t(index)]
                                                                                             : nullptr;
}

// The same lifetime and null rules hold as for ChosenVideo, with m_audioChoices.
const Conf::CodecChoice* PresetDialog::ChosenAudio() const
{
    const int index = m_ui->audioCodecCombo->currentIndex();
    return !m_audioChoices.empty() && index >= 0 && size_t(index) < m_audioChoices.size() ? &m_audioChoices[size_t(index)]
                                                                                             : nullptr;
}

void PresetDialog::ShowRow(QWidget* label, QWidget* field, bool shown)
{
    label->setVisible(shown);
    field->setVisible(shown);
}

// Copies a preset into the form. The order matters: container first, then the codec lists, then
// the single values, since each earlier step rebuilds or resets what the later ones set. A null
// preset, or a missing setting, leads to the fallback values given here.
void PresetDialog::LoadPreset(const SP<const Conf::IPreset>& preset)
{
    // While this is set, OnContainerChanged returns at once. Otherwise selecting the container
    // below would fill the codec lists with the previous encoders, just before FillCodecs does it
    // with the preset's own.
    m_loading = true;
    Core::Property video;
    Core::Property audio;
    const bool hasVideo = preset && LastStream(*preset, Conf::IPreset::STREAM_TYPE_VIDEO, video);
    const bool hasAudio = preset && LastStream(*preset, Conf::IPreset::STREAM_TYPE_AUDIO, audio);
    const Core::Property* videoCodec = hasVideo ? video.FindChild(Conf::IPreset::KEY_FILTER_VIDEO_CODEC) : nullptr;
    const Core::Property* audioCodec = hasAudio ? audio.FindChild(Conf::IPreset::KEY_FILTER_AUDIO_CODEC) : nullptr;

    m_ui->nameEdit->setText(QString::fromStdString(ClientAPI::PresetStorage::UserPresetName(preset)));
    SelectData(m_ui->containerCombo, QString::fromStdString(preset ? preset->GetFormat() : std::string()));
    // Must precede the values below: it runs both codec handlers, which set the spin box ranges
    // and put the quality back to the codec's default.
    FillCodecs(TextOf(videoCodec, Conf::IFormatCodec::TAG_ENCODER), TextOf(audioCodec, Conf::IFormatCodec::TAG_ENCODER));

    if (const Conf::CodecChoice* choice = ChosenVideo()) {
        const bool byQuality = TextOf(videoCodec, Conf::IFormatCodec::TAG_BITRATE_MODE) == Conf::IFormatCodec::TAG_BITRATE_MODE_QUALITY;
        SelectData(m_ui->rateModeCombo, byQuality ? QStringLiteral("quality") : QStringLiteral("bitrate"));
        if (choice->qualityMode)
            m_ui->qualitySpin->setValue(int(IntOf(videoCodec, Conf::IFormatCodec::TAG_QUALITY, choice->qualityDefault)));
        // Presets hold bit/s while the spin box shows kbps, so the fallback of 4000000 appears as
        // 4000, within the range the codec allows.
        if (choice->bitrateMode)
            m_ui->videoBitrateSpin->setValue(int(IntOf(videoCodec, Conf::IFormatCodec::TAG_BITRATE, 4000000) / 1000));
        // Either level may be absent; resize is then null and each lookup on it gives its
        // fallback, ending in the source's own size.
        const Core::Property* resize = Find(Find(&video, PresetFilterKeys::RESIZE_FILTER_CLASS_ID), PresetFilterKeys::RESIZE_CLASS_ID);
        const std::string sizeMode = TextOf(resize, PresetFilterKeys::FRAME_SIZE_MODE);
        SelectData(m_ui->frameSizeCombo, QString::fromStdString(sizeMode.empty() ? PresetFilterKeys::FRAME_SIZE_ORIGINAL : sizeMode));
        SelectData(m_ui->resizeModeCombo, QString::fromStdString(TextOf(resize, PresetFilterKeys::MODE)));
        m_ui->widthSpin->setValue(int(IntOf(resize, Conf::IFormatCodecVideo::TAG_WIDTH, 1280)));
        m_ui->heightSpin->setValue(int(IntOf(resize, Conf::IFormatCodecVideo::TAG_HEIGHT, 720)));
        const Core::Property* rate = Find(Find(&video, PresetFilterKeys::FRAME_RATE_FILTER_CLASS_ID), Conf::IFormatCodecVideo::TAG_FPS);
        const Core::Ratio fps = rate && rate->IsRatio() ? rate->GetRatio() : Core::Ratio{0, 1};
        // Rates are matched as text, such as "30000/1001". A preset without a rate gives "0/1",
        // the data of "Same as source"; a rate not in the list selects the first entry.
        SelectData(m_ui->frameRateCombo, QString("%1/%2").arg(fps.num).arg(fps.den));
    }
    if (ChosenAudio()) {
        SelectNearest(m_ui->audioBitrateCombo, IntOf(audioCodec, Conf::IFormatCodec::TAG_BITRATE, 128000));
        const Core::Property* resample = Find(Find(&audio, PresetFilterKeys::RESAMPLE_FILTER_CLASS_ID), PresetFilterKeys::RESAMPLE_CLASS_ID);
        // -1 is the data of "Same as source", so a preset that does not resample selects that
        // entry.
        SelectData(m_ui->sampleRateCombo, int(IntOf(resample, Conf::IFormatCodecAudio::TAG_SAMPLE_RATE, -1)));
        SelectData(m_ui->channelsCombo, Conf::IFormatCodecAudio::ChannelsOfLayout(TextOf(resample, Conf::IFormatCodecAudio::TAG_LAYOUT)));
    }
    m_loading = false;
    // A combo box sends no change signal when its index stays the same, so the rows are brought up
    // to date by direct calls.
    OnRateModeChanged();
    OnFrameSizeChanged();
    UpdateSaveButton();
}

// Rebuilds both codec lists for the chosen container. The encoders passed in stay selected if the
// container offers them; otherwise the first codec is taken.
void PresetDialog::FillCodecs(const std::string& videoEncoder, const std::string& audioEncoder)
{
    const std::string container = ChosenContainer();
    const std::vector<SP<const Conf::IPreset>> all = m_storage ? m_storage->GetPresets() : m_presets;
    // Clearing and adding entries would send change signals while a list and its choices are out
    // of step. The blockers last until the function ends, so the codec handlers are called
    // directly further down.
    const QSignalBlocker videoBlock(m_ui->videoCodecCombo);
    const QSignalBlocker audioBlock(m_ui->audioCodecCombo);
    m_videoChoices = Conf::GetCodecChoices(all, container, Conf::IPreset::STREAM_TYPE_VIDEO);
    m_audioChoices = Conf::GetCodecChoices(all, container, Conf::IPreset::STREAM_TYPE_AUDIO);
    for (auto [combo, choices, keep] : {std::make_tuple(m_ui->videoCodecCombo, &m_videoChoices, videoEncoder),
                                        std::make_tuple(m_ui->audioCodecCombo, &m_audioChoices, audioEncoder)}) {
        combo->clear();
        int selected = 0;
        for (const Conf::CodecChoice& choice : *choices) {
            // The count before adding is the index the new entry will get: with two entries
            // present, a match becomes index 2.
            if (choice.encoder == keep)
                selected = combo->count();
            combo->addItem(QString::fromStdString(choice.name), QString::fromStdString(choice.encoder));
        }
        combo->setCurrentIndex(choices->empty() ? -1 : selected);
    }
    // A kind of stream the container does not take is not shown at all.
    m_ui->videoBox->setVisible(!m_videoChoices.empty());
    m_ui->audioBox->setVisible(!m_audioChoices.empty());
    OnVideoCodecChanged(m_ui->videoCodecCombo->currentIndex());
    OnAudioCodecChanged(m_ui->audioCodecCombo->currentIndex());
    // The dialog's height follows the groups shown.
    layout()->activate();
    // The layout is activated first so that the size hint no longer counts groups just hidden.
    // Only the height changes; the user's width is kept.
    resize(width(), minimumSizeHint().height());
}

// Picking another base loads it over what was entered, the name included.
void PresetDialog::OnBasedOnChanged(int index)
{
    if (index >= 0 && size_t(index) < m_presets.size())
        LoadPreset(m_presets[size_t(index)]);
}

void PresetDialog::OnContainerChanged(int)
{
    if (m_loading)
        return;
    const Conf::CodecChoice* video = ChosenVideo();
    const Conf::CodecChoice* audio = ChosenAudio();
    // Both arguments are string copies, which stay valid while FillCodecs replaces the vectors
    // that video and audio point into.
    FillCodecs(video ? video->encoder : std::string(), audio ? audio->encoder : std::string());
}

// Refits the video controls to the selected codec, keeping the rate mode and frame rate where the
// new lists still have them. It must also cope with no codec, when ChosenVideo gives null.
void PresetDialog::OnVideoCodecChanged(int)
{
    const Conf::CodecChoice* choice = ChosenVideo();
    const QString rateMode = m_ui->rateModeCombo->currentData().toString();
    {
        // Keeps OnRateModeChanged from running on a half-filled list; it is called once at the
        // end.
        const QSignalBlocker block(m_ui->rateModeCombo);
        m_ui->rateModeCombo->clear();
        if (choice && choice->qualityMode)
            m_ui->rateModeCombo->addItem(tr("Constant quality"), QStringLiteral("quality"));
        if (choice && choice->bitrateMode)
            m_ui->rateModeCombo->addItem(tr("Average bitrate"), QStringLiteral("bitrate"));
        // If the former mode is gone the first entry is taken, which is constant quality whenever
        // the codec has it.
        SelectData(m_ui->rateModeCombo, rateMode);
    }
    if (choice && choice->qualityMode) {
        // The range takes its minimum first, so qualityBest has to be the smaller number. The
        // value is reset because a number from one codec's scale need not suit another's;
        // LoadPreset then sets the preset's own.
        m_ui->qualitySpin->setRange(choice->qualityBest, choice->qualityWorst);
        m_ui->qualitySpin->setValue(choice->qualityDefault);
    }
    // With bitrateMode set, bitrates must not be empty and must ascend, as its first and last
    // elements become the limits in kbps.
    if (choice && choice->bitrateMode)
        m_ui->videoBitrateSpin->setRange(int(choice->bitrates.front() / 1000), int(choice->bitrates.back() / 1000));

    const QString rate = m_ui->frameRateCombo->currentData().toString();
    m_ui->frameRateCombo->clear();
    // A codec with a fixed set of rates gets no "Same as source" entry, so the "0/1" fallback
    // below then lands on the first rate of its set.
    if (!choice || choice->frameRates.empty())
        m_ui->frameRateCombo->addItem(tr("Same as source"), QStringLiteral("0/1"));
    for (const Core::Ratio& r : choice && !choice->frameRates.empty() ? choice->frameRates : CommonFrameRates())
        m_ui->frameRateCombo->addItem(tr("%1 fps").arg(RateText(r)), QString("%1/%2").arg(r.num).arg(r.den));
    SelectData(m_ui->frameRateCombo, rate.isEmpty() ? QStringLiteral("0/1") : rate);
    const std::string container = ChosenContainer();
    const Conf::ContainerInfo* info = Conf::FindContainer(container);
    // A picture file has no frame rate.
    ShowRow(m_ui->frameRateLabel, m_ui->frameRateCombo, !info || info->kind != Conf::ContainerInfo::Image);
    // A codec with neither rate mode leaves the list empty, and its row is hidden.
    ShowRow(m_ui->rateModeLabel, m_ui->rateModeCombo, m_ui->rateModeCombo->count() > 0);
    OnRateModeChanged();
}

// Reads the present choices before clearing the lists, then selects them again where the new codec
// allows. On the first run the lists are empty and the defaults apply.
void PresetDialog::OnAudioCodecChanged(int)
{
    const Conf::CodecChoice* choice = ChosenAudio();
    const long long bitrate = m_ui->audioBitrateCombo->currentData().toLongLong();
    const QVariant sampleRate = m_ui->sampleRateCombo->currentData();
    const QVariant channels = m_ui->channelsCombo->currentData();
    m_ui->audioBitrateCombo->clear();
    if (choice && choice->bitrateMode) {
        const std::vector<long long>& limits = choice->bitrates;
        // Up to two bitrates are read as the limits of a range, more as the exact steps. Limits of
        // 32000 and 320000 thus offer the common steps from 32 to 320 kbps and drop 384 and above.
        const std::vector<long long> steps = limits.size() > 2 ? limits : CommonAudioBitrates();
        for (long long b : steps)
            if (b >= limits.front() && b <= limits.back())
                m_ui->audioBitrateCombo->addItem(tr("%1 kbps").arg(b / 1000), QVariant::fromValue<qlonglong>(b));
        // Empty data converts to 0, so 160 kbps is the default when nothing was chosen before.
        SelectNearest(m_ui->audioBitrateCombo, bitrate > 0 ? bitrate : 160000);
    }
    ShowRow(m_ui->audioBitrateLabel, m_ui->audioBitrateCombo, m_ui->audioBitrateCombo->count() > 0);

    m_ui->sampleRateCombo->clear();
    m_ui->sampleRateCombo->addItem(tr("Same as source"), -1);
    for (int rate : choice && !choice->sampleRates.empty() ? choice->sampleRates : CommonSampleRates())
        m_ui->sampleRateCombo->addItem(tr("%1 Hz").arg(rate), rate);
    SelectData(m_ui->sampleRateCombo, sampleRate.isValid() ? sampleRate : QVariant(-1));

    m_ui->channelsCombo->clear();
    m_ui->channelsCombo->addItem(tr("Same as source"), 0);
    // An empty channelCounts means no restriction. If six channels were chosen and the new codec
    // lacks them, the selection goes back to "Same as source".
    for (int count : {1, 2, 6, 8})
        if (!choice || choice->channelCounts.empty() ||
            std::count(choice->channelCounts.begin(), choice->channelCounts.end(), count))
            m_ui->channelsCombo->addItem(ChannelsText(count), count);
    SelectData(m_ui->channelsCombo, channels.isValid() ? channels : QVariant(0));
}

// With no mode selected the text is empty, matches neither name, and both rows are hidden.
void PresetDialog::OnRateModeChanged()
{
    const QString mode = m_ui->rateModeCombo->currentData().toString();
    ShowRow(m_ui->qualityLabel, m_ui->qualityWidget, mode == "quality");
    ShowRow(m_ui->videoBitrateLabel, m_ui->videoBitrateSpin, mode == "bitrate");
}

void PresetDialog::OnFrameSizeChanged()
{
    ShowRow(m_ui->sizeLabel, m_ui->sizeWidget,
            m_ui->frameSizeCombo->currentData().toString().toStdString() == PresetFilterKeys::FRAME_SIZE_CUSTOM);
}

void PresetDialog::UpdateSaveButton()
{
    // A preset needs at least one stream and a name that is more than spaces.
    const bool something = ChosenVideo() || ChosenAudio();
    m_ui->buttonBox->button(QDialogButtonBox::Save)->setEnabled(something && !m_ui->nameEdit->text().trimmed().isEmpty());
}

// Collects the form into settings, hidden fields included: quality and bitrate are both copied,
// and videoByQuality tells which one was chosen.
SP<Conf::Preset> PresetDialog::DescribedPreset() const
{
    Conf::CustomPresetSettings s;
    s.name = m_ui->nameEdit->text().trimmed().toStdString();
    s.container = ChosenContainer();
    if (const Conf::CodecChoice* video = ChosenVideo()) {
        s.hasVideo = true;
        s.video = *video;
        s.videoByQuality = m_ui->rateModeCombo->currentData().toString() == "quality";
        s.quality = m_ui->qualitySpin->value();
        // Widened before multiplying so that kbps to bit/s is not computed in int; 6000 becomes
        // 6000000.
        s.videoBitrate = (long long)m_ui->videoBitrateSpin->value() * 1000;
        s.frameSizeMode = m_ui->frameSizeCombo->currentData().toString().toStdString();
        s.resizeMode = m_ui->resizeModeCombo->currentData().toString().toStdString();
        s.width = m_ui->widthSpin->value();
        s.height = m_ui->heightSpin->value();
        // "30000/1001" splits into numerator and denominator. Empty data gives a single part, and
        // frameRate then keeps its initial value.
        const QStringList rate = m_ui->frameRateCombo->currentData().toString().split('/');
        if (rate.size() == 2)
            s.frameRate = Core::Ratio{rate[0].toLongLong(), rate[1].toLongLong()};
    }
    if (const Conf::CodecChoice* audio = ChosenAudio()) {
        s.hasAudio = true;
        s.audio = *audio;
        s.audioBitrate = m_ui->audioBitrateCombo->currentData().toLongLong();
        s.sampleRate = m_ui->sampleRateCombo->currentData().toInt();
        s.channels = m_ui->channelsCombo->currentData().toInt();
    }
    return Conf::MakeCustomPreset(s);
}

// Nothing happens without a storage, and the dialog stays open.
void PresetDialog::OnSave()
{
    if (!m_storage)
        return;
    SP<Conf::Preset> preset = DescribedPreset();
    // The old id is reused only when replacing was asked for and the current preset is the user's
    // own; otherwise the preset keeps the id DescribedPreset gave it.
    if (m_replaceCurrent && m_current && m_storage->IsUserPreset(m_current->GetId()))
        preset->SetId(m_current->GetId());
    // The tags are added only while the container is still the current preset's.
    if (m_current && m_current->GetFormat() == preset->GetFormat())
        for (const std::string& tag : m_tags)
            preset->AddTag(tag);
    try {
        // m_saved is assigned only if AddPreset returns, so a failed save leaves it as it was.
        m_saved = m_storage->AddPreset(preset);
    } catch (const std::exception& e) {
        // The dialog stays open with what the user chose, and says why it was not saved.
        m_ui->errorLabel->setText(tr("The preset could not be saved: %1").arg(QString::fromUtf8(e.what())));
        m_ui->errorLabel->show();
        return;
    }
    accept();
}

} // namespace Gui
} // namespace Brenic
