#pragma once

#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <vector>

/// What a stored relation tells about components that may not be loaded.
class QORIxoRelationServices {
public:
    /// For the last element. E_FAIL when it already has another name.
    [[nodiscard]] static HRESULT PushFunctionalName(const QORComponentId& component, const QORUnicodeString& name);
    /// One text for each element, of which a loaded one keeps its own; E_INVALIDARG for another number of texts.
    [[nodiscard]] static HRESULT PushIdByAttr(const QORComponentId& path, const std::vector<QORUnicodeString>& ids);
    [[nodiscard]] static HRESULT PushAliasStream(const QORComponentId& path,
                                                 const std::vector<QORUnicodeString>& aliases);
};

class QORPLMAliasServiceForSRMarshalling {
public:
    /// The text by which a component is found when its identity is not known; empty when it has none.
    static QORUnicodeString GetComponentIdentificationByAttr(const QORComponentId& component);
};

class QORIxoSessionToolsForLinks {
public:
    /// Equal for equal ids; 0 for the null id.
    static std::uint32_t ComputeHashKey(const QORComponentId& component) { return component.GetVolatileLabel(); }
    /// Has the links that stay inside each component bind their targets. Answers the first failure.
    [[nodiscard]] static HRESULT RestoreLinksInSession(const QORListValQORComponentId& components);
};
