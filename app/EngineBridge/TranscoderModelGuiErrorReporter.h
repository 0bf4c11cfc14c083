// Turns an item's status and processing error into the user's error text, and during one
// conversion run shows a single alert box for the first failed item with one of the given codes.
#pragma once

#include "EngineBridge/TranscoderModelEventGUIAdapter.h"
#include "engine/ITranscoderModelEvent.h"
#include "engine/TranscoderDataItemInfo.h"
#include "proc/TranscodingErrors.h"

#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace Brenic {

class TranscoderModel;

class TranscoderModelGuiErrorReporter : public virtual ITranscoderModelEvent {
public:
    // Made on the GUI thread; registers its GUI adapter with the model until destruction.
    TranscoderModelGuiErrorReporter(TranscoderModel& model, const std::vector<Proc::TranscodingErrors>& codes);
    ~TranscoderModelGuiErrorReporter() override;
    TranscoderModelGuiErrorReporter(const TranscoderModelGuiErrorReporter&) = delete;
    TranscoderModelGuiErrorReporter& operator=(const TranscoderModelGuiErrorReporter&) = delete;

    // The user text for one item record (rich text); empty when there is none. Callable from any
    // thread: off the GUI thread it reads only the last link style and addresses that the GUI
    // thread stored (see RefreshLinkSnapshot).
    static QString GetErrorMessage(const TranscoderDataItemInfo& item);
    // The text for a failed item (status 5), by its processing error.
    static QString GetTranscodingErrorMessage(const TranscoderDataItemInfo& item);
    // The text a conversion failing with the code would give the item (known before it is tried).
    static QString GetTranscodingErrorMessage(const TranscoderDataItemInfo& item, Proc::TranscodingErrors code);

    // Re-reads the application's "linkStyle" property and the link addresses into the snapshot
    // that every thread's texts use. GUI thread only; does nothing elsewhere. Called by the
    // reporter's constructor and by every text computed on the GUI thread.
    static void RefreshLinkSnapshot();

    // The name of the volume holding a folder, for the out-of-space text. Tests replace the
    // lookup; an empty function restores the system's (the volume's label, else its mount point).
    using VolumeNameProvider = std::function<QString(const QString& folder)>;
    static void SetVolumeNameProvider(VolumeNameProvider provider);

    // Reached through the adapter, on the GUI thread.
    void OnModelStatusChanged(unsigned status) override;
    void OnItemChanged(const std::string& uid) override;

private:
    TranscoderModel& m_model;
    std::vector<Proc::TranscodingErrors> m_codes;
    TranscoderModelEventGUIAdapter m_adapter;
    unsigned m_lastStatus = 0;
    bool m_armed = false;
};

} // namespace Brenic
