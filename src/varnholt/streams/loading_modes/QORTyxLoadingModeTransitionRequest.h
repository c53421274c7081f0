#pragma once

#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/loading_modes/QORTyxLoadingMode.h"

/// One pending switch of one representation reference: what its computation found, and the unloading and loading that
/// carry it out. QORTyxRepRefLoadingModeSwitch steps it through its states.
class QORTyxLoadingModeTransitionRequest : public QORQuvSharable {
public:
    using SD = QORTyxStreamDescriptorObjectImpl;

    enum class State { Computed = 1, Unloaded = 2, Loaded = 3, Committed = 4, Aborted = 5 };
    enum class Check { Flags = 1, SDsToLoad = 2, SDsToUnload = 3 };

    /// From that mode to itself, for no component, and not computed.
    explicit QORTyxLoadingModeTransitionRequest(QORTyxLoadingMode* mode = nullptr);
    ~QORTyxLoadingModeTransitionRequest() override;

    /// Leaves `request` null when the computation is refused.
    [[nodiscard]] static HRESULT Create(QORRef<QORTyxLoadingModeTransitionRequest>& request,
                                        const QORTyxComponentStreamsAccess& access, QORTyxLoadingMode& source,
                                        QORTyxLoadingMode& target, bool keepModifiedData, bool noSwitchExits,
                                        bool forceLinkableLoad);
    /// Fills the request and computes it.
    [[nodiscard]] HRESULT Init(const QORTyxComponentStreamsAccess& access, QORTyxLoadingMode& source,
                               QORTyxLoadingMode& target, bool keepModifiedData, bool noSwitchExits,
                               bool forceLinkableLoad);
    /// S_OK or E_TYX_TransitionRefused.
    [[nodiscard]] HRESULT Compute();
    /// Computes again, now excusing no secondary stream that is missing or stale.
    [[nodiscard]] HRESULT Recompute();
    /// A development check: that part of the computation has not changed since it was made.
    void CheckComputation(Check part);

    const QORTyxComponentStreamsAccess& GetRepRef() const { return m_repRef; }
    QORTyxLoadingMode& GetSourceMode() const { return *m_source; }
    QORTyxLoadingMode& GetTargetMode() const { return *m_target; }
    State GetState() const { return m_state; }
    void SetState(State state) { m_state = state; }
    /// E_PENDING until the first computation.
    [[nodiscard]] HRESULT GetResult() const { return m_result; }

    /// Bits of QORTyxTransitionFlag.
    unsigned GetFlags();
    [[nodiscard]] HRESULT GetSDsToLoad(QORTyxSDList& descriptors);
    [[nodiscard]] HRESULT GetAdditionalSDsForLoad(QORTyxSDList& descriptors);

    /// Stops at the first stream that fails; those before it stay loaded. The out value is 1 once a stream was loaded.
    [[nodiscard]] HRESULT LoadSDs(unsigned char& anythingLoaded);
    [[nodiscard]] HRESULT UnloadSDs();
    /// Unloads all the documents in one life-cycle transaction, or none. S_FALSE for an empty list.
    [[nodiscard]] static HRESULT UnloadDocuments(const QORTyxSDList& descriptors);

    /// Opens the document unless it is in session, and loads the containers that the target mode needs.
    [[nodiscard]] HRESULT LoadDocumentForStreamDescriptor(SD& descriptor);
    /// Opens the document from the connection that the pre-fetch left in the descriptor's holder, and lends it.
    [[nodiscard]] HRESULT LoadDocumentInSessionWithTarvIo(SD& descriptor, bool partial, QORDocument*& document);
    /// Loads the containers of the document that the mode needs.
    [[nodiscard]] static HRESULT LoadPartInEditMode(QORDocument& document, const QORUnicodeString& mode);

private:
    QORTyxComponentStreamsAccess m_repRef;
    QORRef<QORTyxLoadingMode> m_source;
    QORRef<QORTyxLoadingMode> m_target;
    State m_state = State::Computed;
    bool m_keepModifiedData = true;
    bool m_noSwitchExits = false;
    bool m_strictSynchro = true;
    bool m_forceLinkableLoad = false;
    QORTyxSDList m_toLoad;
    QORTyxSDList m_additional;
    QORTyxSDList m_toUnload;
    unsigned m_flags = 0;
    HRESULT m_result = E_PENDING;
};
