#include "varnholt/naming/services/QORTyxFilterOnInverseLink.h"

const QORTyxFilterOnInverseLink QORTyxFilterOnInverseLink::DefaultFilter;
const QORTyxFilterOnInverseLink QORTyxFilterOnInverseLink::AllLinkTypesFilter(nullptr, LinkType::All, false);

QORTyxFilterOnInverseLink& QORTyxFilterOnInverseLink::SetLateTypeFilter(const char* lateType)
{
    m_lateType = lateType;
    return *this;
}

QORTyxFilterOnInverseLink& QORTyxFilterOnInverseLink::SetLinkTypeFilter(LinkType linkType)
{
    m_linkType = linkType;
    return *this;
}

QORTyxFilterOnInverseLink& QORTyxFilterOnInverseLink::SetIncludingVOFilter(bool includingVO)
{
    m_includingVO = includingVO;
    return *this;
}

QORTyxFilterOnInverseLink& QORTyxFilterOnInverseLink::SetFilterFunction(const QORITyxFunction_var& function)
{
    m_function = function;
    return *this;
}

QORTyxFilterOnInverseLink& QORTyxFilterOnInverseLink::SetAttributeNameFilter(const QORUnicodeString& attributeName)
{
    m_attributeName = attributeName;
    return *this;
}
