// Turns the model's selected items into the jobs of a run: inputs with their chosen streams, a free
// output name that is never an input, the preset's output settings, packet copy where allowed.
#pragma once

#include "engine/TranscoderDataItemInfo.h"
#include "engine/TranscoderRun.h"

#include <string>
#include <vector>

namespace Brenic {

class TranscoderModel;

// One item's input for a job: its file and the indexes of its enabled streams that the output
// settings can take (an external subtitle file where that is the chosen one).
Media::ConversionInput MakeConversionInput(const TranscoderDataItemInfo& item, const Media::OutputSettings& settings);

// True while a selected item is still being analysed: its job can be planned only after.
bool HasSelectedItemsBeingAnalysed(const TranscoderModel& model);

// The items a run converts, in list order: selected, able to be converted, with a preset.
std::vector<TranscoderDataItemInfo> ItemsToConvert(const TranscoderModel& model);

// The preset a join of these items is made with: the first item's general preset (the list's),
// or its own where it has none.
SP<const Conf::IPreset> JoinPresetOf(const std::vector<TranscoderDataItemInfo>& items);

// Whether the fast lossless mode makes a join of these items (two or more) by copying their
// packets, as the run decides it; reason (optional) tells why not. Opens the files: not on the GUI
// thread.
bool IsJoinCopied(const std::vector<TranscoderDataItemInfo>& items, std::string* reason = nullptr);

// In join mode all selected items form one job. Throws std::runtime_error("No files to convert")
// when no item can be converted.
std::vector<TranscoderRun::Task> BuildTranscoderTasks(const TranscoderModel& model);

} // namespace Brenic
