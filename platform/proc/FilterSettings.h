// The settings records of the effects and filters an item's effect lists hold, and their property
// forms. The property form of a record is a node named by the record's CLASS_ID whose children are
// the record's fields; Property2Settings<X> reads it back to the same record. A field missing from
// a property form keeps the record's default, so older stored lists still read.
#pragma once

#include "core/Property.h"
#include "core/ioPath.h"

#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace Brenic {
namespace Proc {

// No time; an interval's offset before the list places it.
constexpr avTime AV_TIME_NONE = INT64_MIN;
// An open end, and an unknown duration: 30 days.
constexpr avTime AV_TIME_UNBOUNDED = 2592000000000LL;

class Settings {
public:
    virtual ~Settings() = default;
    virtual const std::string& GetClassId() const = 0;
    virtual std::unique_ptr<Settings> Clone() const = 0;
    // The property form (see the file's head).
    virtual Core::Property ToProperty() const = 0;
};

// A rotation by quarter turns clockwise.
class SettingsEffectTranspose : public Settings {
public:
    inline static const std::string CLASS_ID = "SettingsEffectTranspose";
    using Rotation = int;
    enum : Rotation { ROTATION_0 = 0, ROTATION_90 = 1, ROTATION_180 = 2, ROTATION_270 = 3 };

    SettingsEffectTranspose() = default;
    explicit SettingsEffectTranspose(Rotation r) : rotation(r) {}
    // Turns on by a quarter turn clockwise.
    void AddAngle90() { rotation = (rotation + 1) % 4; }

    Rotation rotation = ROTATION_0;

    const std::string& GetClassId() const override { return CLASS_ID; }
    std::unique_ptr<Settings> Clone() const override { return std::make_unique<SettingsEffectTranspose>(*this); }
    Core::Property ToProperty() const override;
    friend bool operator==(const SettingsEffectTranspose& a, const SettingsEffectTranspose& b)
    {
        return a.rotation == b.rotation;
    }
    friend bool operator!=(const SettingsEffectTranspose& a, const SettingsEffectTranspose& b) { return !(a == b); }
};

class SettingsEffectFlip : public Settings {
public:
    inline static const std::string CLASS_ID = "SettingsEffectFlip";
    bool horizontal = false;
    bool vertical = false;

    const std::string& GetClassId() const override { return CLASS_ID; }
    std::unique_ptr<Settings> Clone() const override { return std::make_unique<SettingsEffectFlip>(*this); }
    Core::Property ToProperty() const override;
    friend bool operator==(const SettingsEffectFlip& a, const SettingsEffectFlip& b)
    {
        return a.horizontal == b.horizontal && a.vertical == b.vertical;
    }
    friend bool operator!=(const SettingsEffectFlip& a, const SettingsEffectFlip& b) { return !(a == b); }
};

// Stabilisation in two passes: the motion is detected first, then the picture is moved against it.
class SettingsEffectStabilizer : public Settings {
public:
    inline static const std::string CLASS_ID = "SettingsEffectStabilizer";
    bool tripod = false;       // the camera stood still: motion relative to the first picture
    bool relative = true;      // transforms relative to the picture before
    std::string resultPath;    // where the detection pass wrote its motions (the job chooses)
    int shakiness = 5;         // 1..10
    int smoothing = 15;        // pictures on either side that are averaged
    int accuracy = 15;         // 1..15
    int stepSize = 6;          // search step in pixels
    int show = 0;              // draw the detected fields (0 none)
    int minContrast = 25;      // per cent
    int cropBlack = 1;         // borders moved in become black (0 keeps the previous picture's)
    int optimalZoom = 1;       // 0 none, 1 static zoom that hides the borders, 2 adaptive
    int optimisation = 1;      // camera path: 0 gaussian, 1 averaged
    int interpolation = 2;     // 0 none, 1 linear, 2 bilinear, 3 bicubic

    const std::string& GetClassId() const override { return CLASS_ID; }
    std::unique_ptr<Settings> Clone() const override { return std::make_unique<SettingsEffectStabilizer>(*this); }
    Core::Property ToProperty() const override;
    friend bool operator==(const SettingsEffectStabilizer& a, const SettingsEffectStabilizer& b);
    friend bool operator!=(const SettingsEffectStabilizer& a, const SettingsEffectStabilizer& b) { return !(a == b); }
};

// Colour corrections: the four sliders of the adjust page and three automatic switches (1 on).
class SettingsEffectMagicEnhance : public Settings {
public:
    inline static const std::string CLASS_ID = "IEffectMagicEnhance";
    int brightness = 0;
    int contrast = 0;
    int hue = 0;
    int saturation = 0;
    int autoContrast = 0;
    int magicEnhance = 0;
    int whiteBalance = 0;

