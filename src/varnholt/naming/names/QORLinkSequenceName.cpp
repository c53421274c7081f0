#include "varnholt/naming/names/QORLinkSequenceName.h"

#include "varnholt/naming/locating/QORLocatorDescriber.h"
#include "varnholt/naming/names/QORNameServices.h"

const QORLinkSequenceName::Parts& QORLinkSequenceName::SplitName() const
{
    if (!std::exchange(m_parts.isNameSplit, true))
        m_parts.isNameOk = QORSplitName_B(m_name, m_parts.uuid, m_parts.relativeName, m_parts.locatorKey, m_parts.hint);
    return m_parts;
}

const QORLinkSequenceName::Parts& QORLinkSequenceName::SplitHint() const
{
    if (SplitName().isNameOk && !std::exchange(m_parts.isHintSplit, true))
        m_parts.isHintOk =
            QORSplitHint_B(m_parts.hint, m_parts.tag, m_parts.document, m_parts.additionalInfos, m_parts.ts);
    return m_parts;
}

bool QORLinkSequenceName::Validate() const
{
    SplitHint();
    return IsEverythingOk();
}

_SHAREDSEQUENCE_octet QORLinkSequenceName::GetUUID() const
{
    return SplitName().uuid;
}

QORLocatorDescriber& QORLinkSequenceName::GetLD() const
{
    if (!m_parts.describer)
        m_parts.describer = QORLocatorManager::GetLocatorDescriber(SplitName().locatorKey);
    return *m_parts.describer;
}

_SHAREDSEQUENCE_octet QORLinkSequenceName::GetRn() const
{
    return SplitName().relativeName;
}

_SHAREDSEQUENCE_octet QORLinkSequenceName::GetDocId() const
{
    return SplitHint().document;
}

_SHAREDSEQUENCE_octet QORLinkSequenceName::GetAdd() const
{
    return SplitHint().additionalInfos;
}

_SHAREDSEQUENCE_octet QORLinkSequenceName::OldDocType() const
{
    return SplitHint().tag;
}

_SHAREDSEQUENCE_octet QORLinkSequenceName::GetTS() const
{
    return SplitHint().ts;
}

HRESULT QORLinkSequenceName::GetHint(_SEQUENCE_octet& hint) const
{
    hint = _SEQUENCE_octet(SplitName().hint);
    return S_OK;
}

HRESULT QORLinkSequenceName::GetCompleteName(_SEQUENCE_octet& name) const
{
    name = _SEQUENCE_octet(m_name);
    return S_OK;
}

bool QORLinkSequenceName::IsANewSequence() const
{
    return !SplitHint().isHintSplit || QORIsDocId(m_parts.tag);
}
