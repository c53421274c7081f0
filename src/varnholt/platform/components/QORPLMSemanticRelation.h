#pragma once

#include "varnholt/platform/collections/QORList.h"
#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/components/QORPLMSynchronizationDomains.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/identifiers/QORPLMID.h"
#include "varnholt/platform/identifiers/QORSemanticRelationMetaData.h"

#include <memory>
#include <span>

/// What the repository knows about one element of a relation's path.
enum class QORPLMSynchroStatus : std::uint16_t {
    Unknown = 0,
    Broken = 1,
    Synchronized = 2,
    Unsynchronized = 3,
    Substituted = 4,
    Inconsistent = 5,
    Unreachable = 6,
    OutOfDate = 7,
};

/// The number of a relation within its component.
using QORPLMSemanticRelationId = std::uint32_t;

/// Everything that is stored of a relation but its target.
class QORPLMSemanticRelationData {
public:
    /// One for each element of the path.
    struct SynchInfo {
        QORQuvAny stamp;
        /// Set for an element whose changes do not matter.
        bool synchronizable = false;
        QORPLMSynchroStatus status = QORPLMSynchroStatus::Unknown;
    };

    /// What only the library reads.
    struct PrivateAttributes {
        /// For a context relation, the id of its input relation.
        std::uint32_t linkedId = 0;
        /// Set for an input relation.
        QORUnicodeString contextualRole{};
        /// Of the last element.
        QORUnicodeString functionalName{};
        /// For each element, so that one that is not loaded can still be shown and looked for; or none at all.
        std::vector<QORUnicodeString> aliases;
        std::vector<QORUnicodeString> idsByAttribute;
        bool synchroEnabled = true;
    };

    QORPLMSemanticRelationData() = default;
    QORPLMSemanticRelationData(std::uint32_t id, QORSemanticRelationMetaData metaData, std::size_t pathLength,
                               std::int32_t position);

    /// It has a role and a path.
    bool IsSafe() const { return !m_metaData.GetRole().IsNull() && !m_elements.empty(); }

    std::uint32_t GetIDRel() const { return m_id; }
    std::uint32_t GetLinkedIDRel() const { return m_private.linkedId; }
    const QORSemanticRelationMetaData& GetMetaData() const { return m_metaData; }
    /// E_FAIL when the data is not safe.
    [[nodiscard]] HRESULT GetSemanticsN(std::uint32_t& id, QORSemanticRelationMetaData& metaData) const;
    std::int32_t GetPosition() const { return m_position; }

    int GetPathLength() const { return static_cast<int>(m_elements.size()); }
    const std::vector<SynchInfo>& GetSynchInfos() const { return m_elements; }
    /// The index counts from 0; E_INVALIDARG outside the path.
    [[nodiscard]] HRESULT SetIndexedSynchInfo(int index, bool synchronizable, const QORQuvAny& stamp);
    [[nodiscard]] HRESULT SetIndexedSynchStatus(int index, QORPLMSynchroStatus status);

    const PrivateAttributes& GetPrivateAttributes() const { return m_private; }
    void SetPrivateAttributes(PrivateAttributes attributes) { m_private = std::move(attributes); }
    const QORPLMSynchronizationDomainArray& GetDomains() const { return m_domains; }
    void SetDomains(QORPLMSynchronizationDomainArray domains) { m_domains = std::move(domains); }
    const QORPLMSRAttributes& GetAttributes() const { return m_attributes; }
    void SetAttributes(QORPLMSRAttributes attributes) { m_attributes = std::move(attributes); }

    /// Replaces the content of `block`.
    [[nodiscard]] HRESULT Marshalling(QORBinary& block) const;
    /// A damaged block fails, and leaves the data as it was.
    [[nodiscard]] HRESULT Unmarshalling(std::span<const std::uint8_t> block);

    std::vector<QORUnicodeString> GetUnicodeDump() const;

private:
    std::uint32_t m_id = 0;
    QORSemanticRelationMetaData m_metaData;
    std::int32_t m_position = 0;
    std::vector<SynchInfo> m_elements;
    PrivateAttributes m_private;
    QORPLMSynchronizationDomainArray m_domains;
    QORPLMSRAttributes m_attributes;
};

/// A relation as a repository stores it. An input relation may carry its context relation.
class QORPLMSemanticRelation {
public:
    QORPLMSemanticRelation(QORPLMID target, QORPLMSemanticRelationData data);
    QORPLMSemanticRelation(const QORPLMSemanticRelation& other);
    QORPLMSemanticRelation(QORPLMSemanticRelation&&) noexcept = default;
    QORPLMSemanticRelation& operator=(const QORPLMSemanticRelation& other);
    QORPLMSemanticRelation& operator=(QORPLMSemanticRelation&&) noexcept = default;
    ~QORPLMSemanticRelation() = default;

    const QORPLMID& GetTargetID() const { return m_own.target; }
    const QORPLMSemanticRelationData& GetSRData() const { return m_own.data; }

    bool IsContextual() const { return m_context != nullptr; }
    /// Only for one that is contextual.
    const QORPLMID& GetCtxTargetID() const { return Context().target; }
    const QORPLMSemanticRelationData& GetCtxSRData() const { return Context().data; }
    void SetContextRelation(const QORPLMSemanticRelation& context)
    {
        m_context = std::make_unique<Half>(context.m_own);
    }

private:
    struct Half {
        QORPLMID target;
        QORPLMSemanticRelationData data;
    };

    const Half& Context() const
    {
        QOR_ASSERT(m_context);
        return *m_context;
    }

    Half m_own;
    /// Apart, since few relations have one: the others do not carry its room.
    std::unique_ptr<Half> m_context;
};

/// Owns nothing, like every list of pointers.
using QORListPtrQORPLMSemanticRelation = QORListPtr<QORPLMSemanticRelation>;

namespace varnholt {

/// A list that deletes its relations.
class OwnedSemanticRelations : public QORListPtrQORPLMSemanticRelation {
public:
    OwnedSemanticRelations() = default;
    ~OwnedSemanticRelations();
    OwnedSemanticRelations(const OwnedSemanticRelations&) = delete;
    OwnedSemanticRelations& operator=(const OwnedSemanticRelations&) = delete;
};

}  // namespace varnholt
