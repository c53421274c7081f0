#pragma once

#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/object/Result.h"

class QORBaseUnknown;
class QORDocument;

/// Through which a modeler that keeps entities outside containers tells the link code of their birth and death.
class QORTyxZYREXEntityListening {
public:
    enum class Event { Created = 0, Deleted = 1 };

    /// Files or removes the entity's root symbolic link. Without `document` the entity is asked for it: S_FALSE when it
    /// has none. E_NOTIMPL unless the switch "PCS_ZYREXLocator_1" is on.
    [[nodiscard]] static HRESULT OnEvent(const Event& event, const _SEQUENCE_octet& identifier, QORBaseUnknown* entity,
                                         QORDocument* document);
};
