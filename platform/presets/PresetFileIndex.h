// Where each preset of a preset file's text lies, with its id and tags, found without building the
// property tree, so that a store can read the few presets it is asked for first and the rest later.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Brenic {
namespace ClientAPI {

struct PresetFileIndex {
    struct Entry {
        // The preset's object in the text: [begin, end).
        size_t begin = 0;
        size_t end = 0;
        // The text of its first "id" entry; hasId is false when that is no text (or missing).
        std::string id;
        bool hasId = false;
        // The texts of its first "tags" list: all the tags the preset can have (a preset whose list
        // holds anything else does not read).
        std::vector<std::string> tags;
    };
    std::vector<Entry> presets;

    // Indexes a preset file's text: {"presetFile": {..., "presets": [{...}, ...], ...}}. Says false,
    // leaving `out` in no defined state, unless the text is such a file in the form the property
    // reader reads by itself (ASCII strings without \u escapes, numbers that fit their type, no
    // wrapper entries at the preset level): for any other text the file is to be read whole, which
    // also words its faults. When it says true, reading the text whole gives, for each preset, the
    // tree that reading the preset's text alone gives.
    static bool Build(const std::string& text, PresetFileIndex& out);
};

} // namespace ClientAPI
} // namespace Brenic
