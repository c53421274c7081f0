#pragma once

#include "varnholt/platform/collections/QORQuvSharable.h"
#include "varnholt/relations/transfer/QORTyxRelationTransferSubRelationship.h"

/// Something in a transfer that the dictionary does not allow.
class QORTyxRelationTransferViolation {
public:
    static constexpr const char* kNotLightMode = "PLMDictionary_Declaration_Is_Not_Compatible_With_Light_Mode";
    static constexpr const char* kUndeclared = "PLMDictionary_Unexisting_SubRelationship";
    static constexpr const char* kDuplicated = "Duplicated_SubRelationship";

    QORTyxRelationTransferViolation(QORPLMID object, QORTyxRelationTransferSubRelationship subRelationship,
                                    QORUnicodeString message)
        : m_message(std::move(message))
        , m_object(std::move(object))
        , m_subRelationship(std::move(subRelationship))
    {
    }

    /// One of the keys above.
    const QORUnicodeString& GetMessage() const { return m_message; }
    /// The object whose relations are transferred.
    const QORPLMID& GetPLMID() const { return m_object; }
    /// Empty when it concerns the object as a whole.
    const QORTyxRelationTransferSubRelationship& GetSubRelationship() const { return m_subRelationship; }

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