    // The colour page's scales: brightness -255..255, contrast -127..127, saturation as a factor
    // 0.0..2.0 (1.0 unchanged), kept in the record as its per-cent change.
    void SetBrightness(int value) { brightness = value; }
    void SetContrast(int value) { contrast = value; }
    void SetSaturation(double factor) { saturation = int(std::lround((factor - 1.0) * 100.0)); }
    double GetSaturation() const { return 1.0 + saturation / 100.0; }

    const std::string& GetClassId() const override { return CLASS_ID; }
    std::unique_ptr<Settings> Clone() const override { return std::make_unique<SettingsEffectMagicEnhance>(*this); }
    Core::Property ToProperty() const override;
    friend bool operator==(const SettingsEffectMagicEnhance& a, const SettingsEffectMagicEnhance& b);
    friend bool operator!=(const SettingsEffectMagicEnhance& a, const SettingsEffectMagicEnhance& b) { return !(a == b); }
};

// The colour effect's owner: its record converts through these.
class IEffectMagicEnhance {
public:
    inline static const std::string CLASS_ID = SettingsEffectMagicEnhance::CLASS_ID;
    static Core::Property Settings2Property(const SettingsEffectMagicEnhance& settings) { return settings.ToProperty(); }
    static SettingsEffectMagicEnhance Property2Settings(const Core::Property& property);
};

// Spatial and temporal denoising strengths of luma and chroma.
class SettingsEffectDenoiseChromaLuma : public Settings {
public:
    inline static const std::string CLASS_ID = "SettingsEffectDenoiseChromaLuma";
    double lumaSpatial = 0.0;
    double chromaSpatial = 0.0;
    double lumaTemporal = 0.0;
    double chromaTemporal = 0.0;

    const std::string& GetClassId() const override { return CLASS_ID; }
    std::unique_ptr<Settings> Clone() const override { return std::make_unique<SettingsEffectDenoiseChromaLuma>(*this); }
    Core::Property ToProperty() const override;
    friend bool operator==(const SettingsEffectDenoiseChromaLuma& a, const SettingsEffectDenoiseChromaLuma& b);
    friend bool operator!=(const SettingsEffectDenoiseChromaLuma& a, const SettingsEffectDenoiseChromaLuma& b)
    {
        return !(a == b);
    }
};

// Sound below the threshold is muted.
class SettingsAudioNoiseGate : public Settings {
public:
    inline static const std::string CLASS_ID = "SettingsAudioNoiseGate";
    double threshold = -30.0;  // dB
    double attack = 0.03;      // seconds
    double release = 0.08;     // seconds
    double range = 0.01;       // the level gated sound keeps, linear

    const std::string& GetClassId() const override { return CLASS_ID; }
    std::unique_ptr<Settings> Clone() const override { return std::make_unique<SettingsAudioNoiseGate>(*this); }
    Core::Property ToProperty() const override;
    friend bool operator==(const SettingsAudioNoiseGate& a, const SettingsAudioNoiseGate& b);
    friend bool operator!=(const SettingsAudioNoiseGate& a, const SettingsAudioNoiseGate& b) { return !(a == b); }
};

// Burnt-in subtitles: placement and time shift.
class SettingsSubtitleDrawer : public Settings {
public:
    inline static const std::string CLASS_ID = "SettingsSubtitleDrawer";
    enum HorizontalAlignment { H_CENTER = 0, H_LEFT = 1, H_RIGHT = 2, H_DEFAULT = 3 };
    enum VerticalAlignment { V_CENTER = 0, V_BOTTOM = 1, V_TOP = 2, V_DEFAULT = 3 };
    int verticalPosition = 0;  // margin in pixels
    int horizontalPosition = 0;
    avTime timeShift = 0;      // microseconds added to every subtitle's time
    int horizontalAlignment = H_DEFAULT;
    int verticalAlignment = V_DEFAULT;

    const std::string& GetClassId() const override { return CLASS_ID; }
    std::unique_ptr<Settings> Clone() const override { return std::make_unique<SettingsSubtitleDrawer>(*this); }
    Core::Property ToProperty() const override;
    friend bool operator==(const SettingsSubtitleDrawer& a, const SettingsSubtitleDrawer& b);
    friend bool operator!=(const SettingsSubtitleDrawer& a, const SettingsSubtitleDrawer& b) { return !(a == b); }
};

// The cut list of an item, in source time (microseconds). Intervals flagged true are cut out,
// those flagged false are kept; together they cover the time line in order. An interval's offset
// is the length cut out before it, so start - offset is where it lies on the output's time line.
// The default list (two intervals [0, AV_TIME_UNBOUNDED), flagged true then false, offsets
// AV_TIME_NONE, tag -1) cuts nothing.
class SettingsFilterCutController : public Settings {
public:
    inline static const std::string CLASS_ID = "SettingsFilterCutController";
    struct Interval {
        avTime start = 0;
        avTime end = AV_TIME_UNBOUNDED;
        avTime offset = AV_TIME_NONE;
        bool flag = false;
        friend bool operator==(const Interval& a, const Interval& b)
        {
            return a.start == b.start && a.end == b.end && a.offset == b.offset && a.flag == b.flag;
        }
    };

