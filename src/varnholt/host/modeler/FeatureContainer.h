#pragma once

#include "varnholt/base/support/NumberedSlots.h"
#include "varnholt/host/modeler/DataContainer.h"
#include "varnholt/host/modeler/Feature.h"

#include <unordered_map>
#include <vector>

namespace varnholt::host {

/// The features of a container by number, which the container gives one after another (a number far beyond the others
/// may come from a file). It holds a reference on each.
class FeaturesByNumber {
public:
    std::size_t size() const { return m_slots.size(); }
    bool empty() const { return m_slots.empty(); }

    /// Null when there is none.
    Feature* Find(std::uint32_t number) const;
    /// False, and nothing changed, when the number has one already.
    bool Insert(Feature& feature);
    void Erase(std::uint32_t number);
    /// Visits every feature by increasing number. The visit may not add or take out features.
    template <class Visit>
    void VisitInNumberOrder(Visit visit) const;
    /// Releases every feature, newest first, each leaving its place empty before the next goes; then empties.
    template <class BeforeRelease>
    void ReleaseAll(BeforeRelease beforeRelease);

private:
    varnholt::NumberedSlots<QORRef<Feature>> m_slots;
};

/// An applicative container of Features. It and they are naming contexts: a link name steps through them by number.
class FeatureContainer : public DataContainer {
    QOR_CLASS(FeatureContainer, DataContainer);
    VARNHOLT_POOLED;

public:
    /// Its late type, and the user identifier unless another is chosen.
    static constexpr const char* kType = "HostFeatures";

    using DataContainer::DataContainer;

    /// The document's container of that user identifier, loaded; it is created when there is none. Null on failure,
    /// and in place of a new container while the document's file holds one that could not be read, which may be the
    /// one asked for.
    static FeatureContainer* Of(QORDocument& document, const QORUnicodeString& userId = kType);

    /// Null when the change is refused. The container owns the feature while it lives.
    Feature* AddFeature(const QORUnicodeString& name, double value = 0, Feature* parent = nullptr);

    /// The oldest feature of that name, or the one of that number, at any depth; null when there is none.
    Feature* FindFeature(const QORUnicodeString& name) const;
    Feature* FindFeature(std::uint32_t number) const;
    /// The feature of that number, when its generation is the key's or the key names none.
    Feature* FindFeature(FeatureKey key) const;
    /// The features right inside `parent`, or at the top, oldest first.
    std::vector<Feature*> GetFeatures(const Feature* parent = nullptr) const;

    QORMemberSequence ListMembers(const char* interfaceName) override;
    /// Gives the features that were read their links.
    void Init(bool isNew) override;

private:
    friend class Feature;
    friend class FeatureInComponent;
    friend class FeatureLink;

    [[nodiscard]] HRESULT Read(QORStreamDefinition& stream) override;
    [[nodiscard]] HRESULT Write(QORStreamDefinition& stream) override;
    void OnRemove() override;

    void ReadFeature(QORStreamDefinition& stream, bool withGeneration);
    static std::uint32_t NewGeneration();
    void DropFeatures();
    void SetMember(Feature& feature, bool member);
    /// Exchanges the feature's name with `name`, keeping the index of names true.
    void ExchangeName(Feature& feature, QORUnicodeString& name);
    int NewStamp() { return static_cast<int>(++m_lastStamp); }

    /// The features of one name, oldest first, chained through themselves.
    struct NameChain {
        Feature* oldest = nullptr;
        Feature* newest = nullptr;
    };
    void ChainByName(Feature& feature);
    void UnchainByName(Feature& feature);

    // The faces that every link from or to one of its features asks for, found once each, since an extension lives as
    // long as its object. They add no reference; null when there is none.
    /// Its own QORILinkableObject face, the naming context of the features at the top.
    QORBaseUnknown* GetLinkableFace();
    /// The QORITyxComponentObject face of its document, for as long as that is its document.
    QORITyxComponentObject* GetDocumentInComponent();

    FeaturesByNumber m_features;
    /// Of the features in m_features. A new feature, the newest, joins its chain at the end.
    std::unordered_map<QORUnicodeString, NameChain> m_byName;
    using NameEntry = std::pair<const QORUnicodeString, NameChain>;
    /// The entry of m_byName that was last joined, or null: features that are made, or taken out, one after another
    /// mostly share their name.
    NameEntry* m_lastJoined = nullptr;
    std::uint32_t m_lastNumber = 0;
    std::uint32_t m_lastStamp = 0;
    QORBaseUnknown* m_linkableFace = nullptr;
    QORDocument* m_faceDocument = nullptr;  ///< Whose face m_documentInComponent is.
    QORITyxComponentObject* m_documentInComponent = nullptr;
    /// Drawn anew for each life of the container in a session, whether made or read.
    std::uint32_t m_generation = NewGeneration();
};

// Here, where the container is complete.
template <class Exchange>
HRESULT Feature::Change(const char* kind, Exchange&& exchange)
{
    return m_alive ? m_owner->Change(kind, std::forward<Exchange>(exchange)) : E_FAIL;
}

}  // namespace varnholt::host
