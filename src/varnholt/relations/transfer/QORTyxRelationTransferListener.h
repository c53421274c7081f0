#pragma once

#include "varnholt/platform/collections/QORQuvSharable.h"
#include "varnholt/relations/transfer/QORTyxRelationTransferSubRelationship.h"

/// Something in a transfer that the dictionary does not allow, as a listener hears of it.
class QORTyxRelationTransferViolation {
public:
    static constexpr const char* kNotLightMode = "PLMDictionary_Declaration_Is_Not_Compatible_With_Light_Mode";
    static constexpr const char* kUndeclared = "PLMDictionary_Unexisting_SubRelationship";
    static constexpr const char* kDuplicated = "Duplicated_SubRelationship";

    QORTyxRelationTransferViolation(const QORTyxRelationTransferViolation&) = default;

    /// One of the keys above.
    virtual const QORUnicodeString& GetMessage() const = 0;
    /// The object whose relations are transferred.
    virtual const QORPLMID& GetPLMID() const = 0;
    /// Empty when it concerns the object as a whole.
    virtual const QORTyxRelationTransferSubRelationship& GetSubRelationship() const = 0;

protected:
    QORTyxRelationTransferViolation() = default;
    virtual ~QORTyxRelationTransferViolation() = default;
};

/// The violation that the assistant reports: of one sub-relationship, or of the object as a whole.
class QORTyxRelationTransferSubRelationshipViolation final : public QORTyxRelationTransferViolation {
public:
    QORTyxRelationTransferSubRelationshipViolation(QORPLMID object,
                                                   QORTyxRelationTransferSubRelationship subRelationship,
                                                   QORUnicodeString message)
        : m_message(std::move(message))
        , m_object(std::move(object))
        , m_subRelationship(std::move(subRelationship))
    {
    }

    QORTyxRelationTransferSubRelationshipViolation(QORPLMID object, QORUnicodeString message)
        : QORTyxRelationTransferSubRelationshipViolation(std::move(object), {}, std::move(message))
    {
    }

    const QORUnicodeString& GetMessage() const override { return m_message; }
    const QORPLMID& GetPLMID() const override { return m_object; }
    const QORTyxRelationTransferSubRelationship& GetSubRelationship() const override { return m_subRelationship; }

private:
    QORUnicodeString m_message;
    QORPLMID m_object;
    QORTyxRelationTransferSubRelationship m_subRelationship;
};

/// Hears of the violations of a transfer.
class QORTyxRelationTransferListener : public QORQuvSharable {
public:
    /// Asked after each violation: whether the call that met it is to fail.
    virtual bool MustAbort() { return false; }
    /// The violation lives only during the call.
    virtual void OnViolation(const QORTyxRelationTransferViolation& violation) = 0;
};