    SettingsFilterCutController();

    std::deque<Interval> intervals;
    int32_t tag = -1;  // carried along unchanged

    bool IsDefault() const;
    // Cuts [start, end) out as well (flag true), or keeps it again (flag false): the list is
    // rebuilt as the ordered cut and kept parts with their offsets. Times are clamped to
    // [0, AV_TIME_UNBOUNDED]; an empty span changes nothing. The offset argument is not used: the
    // list places every interval itself.
    void AddInterval(avTime start, avTime end, avTime offset, bool flag);
    // The cut-out parts, ordered and merged; none for the default intervals.
    std::vector<std::pair<avTime, avTime>> CutParts() const;
    // The kept parts, ordered; for the default list one part [0, AV_TIME_UNBOUNDED).
    std::vector<std::pair<avTime, avTime>> KeptParts() const;
    // How much of [0, duration) is kept.
    avTime KeptLength(avTime duration) const;

    const std::string& GetClassId() const override { return CLASS_ID; }
    std::unique_ptr<Settings> Clone() const override { return std::make_unique<SettingsFilterCutController>(*this); }
    Core::Property ToProperty() const override;
    friend bool operator==(const SettingsFilterCutController& a, const SettingsFilterCutController& b)
    {
        return a.tag == b.tag && a.intervals == b.intervals;
    }
    friend bool operator!=(const SettingsFilterCutController& a, const SettingsFilterCutController& b)
    {
        return !(a == b);
    }

private:
    void Rebuild(const std::vector<std::pair<avTime, avTime>>& cuts);
};

// Scaling and cropping of a picture: the output size, its pixel ratio, the modes, and the margins
// cut off the source (pixels).
class SettingsResizer : public Settings {
public:
    inline static const std::string CLASS_ID = "IResize";
    int method = 4;        // scaling method: 4 bicubic
    int fitMode = 3;       // how the source fits the size: 3 stretch, 0 none
    int width = 0;         // 0 keeps the source's
    int height = 0;
    int ratioNum = 1;      // pixel aspect ratio of the output
    int ratioDen = 1;
    int paddingMode = 1;   // 1 black borders, 0 none
    int cropLeft = 0;
    int cropTop = 0;
    int cropRight = 0;
    int cropBottom = 0;

    const std::string& GetClassId() const override { return CLASS_ID; }
    std::unique_ptr<Settings> Clone() const override { return std::make_unique<SettingsResizer>(*this); }
    Core::Property ToProperty() const override;
    friend bool operator==(const SettingsResizer& a, const SettingsResizer& b);
};

// The merge array of an overlay entry: element 0 names the merged stream and holds the combining
// settings.
class MetaGraph {
public:
    inline static const std::string MERGE_WITH = "mergeWith";
    inline static const std::string MERGE_SETTINGS = "mergeSettings";
    // Appends {MERGE_WITH: index, MERGE_SETTINGS: combining} to the entry's merge array.
    static void AddSlaveStreamIndex(Core::Property& mixer, const Core::Property& combining, long long index);
};

// The property form of a record.
inline Core::Property Settings2Property(const Settings& settings) { return settings.ToProperty(); }

// Reading property forms back. A property of another kind than a node throws
// Core::MethodIsNotApplicable; a field of the wrong type likewise.
SettingsEffectTranspose Property2SettingsTranspose(const Core::Property& property);
SettingsEffectFlip Property2SettingsFlip(const Core::Property& property);
SettingsEffectStabilizer Property2SettingsStabilizer(const Core::Property& property);
SettingsEffectDenoiseChromaLuma Property2SettingsChromaLuma(const Core::Property& property);
SettingsAudioNoiseGate Property2SettingsNoiseGate(const Core::Property& property);
SettingsSubtitleDrawer Property2SettingsSubtitleDrawer(const Core::Property& property);
SettingsFilterCutController Property2SettingsCutController(const Core::Property& property);
SettingsResizer Property2SettingsResizer(const Core::Property& property);

} // namespace Proc
} // namespace Brenic
