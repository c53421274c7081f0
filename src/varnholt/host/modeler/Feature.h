#pragma once

#include "varnholt/base/support/Pooled.h"
#include "varnholt/host/modeler/FeatureLink.h"
#include "varnholt/host/modeler/Identifiers.h"
#include "varnholt/naming/linkables/QORLinkableObjectAdapter.h"
#include "varnholt/naming/services/QORITyxComponentObject.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class QORQuvAny;
class QORStreamDefinition;

namespace varnholt::host {

class Feature;
class FeatureContainer;

/// The links of a feature in the order of their attributes, none of them null, which it owns. Most features have one
/// link, which is kept in place; more go to a vector sorted by attribute that holds each link's key beside it: a search
/// reads a link only where two keys are the same, and an insertion moves plain words. Links mostly come in the order
/// of their attributes, or near it, so a search reads the last few keys first.
class FeatureLinks {
    struct Entry;

public:
    using Owner = FeatureLink::Owner;

    FeatureLinks() = default;
    FeatureLinks(FeatureLinks&& other) noexcept;
    FeatureLinks& operator=(FeatureLinks&&) = delete;
    ~FeatureLinks() { clear(); }

    /// Gives the links, in the order of their attributes.
    class Iterator {
    public:
        explicit Iterator(const Entry* entry)
            : m_entry(entry)
        {
        }
        FeatureLink* operator*() const { return m_entry->link; }
        Iterator& operator++()
        {
            ++m_entry;
            return *this;
        }
        bool operator==(const Iterator&) const = default;

    private:
        const Entry* m_entry;
    };

    Iterator begin() const { return Iterator(All().data()); }
    Iterator end() const { return Iterator(All().data() + All().size()); }
    std::size_t size() const { return All().size(); }

    /// Null when the attribute has no link.
    FeatureLink* Find(const QORUnicodeString& attribute) const;
    /// Exchanges the attribute's link, which may be none, with `other`, a link of that attribute or null.
    void Exchange(const QORUnicodeString& attribute, Owner& other);
    /// Lets go of every link in the order of their attributes, once none is left here.
    void clear()
    {
        if (m_only.link || !m_many.empty())
            LetGoOfAll();
    }

private:
    struct Entry {
        std::uint64_t key;  ///< FeatureLink::KeyOf the link's attribute
        FeatureLink* link;  ///< Owned; null only in m_only while there is no link.
    };

    std::span<const Entry> All() const { return m_many.empty() ? std::span(&m_only, m_only.link ? 1 : 0) : m_many; }
    void LetGoOfAll();
    /// Where the attribute's link is or would go in m_many.
    std::size_t PlaceOf(const QORUnicodeString& attribute, std::uint64_t key) const;
    /// The same among the first `end` links, where those after them have greater keys.
    [[gnu::noinline]] std::size_t SearchBefore(const QORUnicodeString& attribute, std::uint64_t key,
                                               std::size_t end) const;

    Entry m_only{0, nullptr};  ///< While m_many is empty.
    std::vector<Entry> m_many;
};

/// A feature lies in the component of its document. Every target of a link is asked for this face, so each feature
/// keeps it in place rather than making it at the first query.
class FeatureInComponent final : public QORITyxComponentObject {
    QOR_CLASS(FeatureInComponent, QORITyxComponentObject);

public:
    explicit FeatureInComponent(Feature& feature);

    [[nodiscard]] HRESULT GetComponent(QORIComponent_var& component) override;
    [[nodiscard]] HRESULT LoadGlobally() override;

private:
    QORITyxComponentObject* DocumentInComponent() const;

    Feature& m_feature;
};

/// A named value in a FeatureContainer. It can lie inside another feature, point at objects of any document through
/// named attributes, and be pointed at. Every change is undoable, and fails on a dead feature.
class Feature : public QORLinkableObjectImplementation {
    QOR_CLASS(Feature, QORLinkableObjectImplementation);
    VARNHOLT_POOLED;

public:
    ~Feature() override;

    /// A removed feature that nothing but links of its own holds any more, whoever lets it go last, unloads the links
    /// it keeps, and goes with them or with the last link of its own that a caller still holds.
    std::uint32_t Release() override;

    /// Not given again by its container while it lives; links find the feature by it.
    std::uint32_t GetNumber() const { return m_number; }
    /// The number and the container's generation that gave it. A container that is read again from an older file
    /// may give the same number to another feature, in another generation: links then tell the two apart.
    FeatureKey GetKey() const { return {m_number, m_generation}; }
    /// Null at the top.
    Feature* GetParent() const { return m_parent.Get(); }
    FeatureContainer& GetOwner() const { return *m_owner; }

    QORUnicodeString GetAlias() { return m_name; }
    void SetAlias(const QORUnicodeString& name);
    double GetValue() const { return m_value; }
    /// Also gives a new update stamp, so the links to the feature are no longer synchronised.
    [[nodiscard]] HRESULT SetValue(double value);

