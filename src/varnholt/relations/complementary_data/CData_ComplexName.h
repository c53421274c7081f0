#pragma once

#include "varnholt/relations/complementary_data/CData_LinkName.h"

#include <cstdint>
#include <optional>
#include <vector>

class QORTyxVOUpdateFlavour;

/// One step of a path.
struct CData_Entry {
    /// The rank, from 1, of the step's identifier in that of the whole path; 0 when the step has none.
    std::uint32_t level;
    QORRef<CData_LinkName> holder;
};

/// The name of a virtual object: the complementary data of each step of its path.
class CData_ComplexName final : public CData {
public:
    /// How deep paths may lie in paths.
    static constexpr unsigned kDeepestNesting = 16;

    CData_ComplexName() = default;
    /// The name must be a virtual object's. The entries are in the order of the path.
    CData_ComplexName(const QORLinkName& name, std::vector<CData_Entry> entries);

    [[nodiscard]] HRESULT BuildLinkName(QORDocumentProperty* table, const QORPLMID& target,
                                        std::unique_ptr<QORLinkName>& name) const override;
    /// Replaces the steps by those of the new path, keeping a last one that leads into a document.
    [[nodiscard]] HRESULT CheckAndAdjustBeforeReroute(const QORPLMID& current, const QORPLMID& next) override;
    [[nodiscard]] HRESULT CreateUniversalLink(QORRef<QORTyxUniversalLinkImpl>& link) const override;
    QORRef<QORTyxUniversalLinkImpl> ExtractPrivatePartIntent() const override;

private:
    static constexpr std::uint16_t kVersion = 1;

    void WriteFields(QORWQuvBinaryStream& stream) const override;
    void ReadFields(QORWQuvBinaryStream& stream, std::uint16_t version, unsigned depth) override;
    [[nodiscard]] HRESULT DumpFields(QORListValQORUnicodeString& lines) const override;
    std::uint16_t WrittenVersion() const override { return kVersion; }

    /// Nothing when the stored identifier is damaged.
    std::optional<QORTyxVOUpdateFlavour> StoredFlavour() const;
    [[nodiscard]] HRESULT CheckResizable(const QORPLMID& current, const QORPLMID& next) const;
    [[nodiscard]] HRESULT ReconcileLevelSensitivity(const QORPLMID& current, const QORPLMID& next);

    _SEQUENCE_octet m_uuid;
    _SEQUENCE_octet m_additionalInfos;
    _SEQUENCE_octet m_pathIdentifier;  ///< Only its flavour is used: its keys are those of the session that wrote it.
    std::vector<CData_Entry> m_entries;
};
