// A codec factory whose implementations, and what it answers about them, a test sets; installed in
// the core manager for the life of a ScopedCodecFactory.
#pragma once

#include "media/CoreManager.h"
#include "media/ICodecFactory.h"

#include <map>
#include <string>
#include <vector>

namespace Brenic {
namespace Test {

class FakeCodecFactory : public Core::ICodecFactory {
public:
    using Listing = std::map<std::string, std::vector<std::string>>;  // codec id -> implementation names

    // Registers an implementation (so that the format configuration lists its codec) and, when
    // asked, lists it under its codec as available and as supported.
    void AddDecoder(const std::string& codec, const std::string& name, bool available, bool supported)
    {
        Add(decoders, availableDecoders, supportedDecoders, codec, name, available, supported);
    }
    void AddEncoder(const std::string& codec, const std::string& name, bool available, bool supported)
    {
        Add(encoders, availableEncoders, supportedEncoders, codec, name, available, supported);
    }

    std::vector<Core::CodecImplementation> GetDecoderImplementations() const override { return decoders; }
    std::vector<Core::CodecImplementation> GetEncoderImplementations() const override { return encoders; }
    std::vector<std::string> GetSupportedDecoders(const std::string& codec) const override
    {
        return Find(supportedDecoders, codec, supportedDecoderQueries);
    }
    std::vector<std::string> GetSupportedEncoders(const std::string& codec) const override
    {
        return Find(supportedEncoders, codec, supportedEncoderQueries);
    }
    std::vector<std::string> GetAvailableDecoders(const std::string& codec) const override
    {
        return Find(availableDecoders, codec, availableDecoderQueries);
    }
    std::vector<std::string> GetAvailableEncoders(const std::string& codec) const override
    {
        return Find(availableEncoders, codec, availableEncoderQueries);
    }

    std::vector<Core::CodecImplementation> decoders, encoders;
    Listing supportedDecoders, supportedEncoders, availableDecoders, availableEncoders;
    mutable int supportedDecoderQueries = 0, supportedEncoderQueries = 0;
    mutable int availableDecoderQueries = 0, availableEncoderQueries = 0;

private:
    static void Add(std::vector<Core::CodecImplementation>& all, Listing& availableListing, Listing& supportedListing,
                    const std::string& codec, const std::string& name, bool available, bool supported)
    {
        all.push_back({codec, name});
        if (available)
            availableListing[codec].push_back(name);
        if (supported)
            supportedListing[codec].push_back(name);
    }
    static std::vector<std::string> Find(const Listing& listing, const std::string& codec, int& queries)
    {
        ++queries;
        const auto it = listing.find(codec);
        return it == listing.end() ? std::vector<std::string>() : it->second;
    }
};

// Installs a fake factory in the core manager and puts the previous one back when it goes.
class ScopedCodecFactory {
public:
    ScopedCodecFactory() : factory(MakeSP<FakeCodecFactory>()), m_previous(Core::CoreManager::Instance().GetCodecFactory())
    {
        Core::CoreManager::Instance().SetCodecFactory(factory);
    }
    ~ScopedCodecFactory() { Core::CoreManager::Instance().SetCodecFactory(m_previous); }
    ScopedCodecFactory(const ScopedCodecFactory&) = delete;
    ScopedCodecFactory& operator=(const ScopedCodecFactory&) = delete;

    FakeCodecFactory* operator->() const { return factory.get(); }

    SP<FakeCodecFactory> factory;

private:
    SP<Core::ICodecFactory> m_previous;
};

} // namespace Test
} // namespace Brenic
