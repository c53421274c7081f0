#pragma once

#include "varnholt/links/objects/QORTyxLinkFactory.h"
#include "varnholt/links/objects/QORTyxLinkInterface.h"

/// Holds the place, the index and the name of a link whose target could not be designated. It never resolves, is saved
/// as it came, and gives way to a real link when it gets a new target.
class QORTyxInvalidLink final : public QORTyxLinkInterface {
public:
    /// Enters a valid link in the factory, which owns it. The symbol's count is left alone.
    static QORTyxInvalidLink* Create(unsigned id, QORTyxLinkFactory& factory, unsigned symbolIndex,
                                     _SEQUENCE_octet name, QORTyxSynchroStamp stamp, QORTyxLinkSource* source,
                                     QORTyxVOLegacy voLegacy, QORTyxLinkFactory::LCS context);
    ~QORTyxInvalidLink() override;

    /// Lets go of the source without telling it.
    void ForgetSource();

    Kind GetLinkType() const override { return Kind::Invalid; }
    QORTyxLinkPointingBehavior* GetPointingBehavior() const override;
    void SetPointingBehavior(QORTyxLinkPointingBehavior& behavior, bool notifySource, bool subscribe) override;
    [[nodiscard]] HRESULT GetDisplayName(QORUnicodeString&) const override { return E_FAIL; }
    QORSymbolProperty* GetSymbol() const override;
    [[nodiscard]] HRESULT GetPersistentName(unsigned& index, _SEQUENCE_octet& name) const override;

    [[nodiscard]] HRESULT Bind(QORILinkableObject*& target, QORIBindParameters* parameters = nullptr) override;
    [[nodiscard]] HRESULT GetLoadedTarget(QORBaseUnknown*& target) override;
    /// Destroys this object.
    [[nodiscard]] HRESULT SetNewTarget(QORTyxUniversalLinkImpl& target) override;

    [[nodiscard]] HRESULT Unload() override;
    [[nodiscard]] HRESULT Remove() override;
    [[nodiscard]] HRESULT Garbage() override;
    [[nodiscard]] HRESULT GarbageWithoutUnbind() override;
    [[nodiscard]] HRESULT Restore() override;

    [[nodiscard]] HRESULT SetNewTargetBySolver(QORLinkSolver& solver) override;
    QORTyxLinkInterface* CloneBySolver(unsigned id, QORTyxLinkSource& source, bool garbaged) const override;
    void RebindBySymbol() override {}

private:
    QORTyxInvalidLink(unsigned id, QORTyxLinkFactory& factory, unsigned symbolIndex, _SEQUENCE_octet name,
                      QORTyxSynchroStamp stamp, QORTyxVOLegacy voLegacy);

    void SetCounted(bool counted);

    QORRef<QORTyxLinkSource> m_source;
    _SEQUENCE_octet m_name;
    unsigned m_symbolIndex;
    bool m_counted = true;
};
