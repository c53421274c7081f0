#pragma once

#include "varnholt/platform/object/Result.h"

class QORBaseUnknown;
class QORComponentId;

/// Questions about the components of the session.
class QORPLMSessionToolBox {
public:
    /// S_OK when the object is a living component that may be saved in its repository, else E_FAIL.
    [[nodiscard]] static HRESULT IsRemotePersistencyEnabler(const QORBaseUnknown* object);
    /// S_OK when the two are versions of one component.
    [[nodiscard]] static HRESULT IsSamePLMComponentFamilly(const QORBaseUnknown* first, const QORBaseUnknown* second);
    /// S_OK when the component may be used, S_FALSE when not, E_FAIL for the null id.
    [[nodiscard]] static HRESULT CheckComponentUsage(const QORComponentId& component);
};
