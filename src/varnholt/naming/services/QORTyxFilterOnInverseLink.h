#pragma once

#include "varnholt/naming/functions/QORITyxFunction.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <utility>

/// Says which of the links that point at a target are wanted.
class QORTyxFilterOnInverseLink {
public:
    enum class LinkType {
        Attribute = 0,  ///< Only links of link type 4, which point through an attribute.
        Import = 1,     ///< Only links of link type 1.
        All = 2,
    };

    /// No late type, attribute links only, no virtual objects, no attribute name.
    static const QORTyxFilterOnInverseLink DefaultFilter;
    static const QORTyxFilterOnInverseLink AllLinkTypesFilter;

    QORTyxFilterOnInverseLink() = default;
    /// The late type, null for none, is not copied.
    QORTyxFilterOnInverseLink(const char* lateType, LinkType linkType, bool includingVO,
                              QORUnicodeString attributeName = {})
        : m_lateType(lateType)
        , m_linkType(linkType)
        , m_includingVO(includingVO)
        , m_attributeName(std::move(attributeName))
    {
    }

    const char* GetLateTypeFilter() const { return m_lateType; }
    LinkType GetLinkTypeFilter() const { return m_linkType; }
    /// Whether links that reach the target through a virtual object are wanted.
    bool GetIncludingVOFilter() const { return m_includingVO; }
    const QORITyxFunction_var& GetFilterFunction() const { return m_function; }
    /// Empty for none.
    const QORUnicodeString& GetAttributeNameFilter() const { return m_attributeName; }

    QORTyxFilterOnInverseLink& SetLateTypeFilter(const char* lateType);
    QORTyxFilterOnInverseLink& SetLinkTypeFilter(LinkType linkType);
    QORTyxFilterOnInverseLink& SetIncludingVOFilter(bool includingVO);
    QORTyxFilterOnInverseLink& SetFilterFunction(const QORITyxFunction_var& function);
    QORTyxFilterOnInverseLink& SetAttributeNameFilter(const QORUnicodeString& attributeName);

private:
    const char* m_lateType = nullptr;
    LinkType m_linkType = LinkType::Attribute;
    bool m_includingVO = false;
    QORITyxFunction_var m_function;
    QORUnicodeString m_attributeName;
};
