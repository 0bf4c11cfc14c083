// The one implementation of Conf::IPreset: id, own name, tags and the format description
// (container id plus the KEY_STREAMS array). Its text form is a Core::Property node
// {"id", "name", "tags": [...], "format": {"container", "streams": [...]}}.
#pragma once

#include "presets/IPreset.h"

namespace Brenic {
namespace Conf {

class Preset : public IPreset {
public:
    // Builds from the text-form node; throws PresetException naming the missing or mistyped key.
    // A node given as an rvalue gives up its format subtree instead of having it copied.
    static SP<Preset> FromProperty(Core::Property node);
    static SP<Preset> Create(const std::string& id, const std::string& name, const std::string& container);

    Core::Property ToProperty() const;

    std::string GetId() const override { return m_id; }
    std::string GetName() const override { return m_name; }
    std::string GetFormat() const override;
    std::vector<std::string> GetTags() const override { return m_tags; }
    bool HasTag(const std::string& tag) const override;

    size_t GetStreamCount() const override;
    Core::Property GetStream(size_t index) const override;
    Core::Property GetDescription() const override { return m_description; }
    std::vector<int> GetStreamIndexes(const std::string& type) const override;

    SP<IPreset> Clone() const override;
    void SetId(const std::string& id) override { m_id = id; }
    void SetName(const std::string& name) override { m_name = name; }
    void AddTag(const std::string& tag) override;
    void RemoveTag(const std::string& tag) override;
    void ReplaceStream(size_t index, const Core::Property& stream) override;
    void AddStream(const Core::Property& stream);

protected:
    Preset() = default;
    Preset(const Preset&) = default;

private:
    const Core::Property& Streams() const;

    std::string m_id;
    std::string m_name;
    std::vector<std::string> m_tags;
    Core::Property m_description{IPreset::KEY_FORMAT};

    template <class> friend class Brenic::RefCountImpl;
};

} // namespace Conf
} // namespace Brenic
