#pragma once

#include "varnholt/platform/components/QORIZogSwitchEngine.h"
#include "varnholt/platform/identifiers/QORPLMCompletionLevel.h"
#include "varnholt/platform/identifiers/QORPLMID.h"
#include "varnholt/platform/identifiers/QORPLMTypeH.h"

#include <optional>
#include <unordered_map>
#include <vector>

class QORComponentId;
class QORTyxComponentStreamsAccess;
class QORTyxStreamDescriptorObjectImpl;

/// What the rules look at in one representation, for the length of one computation.
class QORTyxLoadingModeObjectInfos {
public:
    explicit QORTyxLoadingModeObjectInfos(const QORTyxComponentStreamsAccess& streams)
        : access(streams)
    {
    }

    /// Read at the first call.
    const QORPLMID& GetPLMID();

    const QORTyxComponentStreamsAccess& access;
    /// The stream descriptor that stands for the representation, lent. May be null, and the late type empty.
    QORTyxStreamDescriptorObjectImpl* representative = nullptr;
    QORUnicodeString lateType;

private:
    std::optional<QORPLMID> m_identifier;
};

/// The rules of one engine, indexed by what they apply to.
class QORTyxLoadingModeComputation {
public:
    /// A target mode, then its alternatives.
    using Modes = std::vector<QORUnicodeString>;

    struct LateTypeEntry {
        Modes modes;
        std::vector<std::pair<QORPLMTypeH, Modes>> byPLMType;
    };

    /// What the rules write into.
    struct Tables {
        std::unordered_map<QORPLMID, Modes> byPLMId;
        std::unordered_map<QORPLMID, Modes> byPLMIdConstraint;
        std::unordered_map<QORUnicodeString, LateTypeEntry> byLateType;
        std::unordered_map<QORPLMCompletionLevel, Modes> byCompletionLevel;
        Modes defaultModes;
    };

    [[nodiscard]] HRESULT AddRule(const QORZogLoadingModeRule& iLoadingRule);
    [[nodiscard]] HRESULT AddRuleSet(const QORTyxLoadingModeRuleSet& rules);
    Tables& GetTables() { return m_tables; }
    bool HasAlternatives() const { return m_hasAlternatives; }

    /// S_FALSE when no stream descriptor stands for the representation.
    [[nodiscard]] static HRESULT FillObjectInfos(QORTyxLoadingModeObjectInfos& ioInfos);
    /// Rank 1 is the target mode, the next ones are its alternatives. E_FAIL and an empty mode when there is none.
    [[nodiscard]] HRESULT Compute(QORTyxLoadingModeObjectInfos& infos, int rank, QORUnicodeString& mode) const;

private:
    struct Match {
        const Modes* modes;
        const char* kind;
    };

    Match FindRule(QORTyxLoadingModeObjectInfos& infos) const;
    const Modes* FindByLateType(QORTyxLoadingModeObjectInfos& infos) const;
    [[nodiscard]] HRESULT ApplyConstraint(QORTyxLoadingModeObjectInfos& infos, const char* kind,
                                          QORUnicodeString& mode) const;
    [[nodiscard]] static HRESULT PickMode(const Modes& modes, int rank, const QORComponentId& component,
                                          const char* kind, QORUnicodeString& mode);

    Tables m_tables;
    bool m_hasAlternatives = false;
};
