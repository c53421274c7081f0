#pragma once

#include "varnholt/platform/collections/QORList.h"
#include "varnholt/platform/collections/QORQuvSharable.h"
#include "varnholt/platform/identifiers/QORPLMID.h"

/// A counted repository identifier, as applications are given it. `QORPLMID::GetAdpIdentificatorFromPLMID` makes one.
class QORIAdpPLMIdentificator : public QORQuvSharable {
public:
    /// What is identified. A reference or a representation needs no context to be pointed at.
    enum class Kind { Reference = 0, Other = 1, Representation = 2 };

    explicit QORIAdpPLMIdentificator(QORPLMID identifier);

    const QORPLMID& GetPLMID() const { return m_identifier; }
    Kind GetKind() const;

private:
    QORPLMID m_identifier;
};

using QORListPtrQORIAdpPLMIdentificator = QORListPtr<QORIAdpPLMIdentificator>;
