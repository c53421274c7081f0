#include "varnholt/naming/link_table/QORDocumentId.h"

#include "varnholt/base/settings/QORTyxKey.h"
#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/document/files/FileNames.h"
#include "varnholt/document/identity/QORDocIdServices.h"
#include "varnholt/document/identity/QORIDocEnvironment.h"
#include "varnholt/naming/names/QORDocIdSequence.h"
#include "varnholt/naming/names/QORLinkName.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/platform/system/Paths.h"

QORDocumentId::QORDocumentId(QORIDocId* docId)
{
    // An identifier too long for a sequence leaves the identity empty, which finds no document.
    static_cast<void>(SetDocId(docId));
}

QORDocumentId::QORDocumentId(const QORLinkName& name)
{
    // A name too long for a sequence leaves the identity empty, which finds no document.
    if (name.IsANewSequence())
        m_sequence = _SEQUENCE_octet(name.GetDocId());
    else
        static_cast<void>(QORAssembleDocIdSequence(m_sequence, theQORTyxKey._DocIdFormatSeq, theQORTyxKey._FileSeq,
                                                   name.OldDocType(), name.GetDocId()));
    ReadSequence();

    if (!QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::Fix_QORDocumentId_vs_Catalog)
        || !varnholt::IsCatalog(m_type))
        return;
    m_identifier = varnholt::FileNameOf(m_identifier);
    _SHAREDSEQUENCE_octet format, environment, type, path;
    // A damaged sequence stays as read; a file name is no longer than its path, so that its join cannot fail.
    if (SUCCEEDED(QORSplitDocIdSequence(m_sequence, format, environment, type, path)))
        static_cast<void>(
            QORAssembleDocIdSequence(m_sequence, format, environment, type, varnholt::AsOctets(m_identifier)));
}

QORDocumentId::QORDocumentId(_SHAREDSEQUENCE_octet environment, _SHAREDSEQUENCE_octet type,
                             _SHAREDSEQUENCE_octet identifier)
{
    // Cannot fail: parts read from a name fit a sequence again.
    static_cast<void>(
        QORAssembleDocIdSequence(m_sequence, theQORTyxKey._DocIdFormatSeq, environment, type, identifier));
    ReadSequence();
}

QORDocumentId::QORDocumentId(_SHAREDSEQUENCE_octet sequence)
    : m_sequence(sequence)
{
    ReadSequence();
}

QORDocumentId::~QORDocumentId() = default;

void QORDocumentId::ReadSequence()
{
    // A sequence that names no environment leaves the identity without one, which reads as none.
    static_cast<void>(
        QORLinkPrivateServices::CreateIdsFromSequence(m_sequence, m_identifier, m_type, &m_environment.Out()));
}

HRESULT QORDocumentId::SetDocId(QORIDocId* docId)
{
    _SEQUENCE_octet sequence;
    QOR_RETURN_IF_FAILED(QORCreateSequenceFromDocId(sequence, docId));
    // What can run out of memory comes before the identity changes, which then changes whole.
    QORUnicodeString identifier = varnholt::IdentifierOf(*docId);
    QORUnicodeString type = varnholt::TypeOf(*docId);
    QORRef<QORIDocEnvironment> environment = varnholt::EnvironmentOf(*docId);

    if (m_listener)
        m_listener->OnDocIdChange(true);
    m_sequence = std::move(sequence);
    m_identifier = std::move(identifier);
    m_type = std::move(type);
    m_environment = std::move(environment);
    m_identifierKey.reset();
    if (m_listener)
        m_listener->OnDocIdChange(false);
    return S_OK;
}

const QORUnicodeString& QORDocumentId::GetIdentifierKey()
{
    if (!m_identifierKey)
        QORLinkPrivateServices::GetIdentifierFromEnvTypeAndId(m_environment.Get(), m_type, m_identifier,
                                                              m_identifierKey.emplace());
    return *m_identifierKey;
}

HRESULT QORDocumentId::GetDocId(QORIDocId** docId)
{
    return m_environment ? m_environment->RecoverDocId(m_identifier, m_type, docId) : E_FAIL;
}

HRESULT QORDocumentId::GetIdentifier(QORUnicodeString& identifier)
{
    identifier = m_identifier;
    return S_OK;
}

HRESULT QORDocumentId::GetType(QORUnicodeString& type)
{
    type = m_type;
    return S_OK;
}

void QORDocumentId::SetListener(QORDocEntityListener* listener)
{
    QOR_ASSERT_TEXT(!m_listener, "_Listener==NULL");
    m_listener = listener;
}

void QORDocumentId::RemoveListener(QORDocEntityListener* listener)
{
    QOR_ASSERT_TEXT(m_listener == listener, "_Listener==&Sol");
    m_listener = nullptr;
}
