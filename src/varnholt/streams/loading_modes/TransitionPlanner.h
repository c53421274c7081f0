#pragma once

#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/loading_modes/QORTyxLoadingMode.h"

#include <cstddef>

namespace varnholt {

/// One run of QORTyxLoadingMode::ComputeTransition, for a component that has a mediator.
class TransitionPlanner {
public:
    TransitionPlanner(const QORTyxComponentStreamsAccess& access, const QORTyxLoadingMode& target, unsigned options,
                      unsigned& flags);

    /// The first refusal, or S_OK.
    [[nodiscard]] HRESULT Plan(const QORUnicodeString& source, QORTyxPatchedLoadingModeActions& patches);
    void TakeLists(QORTyxSDList& toLoad, QORTyxSDList& additional, QORTyxSDList& toUnload);

private:
    using SD = QORTyxStreamDescriptorObjectImpl;
    using Definition = QORTyxStreamDescriptorDefinition;

    [[nodiscard]] HRESULT CheckLateTypes() const;
    [[nodiscard]] HRESULT CheckOtherCadTarget() const;
    void ApplyPatch(const QORUnicodeString& source, QORTyxPatchedLoadingModeActions& patches);
    [[nodiscard]] HRESULT CheckPickedLists() const;
    void SelectToUnload();
    [[nodiscard]] HRESULT CheckToUnload();
    [[nodiscard]] HRESULT SelectToLoad();
    [[nodiscard]] HRESULT SelectToLoad(const Definition& definition);
    [[nodiscard]] HRESULT CheckAccessKind() const;
    [[nodiscard]] HRESULT CheckToLoad();
    void VerifyLists() const;

    /// Both answer how many they appended.
    std::size_t AppendMatching(const Definition& definition, QORTyxSDList& list) const;
    std::size_t AppendToLoadInRole(const Definition& definition, const QORUnicodeString& role);
    /// Whether the unloading of modified authoring data is going to generate that secondary stream.
    bool WillBeGenerated(const Definition& definition) const;
    bool Has(unsigned option) const { return m_options & option; }

    const QORTyxComponentStreamsAccess& m_access;
    const QORUnicodeString& m_target;
    const unsigned m_options;
    unsigned& m_flags;
    const QORTyxLoadingModeAction* m_action;
    const QORTyxSDList& m_descriptors;
    const SD* const m_main;
    const QORTyxPendingSwitchSDs* const m_picked;
    QORTyxSDList m_toLoad;
    QORTyxSDList m_additional;
    QORTyxSDList m_toUnload;
};

}  // namespace varnholt
