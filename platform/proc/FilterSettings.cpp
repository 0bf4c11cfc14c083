/*
 * Converts effect and filter settings records to property forms and back, and keeps the cut list
 * in order. For the larger flat records one function pairs the fields with their keys; writing
 * runs it with a Writer and reading with a Reader, so both directions share the keys. A field
 * missing from a form keeps the record's default. The cut list works differently: AddInterval
 * changes the cuts that CutParts gives and has Rebuild write the intervals anew, while KeptParts
 * and KeptLength derive from CutParts. The last functions build the entries that overlay one
 * picture on another.
 */
#include "proc/FilterSettings.h"

#include "proc/FilterClassIds.h"

#include <algorithm>

namespace Brenic {
namespace Proc {

namespace {

// Field names inside the property forms.
const std::string kRotation = "rotation";
const std::string kHorizontal = "horizontal";
const std::string kVertical = "vertical";
const std::string kIntervals = "intervals";
const std::string kStart = "start";
const std::string kEnd = "end";
const std::string kOffset = "offset";
const std::string kFlag = "flag";
const std::string kTag = "tag";

// The node to read a record from: the form itself. A value property cannot hold a record.
const Core::Property& RecordNode(const Core::Property& property)
{
    // A form that is not a value passes even when it lacks fields, so only a wrong kind of
    // property throws; missing fields are left to Read.
    if (property.IsValue())
        throw Core::MethodIsNotApplicable("A settings record is read from a value property")
            << Core::PropertyException::TagPropertyName(property.GetName());
    return property;
}

// The Read overloads change the field only when the child exists, so the caller sets the default
// first. The field is a non-const reference and cannot bind through a conversion, so its own type
// picks the overload. This one narrows the stored 64-bit number to int without a range check.
void Read(const Core::Property& node, const std::string& key, int& field)
{
    if (const Core::Property* child = node.FindChild(key))
        field = int(child->GetInt64());
}
void Read(const Core::Property& node, const std::string& key, int64_t& field)
{
    if (const Core::Property* child = node.FindChild(key))
        field = child->GetInt64();
}
void Read(const Core::Property& node, const std::string& key, bool& field)
{
    if (const Core::Property* child = node.FindChild(key))
        field = child->GetBool();
}
void Read(const Core::Property& node, const std::string& key, double& field)
{
    if (const Core::Property* child = node.FindChild(key))
        field = child->GetDouble();
}
void Read(const Core::Property& node, const std::string& key, std::string& field)
{
    if (const Core::Property* child = node.FindChild(key))
        field = child->GetString();
}

// Brings a time into [0, AV_TIME_UNBOUNDED], so -5 becomes 0. The sums in Rebuild rely on these
// bounds.
avTime Clamp(avTime t)
{
    return std::clamp<avTime>(t, 0, AV_TIME_UNBOUNDED);
}

} // namespace

// --- transpose, flip ---

Core::Property SettingsEffectTranspose::ToProperty() const
{
    Core::Property p(CLASS_ID);
    p.SetChildT(kRotation, (long long)rotation);
    return p;
}

SettingsEffectTranspose Property2SettingsTranspose(const Core::Property& property)
{
    SettingsEffectTranspose s;
    Read(RecordNode(property), kRotation, s.rotation);
    return s;
}

Core::Property SettingsEffectFlip::ToProperty() const
{
    Core::Property p(CLASS_ID);
    p.SetChildT(kHorizontal, horizontal);
    p.SetChildT(kVertical, vertical);
    return p;
}

SettingsEffectFlip Property2SettingsFlip(const Core::Property& property)
{
    SettingsEffectFlip s;
    const Core::Property& node = RecordNode(property);
    Read(node, kHorizontal, s.horizontal);
    Read(node, kVertical, s.vertical);
    return s;
}

// --- stabiliser ---

namespace {

// Calls f with the key and the field for every stored field. The record is not const because a
// Reader assigns to it. The keys are the stored form: after a key is renamed, forms written with
// the old key read as the default for that field. A new field needs a line here and one in
// operator==, which lists the fields separately.
template <class F>
void StabilizerFields(F&& f, SettingsEffectStabilizer& s)
{
    f("tripod", s.tripod);
    f("relative", s.relative);
    f("resultPath", s.resultPath);
    f("shakiness", s.shakiness);
    f("smoothing", s.smoothing);
    f("accuracy", s.accuracy);
    f("stepSize", s.stepSize);
    f("show", s.show);
    f("minContrast", s.minContrast);
    f("cropBlack", s.cropBlack);
    f("optimalZoom", s.optimalZoom);
    f("optimisation", s.optimisation);
    f("interpolation", s.interpolation);
}

// The writing side of the field functions. Both integer widths are cast to long long, so they are
// stored alike and either can be read back with GetInt64.
struct Writer {
    Core::Property& p;
    void operator()(const char* key, const int& v) { p.SetChildT(key, (long long)v); }
    void operator()(const char* key, const int64_t& v) { p.SetChildT(key, (long long)v); }
    void operator()(const char* key, const bool& v) { p.SetChildT(key, v); }
    void operator()(const char* key, const double& v) { p.SetChildT(key, v); }
    void operator()(const char* key, const std::string& v) { p.SetChildT(key, v); }
};

// The reading side of the field functions. T is deduced from the field, which then selects the
// Read overload; a field whose key is missing stays as it was.
struct Reader {
    const Core::Property& node;
    template <class T>
    void operator()(const char* key, T& v) { Read(node, key, v); }
};

} // namespace

// Compares all fields that StabilizerFields stores, resultPath included, so two records that
// differ only in that path are unequal.
bool operator==(const SettingsEffectStabilizer& a, const SettingsEffectStabilizer& b)
{
    return a.tripod == b.tripod && a.relative == b.relative && a.resultPath == b.resultPath &&
           a.shakiness == b.shakiness && a.smoothing == b.smoothing && a.accuracy == b.accuracy &&
           a.stepSize == b.stepSize && a.show == b.show && a.minContrast == b.minContrast &&
           a.cropBlack == b.cropBlack && a.optimalZoom == b.optimalZoom && a.optimisation == b.optimisation &&
           a.interpolation == b.interpolation;
}

Core::Property SettingsEffectStabilizer::ToProperty() const
{
    Core::Property p(CLASS_ID);
    // The field function wants a record it may change and this method is const, so the Writer is
    // run over a copy. The other records written with a Writer do the same.
    SettingsEffectStabilizer copy = *this;
    StabilizerFields(Writer{p}, copy);
    return p;
}

SettingsEffectStabilizer Property2SettingsStabilizer(const Core::Property& property)
{
    SettingsEffectStabilizer s;
    // RecordNode returns the caller's property itself, so the Reader refers to it without a copy
    // and is used only within this call.
    StabilizerFields(Reader{RecordNode(property)}, s);
    return s;
}

// --- colours, denoise ---

namespace {

// Works like StabilizerFields, as do the three functions after it: one line per stored field, used
// for both directions.
template <class F>
void EnhanceFields(F&& f, SettingsEffectMagicEnhance& s)
{
    f("brightness", s.brightness);
    f("contrast", s.contrast);
    f("hue", s.hue);
    f("saturation", s.saturation);
    f("autoContrast", s.autoContrast);
    f("magicEnhance", s.magicEnhance);
    f("whiteBalance", s.whiteBalance);
}

template <class F>
void DenoiseFields(F&& f, SettingsEffectDenoiseChromaLuma& s)
{
    f("lumaSpatial", s.lumaSpatial);
    f("chromaSpatial", s.chromaSpatial);
    f("lumaTemporal", s.lumaTemporal);
    f("chromaTemporal", s.chromaTemporal);
}

template <class F>
void NoiseGateFields(F&& f, SettingsAudioNoiseGate& s)
{
    f("threshold", s.threshold);
    f("attack", s.attack);
    f("release", s.release);
    f("range", s.range);
}

template <class F>
void DrawerFields(F&& f, SettingsSubtitleDrawer& s)
{
    f("verticalPosition", s.verticalPosition);
    f("horizontalPosition", s.horizontalPosition);
    f("timeShift", s.timeShift);
    f("horizontalAlignment", s.horizontalAlignment);
    f("verticalAlignment", s.verticalAlignment);
}

} // namespace

bool operator==(const SettingsEffectMagicEnhance& a, const SettingsEffectMagicEnhance& b)
{
    return a.brightness == b.brightness && a.contrast == b.contrast && a.hue == b.hue &&
           a.saturation == b.saturation && a.autoContrast == b.autoContrast && a.magicEnhance == b.magicEnhance &&
           a.whiteBalance == b.whiteBalance;
}

Core::Property SettingsEffectMagicEnhance::ToProperty() const
{
    Core::Property p(CLASS_ID);
    SettingsEffectMagicEnhance copy = *this;
    EnhanceFields(Writer{p}, copy);
    return p;
}

SettingsEffectMagicEnhance IEffectMagicEnhance::Property2Settings(const Core::Property& property)
{
    SettingsEffectMagicEnhance s;
    EnhanceFields(Reader{RecordNode(property)}, s);
    return s;
}

bool operator==(const SettingsEffectDenoiseChromaLuma& a, const SettingsEffectDenoiseChromaLuma& b)
{
    return a.lumaSpatial == b.lumaSpatial && a.chromaSpatial == b.chromaSpatial &&
           a.lumaTemporal == b.lumaTemporal && a.chromaTemporal == b.chromaTemporal;
}

Core::Property SettingsEffectDenoiseChromaLuma::ToProperty() const
{
    Core::Property p(CLASS_ID);
    SettingsEffectDenoiseChromaLuma copy = *this;
    DenoiseFields(Writer{p}, copy);
    return p;
}

SettingsEffectDenoiseChromaLuma Property2SettingsChromaLuma(const Core::Property& property)
{
    SettingsEffectDenoiseChromaLuma s;
    DenoiseFields(Reader{RecordNode(property)}, s);
    return s;
}

bool operator==(const SettingsAudioNoiseGate& a, const SettingsAudioNoiseGate& b)
{
    return a.threshold == b.threshold && a.attack == b.attack && a.release == b.release && a.range == b.range;
}

Core::Property SettingsAudioNoiseGate::ToProperty() const
{
    Core::Property p(CLASS_ID);
    SettingsAudioNoiseGate copy = *this;
    NoiseGateFields(Writer{p}, copy);
    return p;
}

SettingsAudioNoiseGate Property2SettingsNoiseGate(const Core::Property& property)
{
    SettingsAudioNoiseGate s;
    NoiseGateFields(Reader{RecordNode(property)}, s);
    return s;
}

bool operator==(const SettingsSubtitleDrawer& a, const SettingsSubtitleDrawer& b)
{
    return a.verticalPosition == b.verticalPosition && a.horizontalPosition == b.horizontalPosition &&
           a.timeShift == b.timeShift && a.horizontalAlignment == b.horizontalAlignment &&
           a.verticalAlignment == b.verticalAlignment;
}

Core::Property SettingsSubtitleDrawer::ToProperty() const
{
    Core::Property p(CLASS_ID);
    SettingsSubtitleDrawer copy = *this;
    DrawerFields(Writer{p}, copy);
    return p;
}

SettingsSubtitleDrawer Property2SettingsSubtitleDrawer(const Core::Property& property)
{
    SettingsSubtitleDrawer s;
    DrawerFields(Reader{RecordNode(property)}, s);
    return s;
}

// --- the cut list ---

SettingsFilterCutController::SettingsFilterCutController()
{
    // The default is a pair that both span all time, one flagged as cut and one as kept. CutParts
    // recognises exactly this pair, in this order, as "nothing cut".
    intervals = {Interval{0, AV_TIME_UNBOUNDED, AV_TIME_NONE, true}, Interval{0, AV_TIME_UNBOUNDED, AV_TIME_NONE, false}};
}

// Asks operator== about the whole record, whereas CutParts looks at the intervals alone.
bool SettingsFilterCutController::IsDefault() const
{
    return *this == SettingsFilterCutController();
}

// Returns the cuts sorted, not empty, and with a gap between neighbours; KeptParts and Rebuild
// depend on that. The default pair has to be caught first, because its flagged interval would
// otherwise count as a cut of everything. A single flagged interval over all time is not the
// default and does cut everything.
std::vector<std::pair<avTime, avTime>> SettingsFilterCutController::CutParts() const
{
    std::vector<std::pair<avTime, avTime>> cuts;
    // The default intervals cut nothing, whatever the tag.
    if (intervals == SettingsFilterCutController().intervals)
        return cuts;
    for (const Interval& i : intervals) {
        // Times read from a form are not checked there, so they are clamped here. An interval such
        // as [-10, 0) becomes [0, 0) and is dropped by the test below.
        const avTime s = Clamp(i.start), e = Clamp(i.end);
        if (i.flag && e > s)
            cuts.emplace_back(s, e);
    }
    std::sort(cuts.begin(), cuts.end());
    std::vector<std::pair<avTime, avTime>> merged;
    // After sorting by start, only the last merged cut can touch the next one. Touching cuts join:
    // [5, 10) and [10, 12) give [5, 12). The max keeps the longer end when one cut lies inside
    // another: [0, 10) and [2, 4) give [0, 10).
    for (const auto& c : cuts) {
        if (!merged.empty() && c.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, c.second);
        else
            merged.push_back(c);
    }
    return merged;
}

// Returns the gaps between the cuts, with t as the end of the last cut seen. Cuts [10, 20) and
// [30, 40) leave [0, 10), [20, 30) and [40, AV_TIME_UNBOUNDED).
std::vector<std::pair<avTime, avTime>> SettingsFilterCutController::KeptParts() const
{
    std::vector<std::pair<avTime, avTime>> kept;
    avTime t = 0;
    for (const auto& c : CutParts()) {
        // False for a cut that starts at 0, which leaves no kept part before it.
        if (c.first > t)
            kept.emplace_back(t, c.first);
        t = c.second;
    }
    // A last cut that reaches AV_TIME_UNBOUNDED leaves no tail; with no cuts at all, this adds the
    // whole of time.
    if (t < AV_TIME_UNBOUNDED)
        kept.emplace_back(t, AV_TIME_UNBOUNDED);
    return kept;
}

// Sums the kept parts that lie within the duration. With cuts [10, 20) and [30, 40) and a duration
// of 35, the parts give 10 + 10 + 0 = 20.
avTime SettingsFilterCutController::KeptLength(avTime duration) const
{
    avTime length = 0;
    for (const auto& k : KeptParts()) {
        // Both ends are limited: the end because the last kept part may be unbounded, the start so
        // that a part beyond the duration counts as 0.
        const avTime s = std::min(k.first, duration), e = std::min(k.second, duration);
        length += std::max<avTime>(e - s, 0);
    }
    return length;
}

// Cuts [start, end) when flag is true and keeps it again when false. The offset is ignored, since
// Rebuild works out all offsets. A range that is empty or reversed after clamping changes nothing.
void SettingsFilterCutController::AddInterval(avTime start, avTime end, avTime /*offset*/, bool flag)
{
    start = Clamp(start);
    end = Clamp(end);
    if (end <= start)
        return;
    std::vector<std::pair<avTime, avTime>> cuts = CutParts();
    if (flag) {
        cuts.emplace_back(start, end);
    } else {
        // Keep [start, end) again: take it out of every cut.
        std::vector<std::pair<avTime, avTime>> rest;
        for (const auto& c : cuts) {
            // The ranges are half-open, so a cut that only touches the kept range stays whole.
            if (c.second <= start || c.first >= end) {
                rest.push_back(c);
                continue;
            }
            // Both this test and the next can hold, which splits a cut in two: keeping [20, 30)
            // out of [10, 40) leaves [10, 20) and [30, 40).
            if (c.first < start)
                rest.emplace_back(c.first, start);
            if (c.second > end)
                rest.emplace_back(end, c.second);
        }
        cuts = rest;
    }
    // A new cut was appended at the end and may overlap or touch others, so the list is sorted and
    // merged again before Rebuild, which expects separate cuts in order.
    std::sort(cuts.begin(), cuts.end());
    std::vector<std::pair<avTime, avTime>> merged;
    for (const auto& c : cuts) {
        if (!merged.empty() && c.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, c.second);
        else
            merged.push_back(c);
    }
    Rebuild(merged);
}

// Writes alternating kept and cut intervals from sorted, separate cuts. An interval's offset is
// the total length cut before it, so a kept interval's start minus its offset is its place once
// the cuts are gone. Cuts [10, 20) and [30, 40) give kept [0, 10) offset 0, cut [10, 20) offset 0,
// kept [20, 30) offset 10, cut [30, 40) offset 10, and a kept tail from 40 with offset 20.
void SettingsFilterCutController::Rebuild(const std::vector<std::pair<avTime, avTime>>& cuts)
{
    // Saved because assigning a new record below also resets the tag.
    const int32_t keptTag = tag;
    // No cuts means the default pair again, not one kept interval, so the intervals equal those of
    // a new record.
    if (cuts.empty()) {
        *this = SettingsFilterCutController();
        tag = keptTag;
        return;
    }
    // All times lie in [0, AV_TIME_UNBOUNDED], so the sums below cannot overflow.
    intervals.clear();
    avTime t = 0, cutSoFar = 0;
    for (const auto& c : cuts) {
        if (c.first > t)
            intervals.push_back(Interval{t, c.first, cutSoFar, false});
        intervals.push_back(Interval{c.first, c.second, cutSoFar, true});
        // Added after the push, so a cut's own offset leaves out its own length.
        cutSoFar += c.second - c.first;
        t = c.second;
    }
    if (t < AV_TIME_UNBOUNDED)
        intervals.push_back(Interval{t, AV_TIME_UNBOUNDED, cutSoFar, false});
}

Core::Property SettingsFilterCutController::ToProperty() const
{
    Core::Property p(CLASS_ID);
    Core::Property list(kIntervals);
    // With no intervals the form still holds an empty array, which reads back as an empty list and
    // not as the default pair.
    list.SetArrayType();
    for (const Interval& i : intervals) {
        Core::Property node;
        node.SetChildT(kStart, (long long)i.start);
        node.SetChildT(kEnd, (long long)i.end);
        node.SetChildT(kOffset, (long long)i.offset);
        node.SetChildT(kFlag, i.flag);
        list.Add(node);
    }
    p.SetChild(list);
    p.SetChildT(kTag, (long long)tag);
    return p;
}

SettingsFilterCutController Property2SettingsCutController(const Core::Property& property)
{
    SettingsFilterCutController s;
    const Core::Property& node = RecordNode(property);
    if (const Core::Property* list = node.FindChild(kIntervals)) {
        // The default pair must go before the stored intervals are added; left in front of them,
        // its flagged interval would make CutParts report everything as cut. An empty stored list
        // stays empty and cuts nothing.
        s.intervals.clear();
        for (const Core::Property& child : list->GetChildren()) {
            SettingsFilterCutController::Interval i;
            Read(child, kStart, i.start);
            Read(child, kEnd, i.end);
            Read(child, kOffset, i.offset);
            Read(child, kFlag, i.flag);
            s.intervals.push_back(i);
        }
    }
    // Starts from the default tag, which therefore survives when the form has none.
    int tag = s.tag;
    Read(node, kTag, tag);
    s.tag = tag;
    return s;
}

// --- resizer, overlays ---

namespace {

// The crop keys come from IResize, so code that looks up the margins in an entry by those
// constants finds what is written here.
template <class F>
void ResizerFields(F&& f, SettingsResizer& s)
{
    f("method", s.method);
    f("fitMode", s.fitMode);
    f("width", s.width);
    f("height", s.height);
    f("ratioNum", s.ratioNum);
    f("ratioDen", s.ratioDen);
    f("paddingMode", s.paddingMode);
    f(IResize::CROP_LEFT.c_str(), s.cropLeft);
    f(IResize::CROP_TOP.c_str(), s.cropTop);
    f(IResize::CROP_RIGHT.c_str(), s.cropRight);
    f(IResize::CROP_BOTTOM.c_str(), s.cropBottom);
}

} // namespace

bool operator==(const SettingsResizer& a, const SettingsResizer& b)
{
    return a.method == b.method && a.fitMode == b.fitMode && a.width == b.width && a.height == b.height &&
           a.ratioNum == b.ratioNum && a.ratioDen == b.ratioDen && a.paddingMode == b.paddingMode &&
           a.cropLeft == b.cropLeft && a.cropTop == b.cropTop && a.cropRight == b.cropRight &&
           a.cropBottom == b.cropBottom;
}

Core::Property SettingsResizer::ToProperty() const
{
    Core::Property p(CLASS_ID);
    SettingsResizer copy = *this;
    ResizerFields(Writer{p}, copy);
    return p;
}

SettingsResizer Property2SettingsResizer(const Core::Property& property)
{
    SettingsResizer s;
    ResizerFields(Reader{RecordNode(property)}, s);
    return s;
}

// Gives the form of the whole record, size and fit fields included, not only the crop margins.
Core::Property IResize::Settings2Property(const SettingsResizer& settings)
{
    return settings.ToProperty();
}

// The values are stored as given, without limiting the frame or the opacity.
Core::Property IFilterWatermark::MakeCombiningSettings(double x, double y, double width, double height, long long alpha)
{
    Core::Property p(MetaGraph::MERGE_SETTINGS);
    p.SetChildT(IFilterVideoMixer::SLAVE_RELATIVE_X, x);
    p.SetChildT(IFilterVideoMixer::SLAVE_RELATIVE_Y, y);
    p.SetChildT(IFilterVideoMixer::SLAVE_RELATIVE_WIDTH, width);
    p.SetChildT(IFilterVideoMixer::SLAVE_RELATIVE_HEIGHT, height);
    p.SetChildT(IBlend::BLENDING_ALPHA, alpha);
    return p;
}

// Appends one overlay to the mixer's merge array, creating the array on first use. MERGE_WITH
// names both the array and the index inside an element, so an element holds MERGE_WITH = index
// beside its MERGE_SETTINGS. Earlier elements stay, and an index given twice gets two elements.
void MetaGraph::AddSlaveStreamIndex(Core::Property& mixer, const Core::Property& combining, long long index)
{
    Core::Property* merge = mixer.FindChild(MERGE_WITH);
    if (!merge) {
        Core::Property array(MERGE_WITH);
        array.SetArrayType();
        // Points at the array inside the mixer, not at the local one, so that the element added
        // below ends up in the mixer.
        merge = &mixer.Add(array);
    }
    Core::Property element;
    element.SetChildT(MERGE_WITH, index);
    // A copy, because the caller's settings are const and may carry another name.
    Core::Property settings = combining;
    settings.SetName(MERGE_SETTINGS);
    element.SetChild(settings);
    merge->Add(element);
}

} // namespace Proc
} // namespace Brenic
