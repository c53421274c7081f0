#pragma once

#include "varnholt/platform/collections/QORQuvKeyValueBlock.h"
#include "varnholt/platform/components/QORProxySpace.h"
#include "varnholt/platform/components/QORUFOLogAccessForReroute.h"
#include "varnholt/platform/identifiers/QORPLMID.h"
#include "varnholt/platform/identifiers/QORPLMTypeH.h"
#include "varnholt/platform/text/QORQuvKeyString.h"

#include <vector>

class QORQuvAny;

namespace varnholt {

/// What a component is, apart from its place in the structure. A repository stores it as it is.
struct ComponentProperties {
    QORUnicodeString alias{};
    /// The name by which a port is found again under another owner.
    QORUnicodeString functionalName{};
    QORUnicodeString identificationByAttributes{};
    QORQuvKeyValueBlock attributes{};
    std::vector<QORPLMTypeH> extensions{};
    bool onceInstantiable = false;
    bool frozen = false;
    bool readOnly = false;
    bool hidden = false;
};

/// A component to bring into the session.
struct ComponentDescription {
    QORPLMTypeH type{};
    /// Needed by instances, ports and connections. A private representation has one too.
    QORComponentId owner{};
    /// What an instance instantiates.
    QORComponentId reference{};
    ComponentProperties properties{};
    /// Its object in session, on which the component takes a reference. When null it gets a plain one.
    QORBaseUnknown* object = nullptr;
};

/// Builds and changes the product structure of one space. It holds nothing but the space, and may be copied freely.
///
/// A refused change leaves everything as it was: E_INVALIDARG for a component of the wrong kind or of another space, or
/// one that is not loaded; `kCycle` when a component would come to lie inside itself; E_ACCESSDENIED for a second
/// instance of what is only once instantiable.
class ProductStructure {
public:
    static constexpr HRESULT kCycle = MakeResult(0x80040C01);
    /// The late type of the plain objects. It answers `QORIComponent` and `QORIPLMComponent`; richer ones derive from
    /// it.
    static constexpr const char* kComponentLateType = "QORPLMComponentObject";

    /// The authoring space, which is made for that repository if there is none yet.
    static ProductStructure Authoring(const QORUnicodeString& repository = "Dovrin");
    static ProductStructure InNewSpace(const QORUnicodeString& name, const QORUnicodeString& repository,
                                       QORPLMSpaceCategory category);
    explicit ProductStructure(QORProxySpace space);

    const QORProxySpace& GetSpace() const { return m_space; }

    enum class Kinship { MinorVersion, MajorVersion };
    /// The identifier of a new component of that type; empty when the type is not valid.
    QORPLMID_Simple NewIdentifier(const QORPLMTypeH& type) const;
    static QORPLMID_Simple NewIdentifier(const QORPLMID_Simple& original, Kinship kinship);

    /// Makes a new component, under `identifier` if one is given.
    [[nodiscard]] HRESULT Create(const ComponentDescription& description, QORComponentId& created,
                                 const QORPLMID_Simple& identifier = {}) const;
    /// Short forms with the core types. They answer null when `Create` refuses.
    [[nodiscard]] QORComponentId CreateReference(const QORUnicodeString& alias) const;
    [[nodiscard]] QORComponentId CreateRepresentation(const QORUnicodeString& alias) const;
    /// An instance of a reference or of a representation.
    [[nodiscard]] QORComponentId CreateInstance(const QORComponentId& owner, const QORComponentId& reference,
                                                const QORUnicodeString& alias = {}) const;
    [[nodiscard]] QORComponentId CreatePort(const QORComponentId& owner, const QORUnicodeString& functionalName) const;
    [[nodiscard]] QORComponentId CreateConnection(const QORComponentId& owner,
                                                  const QORUnicodeString& alias = {}) const;

    /// Loads a stored component into the id that the space has reserved for it. Its owner and its reference need not be
    /// loaded, and the type of the description is not read. S_FALSE when it is loaded already.
    [[nodiscard]] HRESULT Load(const QORComponentId& component, const ComponentDescription& description,
                               std::uint32_t masterStamp,
                               QORPLMCompletionLevel level = QORPLMCompletionLevel_Full) const;
    /// The repository does not have this component, which is not loaded.
    [[nodiscard]] HRESULT MarkMissing(const QORComponentId& component) const;
    /// The repository now has the component as it is, with its relations; or, for a deleted one, no longer has it.
    [[nodiscard]] HRESULT MarkSaved(const QORComponentId& component) const;

    /// Empty for the null id.
    static const ComponentProperties& GetProperties(const QORComponentId& component);
    [[nodiscard]] HRESULT SetProperties(const QORComponentId& component, ComponentProperties properties) const;
    [[nodiscard]] HRESULT SetAttribute(const QORComponentId& component, QORQuvKeyString name,
                                       const QORQuvAny& value) const;
    /// Whenever one of the two is unloaded, the other must be too.
    [[nodiscard]] HRESULT Couple(const QORComponentId& first, const QORComponentId& second) const;

    /// Deletes a component with all that lies in it and all its instances. They keep their objects until they are
    /// unloaded.
    [[nodiscard]] HRESULT Delete(const QORComponentId& component) const;
    /// Takes one component out of the session: its mediators are told and its object is dropped. Its id stays. It asks
    /// nothing about what else must go, which is the life cycle's work. S_FALSE when it is not in the session.
    [[nodiscard]] HRESULT Unload(const QORComponentId& component) const;

    // The user's actions. Each makes a new instance, of the type and with the properties of the one that it follows,
    // and writes the log.

    /// Moves the instance at the end of `occurrence` under `destination`, which is a path of instances from the same
    /// root, or that root. The old instance is deleted.
    [[nodiscard]] HRESULT Move(const QORComponentId& occurrence, const QORComponentId& destination,
                               QORComponentId& moved) const;
    /// Instantiates a component that exists already, and may hold relations made in another place.
    [[nodiscard]] HRESULT Insert(const QORComponentId& owner, const QORComponentId& reference,
                                 QORComponentId& inserted) const;
    /// Deletes an instance, and puts one of `reference` in its place.
    [[nodiscard]] HRESULT Replace(const QORComponentId& instance, const QORComponentId& reference,
                                  QORComponentId& replacement) const;
    /// Puts an instance of `reference` beside `instance`, for the relations of `usageContext` alone to use instead.
    [[nodiscard]] HRESULT Substitute(const QORComponentId& usageContext, const QORComponentId& instance,
                                     const QORComponentId& reference, QORComponentId& substitute) const;
    /// The log, oldest first.
    const QORUFOUserActions& GetUserActions() const;

private:
    QORProxySpace m_space;
};

}  // namespace varnholt