    /// Points an attribute at a linkable object or a universal link, in place of its former target. Null meta data is
    /// the default one; other meta data gives the link the role and category of a relation. A refused change changes
    /// nothing: the target's document stays in session, though nothing else holds it. The former target's document,
    /// which nothing else holds, goes with its last link, unless it holds work that the user did not save. Memory that
    /// runs out is answered E_OUTOFMEMORY, with a sentence, and leaves the attribute as it was.
    [[nodiscard]] HRESULT SetLink(const QORUnicodeString& attribute, QORBaseUnknown* target,
                                  const QORTyxLinkMetaData* metaData = nullptr);
    /// S_FALSE when the attribute has no link. The target's document goes with its last link, and memory that runs
    /// out is answered, as `SetLink` says.
    [[nodiscard]] HRESULT RemoveLink(const QORUnicodeString& attribute);
    /// Null when the attribute has none.
    QORTyxLink* GetLink(const QORUnicodeString& attribute) const;
    /// The attribute's target, whose document is opened if need be. Fails with E_OUTOFMEMORY as SetLink, or with a
    /// link resolution code: HR_LINKSOLVE_InvalidLink when the attribute has no link, or once the feature is removed.
    /// Any other failure leaves a sentence that names this document, the pointed document and why it gave no target.
    [[nodiscard]] HRESULT FollowLink(const QORUnicodeString& attribute, QORBaseUnknown_var& target) const;
    /// The links that are made from now on form one bundle.
    void BundleLinks() { m_bundled = true; }

    /// Kills the feature and those inside it.
    [[nodiscard]] HRESULT Delete();
    bool IsNull() const override { return !m_alive; }

    // QORITyxUpdate and QORITyxLinkSynchroStamp. A feature is up to date while all its links are synchronised.
    [[nodiscard]] HRESULT Update();
    bool IsUpToDate();
    int GetUpdateStamp() { return m_stamp; }
    [[nodiscard]] HRESULT GetSynchroStamp(QORQuvAny& version, QORQuvAny& stamp);

    [[nodiscard]] HRESULT ComputeIdentifier(_SEQUENCE_octet& identifier, bool& hasUuid) override;
    std::size_t WriteIdentifier(std::span<std::uint8_t> room) override;
    QORBaseUnknown_var GetNamingContext(const char* interfaceName) override;
    bool LendLinkableContext(QORBaseUnknown*& context) override;
    QORBaseUnknown_var GetContainer() override;
    QORDocument* GetDocument() override;

private:
    friend class FeatureContainer;
    friend class FeatureLink;
    friend void RegisterFeatures();

    Feature(FeatureContainer& owner, std::uint32_t number, Feature* parent);

    template <class Exchange>
    [[nodiscard]] HRESULT Change(const char* kind, Exchange&& exchange);
    /// Makes `replacement`, a garbaged link or none, the attribute's link.
    [[nodiscard]] HRESULT ReplaceLink(const QORUnicodeString& attribute, FeatureLink::Owner replacement);
    void ExchangeLink(const QORUnicodeString& attribute, FeatureLink::Owner& other);
    /// Once only links of its own hold the removed feature, unloads those it keeps. Gives the count after.
    [[gnu::noinline]] std::uint32_t UnloadLinks();
    [[nodiscard]] HRESULT ToggleLife();
    void SetAlive(bool alive);
    /// Restores or garbages every link; should one run out of memory, those before it are as they were.
    void SetLinksInUse(bool inUse);
    /// Keeps the features of other documents whose links are bound to this one, which is dying, and binds them again
    /// when it comes back: their documents then point at this one's again, as they did before.
    void KeepBoundLinks();
    void BindKeptLinks();

    void Write(QORStreamDefinition& stream) const;
    void Read(QORStreamDefinition& stream);

    QORRef<FeatureContainer> m_owner;
    QORRef<Feature> m_parent;
    std::uint32_t m_number;
    std::uint32_t m_generation = 0;
    std::uint32_t m_childCount = 0;
    /// The references that links of the feature hold on it, those it keeps and those a memento keeps, counted where
    /// each link takes and drops its own.
    std::uint32_t m_heldByLinks = 0;
    QORUnicodeString m_name;
    double m_value = 0;
    FeatureLinks m_links;
    /// While the feature is dead: the features and attributes of other documents whose links were bound to it.
    std::vector<std::pair<QORRef<Feature>, QORUnicodeString>> m_boundAtDeath;
    /// The neighbours of the same name in the container, while the feature is in it.
    Feature* m_olderOfName = nullptr;
    Feature* m_newerOfName = nullptr;
    int m_stamp = 0;
    unsigned m_bundleId = 0;
    bool m_bundled = false;
    bool m_alive = false;
    FeatureInComponent m_inComponent{*this};
};

}  // namespace varnholt::host
