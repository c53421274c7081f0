/*
 * Declares a link that carries only stored content: relation id, symbol, name and complementary
 * data. The getters answer from that content, while operations that would need a real target break
 * the contract. Only the contextual link can be changed after construction.
 */
#pragma once

#include "varnholt/links/objects/QORTyxLinkInterface.h"

#include <optional>

/// Stands for a link while it is duplicated: holds what is saved of it, and can do nothing else.
class QORTyxTicketStream final : public QORTyxLinkInterface {
public:
    // Complementary data is present but empty by default. It has to be reset explicitly to make
    // GetComplementaryULRData fail.
    struct Content {
        unsigned relationId = 0;
        // May be null: the index is then 0 and the relation metadata comes from the base class.
        QORSymbolProperty* symbol = nullptr;
        _SEQUENCE_octet name;
        /// Nothing when the original could not give them.
        std::optional<_SEQUENCE_octet> complementaryData = _SEQUENCE_octet();
    };

    QORTyxTicketStream(unsigned id, QORTyxLinkFactory& factory, QORTyxSynchroStamp stamp, QORTyxVOLegacy voLegacy,
                       Content content);

    Kind GetLinkType() const override { return Kind::StreamPlaceholder; }
    // Succeeds without touching the string, so the caller must clear it beforehand or it keeps its
    // old text.
    [[nodiscard]] HRESULT GetDisplayName(QORUnicodeString&) const override { return S_FALSE; }
    QORSymbolProperty* GetSymbol() const override { return m_content.symbol; }
    unsigned GetRelationId() const override { return m_content.relationId; }
    QORTyxContextualLink* GetContextualLink() const override { return m_contextualLink; }
    void SetContextualLink(QORTyxContextualLink* contextualLink) override { m_contextualLink = contextualLink; }
    const QORTyxRelationMetaData& GetRelationMetaData() const override;
    [[nodiscard]] HRESULT GetPersistentName(unsigned& index, _SEQUENCE_octet& name) const override;
    [[nodiscard]] HRESULT GetComplementaryULRData(_SEQUENCE_octet& data) const override;

    // Not supported: calling one breaks the contract.
    void SetPointingBehavior(QORTyxLinkPointingBehavior&, bool, bool) override { QOR_FAIL("0"); }
    [[nodiscard]] HRESULT Bind(QORILinkableObject*&, QORIBindParameters* = nullptr) override { QOR_FAIL("0"); }
    [[nodiscard]] HRESULT GetLoadedTarget(QORBaseUnknown*&) override { QOR_FAIL("0"); }
    [[nodiscard]] HRESULT Unload() override { QOR_FAIL("0"); }
    [[nodiscard]] HRESULT Remove() override { QOR_FAIL("0"); }
    [[nodiscard]] HRESULT Garbage() override { QOR_FAIL("0"); }
    [[nodiscard]] HRESULT GarbageWithoutUnbind() override { QOR_FAIL("0"); }
    [[nodiscard]] HRESULT Restore() override { QOR_FAIL("0"); }

private:
    Content m_content;
    // A plain pointer that this class never deletes. It stays null until SetContextualLink is
    // called.
    QORTyxContextualLink* m_contextualLink = nullptr;
};
