#pragma once

#include "varnholt/platform/collections/QORQuvSet.h"
#include "varnholt/platform/components/Diagnostics.h"
#include "varnholt/platform/components/QORPLMSemanticRelation.h"

#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QORComponentId;
class QORTyxRelationMetaData;
class QORTyxRelationalImportFormat;

/// One relation of a checksum.
struct QORTyxRelationalCheckSumItem {
    std::uint32_t id = 0;
    /// A relation whose id another one has already. It equals no other item.
    bool isDuplicate = false;
    const QORTyxRelationMetaData* metaData = nullptr;
};

/// A cheap description of the relations of a component: their ids, and the types of what they point at. It is built
/// once.
class QORTyxRelationalCheckSum {
public:
    using Identifiers = std::unordered_map<QORPLMID_Any, QORPLMID>;

    /// From the valid relations in session. E_UNEXPECTED when it is built already.
    [[nodiscard]] HRESULT BuildFromComponent(const QORComponentId& component);
    /// From the stored relations of `owner`. The format must outlive the first `IsValid`. E_INVALIDARG for a relation
    /// without an id, or whose role or category is unknown.
    [[nodiscard]] HRESULT BuildFromFormat(const QORPLMID& owner, QORTyxRelationalImportFormat& format);

    /// No id is repeated, every linked id is there, and the relations obey the declarations of the type.
    bool IsValid();
    bool AreMetadatasCorrupted();

    /// Appends the physical identities of all that is pointed at.
    [[nodiscard]] HRESULT GetPhysicalToCheck(std::vector<QORPLMID_Any>& identities) const;
    /// Holds the stored types against those of the repository's identifiers; `HasPhysicalMismatch` tells the outcome.
    [[nodiscard]] HRESULT ValidatePhysicalIdAndType(const Identifiers& identifiers);
    bool HasPhysicalMismatch() const { return m_physicalMismatch; }

    void PushUnicodeDump(std::vector<QORUnicodeString>& lines) const;

private:
    friend class QORTyxRelationalCheckSumComparator;
    enum class Progress { NotBuilt, Built, Checked };

    void AddItem(std::uint32_t id, const QORTyxRelationMetaData& metaData);
    [[nodiscard]] HRESULT RegisterSingleSemanticRelation(const QORPLMID& target,
                                                         const QORPLMSemanticRelationData& data);
    void CheckSemanticRelations();

    Progress m_progress = Progress::NotBuilt;
    bool m_valid = true;
    bool m_metaDataCorrupted = false;
    bool m_physicalMismatch = false;
    std::vector<QORTyxRelationalCheckSumItem> m_items;
    std::unordered_set<std::uint32_t> m_ids;
    std::vector<std::uint32_t> m_linkedIds;
    QORPLMID m_owner;
    const QORListPtrQORPLMSemanticRelation* m_stored = nullptr;
    QORQuvOMap<QORPLMID_Any, std::set<QORPLMTypeH>> m_types;
};

/// Two checksums are the same when they have the same ids, whatever their meta data, and the stored types are those
/// that the repository knows. Both must outlive the comparator.
class QORTyxRelationalCheckSumComparator final : public QORPLMRelationalCheckSumComparator {
public:
    QORTyxRelationalCheckSumComparator(const QORTyxRelationalCheckSum& base, const QORTyxRelationalCheckSum& compared)
        : m_base(base)
        , m_compared(compared)
    {
    }

    bool IsSame() override;
    /// Shows the differences that `IsSame` has found.
    void PushUnicodeDump(std::vector<QORUnicodeString>& lines) const override;
    /// After `IsSame`: the repository's identifier, or an empty one, for everything that is pointed at.
    const QORTyxRelationalCheckSum::Identifiers& GetSolutions() const { return m_solutions; }

private:
    static std::vector<std::uint32_t> IdsOnlyIn(const QORTyxRelationalCheckSum& one,
                                                const QORTyxRelationalCheckSum& other);
    void QuerySolutions();
    bool AreTypesRight() const;

    const QORTyxRelationalCheckSum& m_base;
    const QORTyxRelationalCheckSum& m_compared;
    std::vector<std::uint32_t> m_extra;
    std::vector<std::uint32_t> m_missing;
    std::optional<bool> m_same;
    QORTyxRelationalCheckSum::Identifiers m_solutions;
};
