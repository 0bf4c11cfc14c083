#include "presets/PresetOrderer.h"

#include "core/DataStream.h"
#include "core/FileUtils.h"
#include "core/PropertySerializer.h"

#include <QFileInfo>

#include <algorithm>
#include <glog/logging.h>

namespace Brenic {
namespace ClientAPI {

const std::string PresetOrderer::ROOT_ID = "presetsOrder";
const qint64 PresetOrderer::MAX_FILE_BYTES = 1024 * 1024;

PresetOrderer::PresetOrderer(const std::vector<std::string>& order)
{
    for (const std::string& entry : order)
        m_rank.emplace(entry, m_rank.size());
}

SP<PresetOrderer> PresetOrderer::Create(const std::vector<std::string>& order)
{
    return SP<PresetOrderer>(new RefCountImpl<PresetOrderer>(order));
}

SP<PresetOrderer> PresetOrderer::Create(const ioPath& orderFile)
{
    std::vector<std::string> order;
    if (!orderFile.empty() && Core::FileExists(orderFile)) {
        try {
            // Read only a file of a size an order can have: a huge one would hold the window up
            // while it is read.
            const qint64 size = QFileInfo(orderFile.ToQString()).size();
            if (size > MAX_FILE_BYTES)
                throw Core::IOException("it is " + std::to_string(size) + " bytes long, far more than an order needs");
            Core::Property root;
            Core::PropertySerializer::Deserialize(root, Core::DataInputFile::Create(orderFile));
            if (root.GetName() != ROOT_ID || !root.IsNode())
                throw Core::IOException("the root is not \"" + ROOT_ID + "\"");
            for (const Core::Property& entry : root.GetChildren())
                if (entry.IsString())
                    order.push_back(entry.GetString());
        } catch (const std::exception& e) {
            LOG(WARNING) << "Preset order file " << orderFile.utf8string() << " is ignored: " << e.what();
            order.clear();
        }
    }
    return Create(order);
}

size_t PresetOrderer::Rank(const std::string& entry) const
{
    auto it = m_rank.find(entry);
    return it == m_rank.end() ? m_rank.size() : it->second;
}

void PresetOrderer::Sort(std::vector<std::string>& idsOrTags) const
{
    std::stable_sort(idsOrTags.begin(), idsOrTags.end(),
                     [this](const std::string& a, const std::string& b) { return Rank(a) < Rank(b); });
}

} // namespace ClientAPI
} // namespace Brenic
