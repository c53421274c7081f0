#pragma once

#include "varnholt/platform/collections/QORQuvAny.h"
#include "varnholt/platform/identifiers/QORPLMID.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <memory>
#include <vector>

/// One relation that is transferred: the name of its declaration, a position, and the path that it points at.
/// Copies share one body. Only `operator!` and `Append` may be used on an empty handle.
class QORTyxRelationTransferSubRelationship {
public:
    QORTyxRelationTransferSubRelationship() = default;
    QORTyxRelationTransferSubRelationship(const QORUnicodeString& dictionaryName, unsigned position);

    bool operator!() const { return !m_body; }

    /// Adds an element to the path; no longer once it has been given to an assistant. E_INVALIDARG for an identifier
    /// that is not simple, E_UNEXPECTED on an empty handle.
    [[nodiscard]] HRESULT Append(const QORPLMID& element, const QORQuvAny& description);

    const QORUnicodeString& GetDictionaryName() const { return Body().name; }
    unsigned GetPosition() const { return Body().position; }
    const QORPLMID& GetPath() const { return Body().path; }
    /// One for each element of the path.
    const std::vector<QORQuvAny>& GetDescriptions() const { return Body().descriptions; }

private:
    friend class QORTyxRelationTransferAssistant;

    struct Impl {
        QORUnicodeString name;
        unsigned position;
        QORPLMID path;
        std::vector<QORQuvAny> descriptions;
        bool frozen = false;
    };

    Impl& Body() const;

    std::shared_ptr<Impl> m_body;
};
