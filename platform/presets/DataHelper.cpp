/*
 * Answers what is known about a container or codec as a small read-only object. CreateDataHelper
 * picks the branch by key: a format key copies stream limits from the container table into the
 * description, while a codec key looks the id up in the bitrate table and wraps the result in a
 * constraint. Any other key gives a description with only its name.
 */
#include "presets/DataHelper.h"

#include "presets/ContainerInfo.h"
#include "presets/IFormatCodec.h"
#include "presets/IFormatFile.h"
#include "presets/IPreset.h"
#include "presets/ValueListConstraint.h"

namespace Brenic {
namespace Conf {

namespace {

// Both members are set once in the constructor, and the getters return copies, so a caller may
// change or keep a result without affecting the helper.
class DataHelper : public IDataHelper {
public:
    DataHelper(std::map<std::string, SP<const IPropertyConstraint>> constraints, Core::Property description)
        : m_constraints(std::move(constraints)), m_description(std::move(description))
    {
    }
    std::map<std::string, SP<const IPropertyConstraint>> GetConstraints() const override { return m_constraints; }
    Core::Property GetDescription() const override { return m_description; }

private:
    std::map<std::string, SP<const IPropertyConstraint>> m_constraints;
    Core::Property m_description;
};

// Allowed bitrates (bit/s) per codec id: the standard steps where the format has them, else
// the two ends of the useful range.
const std::map<std::string, std::vector<long long>>& BitrateTable()
{
    // Keyed by codec id, not encoder name: "h264", not "libx264". Two values are the ends of a
    // range, more are the exact steps. Keep each list ascending, because AllowedBitrates discards
    // a list whose first value is not below its last.
    static const std::map<std::string, std::vector<long long>> table = {
        {"mp3", {32000, 40000, 48000, 56000, 64000, 80000, 96000, 112000, 128000, 160000, 192000, 224000, 256000, 320000}},
        {"mp2", {32000, 48000, 56000, 64000, 80000, 96000, 112000, 128000, 160000, 192000, 224000, 256000, 320000, 384000}},
        {"ac3", {32000, 40000, 48000, 56000, 64000, 80000, 96000, 112000, 128000, 160000, 192000, 224000, 256000,
                 320000, 384000, 448000, 512000, 576000, 640000}},
        {"aac", {32000, 512000}},
        {"opus", {16000, 510000}},
        {"vorbis", {48000, 500000}},
        {"wmav2", {32000, 320000}},
        {"h264", {100000, 65000000}},
        {"hevc", {100000, 65000000}},
        {"vp8", {100000, 65000000}},
        {"vp9", {100000, 65000000}},
        {"av1", {100000, 65000000}},
        {"mpeg4", {100000, 40000000}},
        {"msmpeg4v3", {100000, 20000000}},
        {"wmv2", {100000, 20000000}},
        {"mpeg1video", {100000, 10000000}},
        {"mpeg2video", {500000, 40000000}},
        {"flv1", {50000, 10000000}},
        {"h263", {50000, 10000000}},
        {"theora", {100000, 40000000}},
    };
    return table;
}

} // namespace

SP<const IDataHelper> CreateDataHelper(const std::string& key, const std::string& id)
{
    std::map<std::string, SP<const IPropertyConstraint>> constraints;
    Core::Property description(key);
    if (key == IPreset::KEY_FORMAT) {
        // For "mkv" the limits become 1 video, 16 audio and 1 subtitle stream. An unknown id is
        // still written to the description, with all limits 0.
        const ContainerInfo* container = FindContainer(id);
        description.SetChildT(IFormatFile::TAG_CONTAINER, id);
        Core::Property limits(IFormatFile::TAG_LIMITS);
        // The cast makes SetChildT store a 64-bit integer, the type the interface promises for
        // limits.
        limits.SetChildT(IFormatFile::TAG_LIMITS_VIDEO, (long long)(container ? container->maxVideo : 0));
        limits.SetChildT(IFormatFile::TAG_LIMITS_AUDIO, (long long)(container ? container->maxAudio : 0));
        limits.SetChildT(IFormatFile::TAG_LIMITS_SUBTITLE, (long long)(container ? container->maxSubtitle : 0));
        description.SetChild(limits);
    } else if (key == IPreset::KEY_FILTER_VIDEO_CODEC || key == IPreset::KEY_FILTER_AUDIO_CODEC) {
        description.SetChildT(IFormatCodec::TAG_CODEC_ID, id);
        // The video and audio keys share one table, so the id alone selects the entry. An id
        // without one leaves the constraints empty, and callers must look for TAG_BITRATE before
        // using it.
        auto it = BitrateTable().find(id);
        if (it != BitrateTable().end())
            constraints[IFormatCodec::TAG_BITRATE] = ValueListConstraint::Create(it->second);
    }
    return SP<const IDataHelper>(new RefCountImpl<DataHelper>(std::move(constraints), std::move(description)));
}

} // namespace Conf
} // namespace Brenic
