// Observer of the item model. Called on engine threads, outside the model's locks; arguments are
// valid only during the call. Every operation has an empty default.
#pragma once

#include "core/ioPath.h"
#include "engine/TranscodingProgress.h"

#include <string>
#include <vector>

namespace Brenic {

class ITranscoderModelEvent {
public:
    virtual ~ITranscoderModelEvent() = default;

    virtual void OnModelStatusChanged(unsigned /*status*/) {}
    virtual void OnItemAdded(const std::string& /*uid*/) {}
    virtual void OnItemListAdded(const std::vector<std::string>& /*uids*/) {}
    virtual void OnItemChanged(const std::string& /*uid*/) {}
    virtual void OnItemRemoved(const std::string& /*uid*/) {}
    virtual void OnItemPresetChanged(const std::string& /*uid*/) {}
    virtual void OnItemProgressChanged(const std::string& /*uid*/, const Progress& /*progress*/) {}
    virtual void OnTotalProgressChanged(const Progress& /*progress*/) {}
    virtual void OnTranscodingTaskComplete(const std::string& /*uid*/) {}
    virtual void OnTranscodingTaskAborted(const std::string& /*uid*/) {}
    virtual void OnTranscodingTaskCompositionCreated(const std::string& /*uid*/,
                                                     const std::vector<std::string>& /*encoders*/) {}
    virtual void OnItemHasInitialEffects(const std::string& /*uid*/) {}
    virtual void OnAllTranscodingCompleted(bool /*isSuccess*/, const PathList& /*outputs*/) {}
    virtual void OnAllTranscodingAborted(const PathList& /*outputs*/) {}
};

} // namespace Brenic
