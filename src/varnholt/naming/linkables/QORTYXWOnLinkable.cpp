#include "varnholt/naming/linkables/QORTYXWOnLinkable.h"

#include "varnholt/base/settings/QORTyxKey.h"
#include "varnholt/document/containers/QORTyxInfraServices.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/naming/names/QORDocIdSequence.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/names/QORLinkSequenceName.h"
#include "varnholt/naming/names/QORNameServices.h"

namespace {

void CheckNamesDataDocument(_SHAREDSEQUENCE_octet docIdSequence)
{
    _SHAREDSEQUENCE_octet format, environment, type, identifier;
    const HRESULT hr = QORSplitDocIdSequence(docIdSequence, format, environment, type, identifier);
    QOR_ASSERT(SUCCEEDED(hr));
    QOR_ASSERT_TEXT(type == theQORTyxKey._DataSeq, "docType == TYXOCTETKEY(QORData)");
}

/// A view of the octets.
QORLinkSequenceName NativeName(const _SEQUENCE_octet& octets)
{
    QORLinkSequenceName name(octets);
    QOR_ASSERT_TEXT(name.GetType() == theQORTyxKey._ProductSeq, "Ln.GetType() == TYXOCTETKEY(ZYREX)");
    const bool isValid = name.Validate();
    QOR_ASSERT_TEXT(isValid, "Ln.IsEverythingOk()");
    return name;
}

}  // namespace

QORTYXWOnLinkable::QORTYXWOnLinkable(const _SEQUENCE_octet& docIdSequence, const _SEQUENCE_octet& relativeName)
{
    CheckNamesDataDocument(docIdSequence);
    const QORLinkSequenceName name(relativeName);
    QOR_ASSERT_TEXT(name.GetType().empty(), "RelativeName.GetType().length() == 0");
    QOR_ASSERT_TEXT(name.GetDocId().empty(), "RelativeName.GetDocId().length() == 0");
    QOR_ASSERT_TEXT(name.GetAdd().empty(), "RelativeName.GetAdd().length() == 0");
    QOR_ASSERT_TEXT(name.IsEverythingOk(), "RelativeName.IsEverythingOk()");

    const _SEQUENCE_octet hint = QORAssembleHint_B(QORGetDocIdId(), docIdSequence, {}, {});
    m_name = QORAssembleName_B(name.GetUUID(), name.GetRn(), theQORTyxKey._ProductSeq, hint);
}

QORTYXWOnLinkable::QORTYXWOnLinkable(const _SEQUENCE_octet& octets)
    : m_name(octets)
{
    const QORLinkSequenceName name(m_name);
    QOR_ASSERT_TEXT(name.GetType() == theQORTyxKey._ProductSeq, "Name.GetType() == TYXOCTETKEY(ZYREX)");
    QOR_ASSERT_TEXT(name.GetAdd().empty(), "Name.GetAdd().length() == 0");
    CheckNamesDataDocument(name.GetDocId());
    QOR_ASSERT_TEXT(name.IsEverythingOk(), "Name.IsEverythingOk()");
}

QORTYXWOnLinkable::QORTYXWOnLinkable(QORILinkableObject* linkable)
    : m_linkable(linkable)
{
    QOR_ASSERT_TEXT(linkable, "Linkable");  // the caller's contract
    QORDocument* doc = nullptr;
    const HRESULT hr = QORTyxInfraServices::RetrieveDocumentFromLinkable(linkable, doc);
    QOR_ASSERT(SUCCEEDED(hr));
    QOR_ASSERT(doc);
    QOR_ASSERT(doc->IsAKindOf("QORData"));
}

_SEQUENCE_octet QORTYXWOnLinkable::Name() const
{
    return m_linkable ? m_linkable->GetName_B(QORNameKind::Complete) : m_name;
}

HRESULT QORTYXWOnLinkable::GetIdentifier(_SEQUENCE_octet& identifier) const
{
    identifier = Name();
    return S_OK;
}

HRESULT QORTYXWOnLinkable::GetHKeyOnIdentifier(std::uint32_t& key) const
{
    const _SEQUENCE_octet octets = Name();
    const QORLinkSequenceName name = NativeName(octets);
    key = QORLinkPrivateServices::ComputeHashKeyFromSequence(
        name.GetRn(), QORLinkPrivateServices::ComputeHashKeyFromSequence(name.GetUUID(), 0));
    return S_OK;
}

HRESULT QORTYXWOnLinkable::GetClusterIdentifier(_SEQUENCE_octet& identifier) const
{
    if (!m_linkable)
        return E_FAIL;
    const _SEQUENCE_octet octets = Name();
    identifier = _SEQUENCE_octet(NativeName(octets).GetDocId());
    return S_OK;
}

HRESULT QORTYXWOnLinkable::GetObjectRelativeIdentifier(_SEQUENCE_octet& identifier) const
{
    if (!m_linkable)
        return E_FAIL;
    const _SEQUENCE_octet octets = Name();
    return NativeName(octets).GetShortNameName(identifier);
}

bool QORTYXWOnLinkable::IsTheSame(const QORTYXWOnLinkable& other) const
{
    QOR_ASSERT_TEXT(!m_linkable, "_Data._Linkable == NULL_var");
    QOR_ASSERT_TEXT(!other.m_linkable, "Other._Data._Linkable == NULL_var");
    const QORLinkSequenceName mine = NativeName(m_name);
    const QORLinkSequenceName theirs = NativeName(other.m_name);
    return mine.GetRn() == theirs.GetRn() && mine.GetUUID() == theirs.GetUUID() && mine.GetDocId() == theirs.GetDocId();
}
