#include "varnholt/naming/names/QORLinkNameHelper.h"

#include "varnholt/naming/names/QORDocIdSequence.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/names/QORNameServices.h"

QORLinkNameHelper::QORLinkNameHelper(const QORLinkName& source)
    : m_source(source)
    , m_isEverythingOk(source.IsEverythingOk())
{
}

QORLinkNameHelper& QORLinkNameHelper::AddChild(_SHAREDSEQUENCE_octet step)
{
    _SEQUENCE_octet longer;
    if (SUCCEEDED(QORLinkPrivateServices::ComputeNewRnFromFather(GetRn(), step, longer)))
        m_relativeName = std::move(longer);
    else
        m_isEverythingOk = false;
    return *this;
}

QORLinkNameHelper& QORLinkNameHelper::SetDocId(_SHAREDSEQUENCE_octet document)
{
    m_document = _SEQUENCE_octet(document);
    return *this;
}

QORLinkNameHelper& QORLinkNameHelper::SetDocId(QORIDocId* docId)
{
    if (FAILED(QORCreateSequenceFromDocId(m_document.emplace(), docId)))
        m_isEverythingOk = false;
    return *this;
}

_SHAREDSEQUENCE_octet QORLinkNameHelper::GetRn() const
{
    return m_relativeName ? _SHAREDSEQUENCE_octet(*m_relativeName) : m_source.GetRn();
}

_SHAREDSEQUENCE_octet QORLinkNameHelper::GetDocId() const
{
    return m_document ? _SHAREDSEQUENCE_octet(*m_document) : m_source.GetDocId();
}

_SHAREDSEQUENCE_octet QORLinkNameHelper::OldDocType() const
{
    return m_document ? _SHAREDSEQUENCE_octet(QORGetDocIdId()) : m_source.OldDocType();
}
