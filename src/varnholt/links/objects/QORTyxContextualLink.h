#pragma once

#include "varnholt/links/objects/QORTyxGenericLinkInterface.h"

class QORTyxLinkFactory;
class QORTyxLinkInterface;

/// Three links of one document that act as one: a consumer points at an object, which points at a context and at the
/// input used in that context. Made by `QORTyxLinkFactory::CreateContextualLink`.
class QORTyxContextualLink final : public QORTyxGenericLinkInterface {
public:
    enum class ContextualSubType { Consumer = 0, Context = 1, Input = 2, NotAMember = 3 };
    enum class CheckStatus { OneContextualLink = 0, Inconsistent = 1, NoContextualLink = 2 };
    enum class CreationContext { New = 0, Unstreamed = 1, Injected = 2, Duplicated = 3 };

    /// Members that do not fit together are reported, and taken all the same.
    QORTyxContextualLink(QORTyxLinkInterface& consumer, QORTyxLinkInterface& context, QORTyxLinkInterface& input);

    static CheckStatus IsContextualLink(const QORTyxLinkInterface& consumer, const QORTyxLinkInterface& context,
                                        const QORTyxLinkInterface& input);

    /// The valid link of the member's id; null when that is garbaged or removed.
    QORTyxLinkInterface* GetConsumerLink() const;
    QORTyxLinkInterface* GetContextLink() const;
    QORTyxLinkInterface* GetInputLink() const;
    ContextualSubType GetSubType(const QORTyxLinkInterface& link) const;
    /// True when any member is garbaged or removed.
    bool IsNull() const;
    bool AreAllLinksRemoved() const;

    // With a member missing these report, then fail. The consumer answers for the source, the input for the target.
    GenericLinkType GetGenericLinkType() const override { return GenericLinkType::Contextual; }
    bool IsVisible() const override;
    [[nodiscard]] HRESULT IsSynchronized(SynchroState& state) const override;
    [[nodiscard]] HRESULT GetDisplayName(QORUnicodeString& name) const override;
    QORBaseUnknown_var GetPointingObject() const override;
    [[nodiscard]] HRESULT Break() override;
    bool IsOwnerLocalCopy() const override;
    /// Context, input, then consumer; when the consumer fails, the relations of the other two get their stamps back.
    [[nodiscard]] HRESULT SynchronizeImport() override;
    const QORTyxLinkMetaData& GetPrivateLinkMetaData() const override;
    [[nodiscard]] HRESULT LoadTarget() override;
    [[nodiscard]] HRESULT Bind(QORILinkableObject*& target, QORIBindParameters* parameters = nullptr) override;
    [[nodiscard]] GenericLinkStatus
    SimulateSetTarget(const QORComponentId& target, QORRef<QORGenericLinkMemento>& memento, bool checkTarget) override;
    [[nodiscard]] GenericLinkStatus SimulateSetContextAndInput(const QORComponentId& context,
                                                               const QORComponentId& input,
                                                               QORRef<QORGenericLinkMemento>& memento) override;
    [[nodiscard]] HRESULT SetNewState(const QORGenericLinkMemento* memento) override;

private:
    struct Members {
        QORTyxLinkInterface* consumer;
        QORTyxLinkInterface* context;
        QORTyxLinkInterface* input;
    };

    /// Reports when one is missing.
    Members GetMembers() const;
    QORTyxLinkInterface* RequireConsumer() const;

    QORTyxLinkFactory& m_factory;
    unsigned m_consumerId;
    unsigned m_inputId;
    unsigned m_contextId;
};
