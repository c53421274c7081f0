#include "varnholt/platform/identifiers/QORIAdpPLMIdentificator.h"

#include "varnholt/platform/identifiers/QORPLMTypeDescriptor.h"

QORIAdpPLMIdentificator::QORIAdpPLMIdentificator(QORPLMID identifier)
    : m_identifier(std::move(identifier))
{
}

QORIAdpPLMIdentificator::Kind QORIAdpPLMIdentificator::GetKind() const
{
    QORPLMCoreBehavior::Mask behavior = 0;
    // A type that is not valid has no behaviour, and so is another kind.
    static_cast<void>(QORPLMTypeProtectedDescriptor::GetCoreBehavior(m_identifier.GetType(), behavior));
    if (behavior == QORPLMCoreBehavior::Reference)
        return Kind::Reference;
    return behavior == QORPLMCoreBehavior::RepReference ? Kind::Representation : Kind::Other;
}
