// The store order of presets and tags, read from the order file: a Core::PropertySerializer text
// whose root "presetsOrder" is a list of preset ids and tags. Listed entries come first, in the
// file's order; the others follow in load order. A missing file orders nothing; a malformed one,
// or one larger than MAX_FILE_BYTES, is logged and orders nothing.
#pragma once

#include "core/RefCount.h"
#include "core/ioPath.h"

#include <QtGlobal>

#include <map>
#include <string>
#include <vector>

namespace Brenic {
namespace ClientAPI {

class PresetOrderer : public IRefCountable {
public:
    static const std::string ROOT_ID;  // "presetsOrder"
    // An order of every preset and tag takes a few kilobytes; a file past this is refused unread.
    static const qint64 MAX_FILE_BYTES;

    static SP<PresetOrderer> Create(const ioPath& orderFile);
    static SP<PresetOrderer> Create(const std::vector<std::string>& order);

    // Stable: entries with the same rank keep their order.
    void Sort(std::vector<std::string>& idsOrTags) const;

protected:
    explicit PresetOrderer(const std::vector<std::string>& order);

private:
    size_t Rank(const std::string& entry) const;

    std::map<std::string, size_t> m_rank;
    template <class> friend class Brenic::RefCountImpl;
};

} // namespace ClientAPI
} // namespace Brenic
