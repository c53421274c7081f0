/*
 * Builds link names out of separate octet parts in one of two forms. Both factories go through the
 * private constructor, which takes what the forms share, and then fill in the document parts. The
 * factory that takes a document identifier encodes it and hands over to the other one for the
 * current form, but fills in the older form itself.
 */
#include "varnholt/naming/solvers/QORLinkSplittedName.h"

#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/naming/locating/QORLocatorDescriber.h"
#include "varnholt/naming/names/QORDocIdSequence.h"
#include "varnholt/naming/names/QORNameServices.h"

// The locator is looked up by its key and held by reference, unlike the octet parts. The document,
// its type and the additional infos start empty; the factories set them.
QORLinkSplittedName::QORLinkSplittedName(_SHAREDSEQUENCE_octet uuid, _SHAREDSEQUENCE_octet relativeName,
                                         _SHAREDSEQUENCE_octet locatorKey, Version version)
    : m_uuid(uuid)
    , m_relativeName(relativeName)
    , m_locator(*QORLocatorManager::GetLocatorDescriber(locatorKey))
    , m_version(version)
{
}

_SHAREDSEQUENCE_octet QORLinkSplittedName::OldDocType() const
{
    // The current form never fills in `m_documentType`, so it answers with the common constant.
    return IsANewSequence() ? QORGetDocIdId() : m_documentType;
}

HRESULT QORLinkSplittedName::Create(std::unique_ptr<QORLinkSplittedName>& name, _SHAREDSEQUENCE_octet uuid,
                                    _SHAREDSEQUENCE_octet relativeName, _SHAREDSEQUENCE_octet locatorKey,
                                    _SHAREDSEQUENCE_octet docIdSequence, _SHAREDSEQUENCE_octet additionalInfos,
                                    Version version)
{
    if (version != Version::Current && version != Version::Older)
        return E_INVALIDARG;

    // Whatever `name` held before is replaced here, but an unknown version has already returned
    // and left it alone.
    name.reset(new QORLinkSplittedName(uuid, relativeName, locatorKey, version));
    if (version == Version::Current) {
        name->m_document = _SEQUENCE_octet(docIdSequence);
        name->m_additionalInfos = _SEQUENCE_octet(additionalInfos);
        return S_OK;
    }

    // A sequence that does not split leaves a name without document, like that of a component.
    _SHAREDSEQUENCE_octet format, environment, type, identifier;
    if (SUCCEEDED(QORSplitDocIdSequence(docIdSequence, format, environment, type, identifier))) {
        name->m_documentType = _SEQUENCE_octet(type);
        name->m_document = _SEQUENCE_octet(identifier);
    }
    return S_OK;
}

HRESULT QORLinkSplittedName::Create(std::unique_ptr<QORLinkSplittedName>& name, _SHAREDSEQUENCE_octet uuid,
                                    _SHAREDSEQUENCE_octet relativeName, _SHAREDSEQUENCE_octet locatorKey,
                                    QORIDocId* docId, _SHAREDSEQUENCE_octet additionalInfos, Version version)
{
    // Tested before any work, so a refused call changes nothing.
    if (name || (version != Version::Current && version != Version::Older))
        return E_INVALIDARG;

    if (version == Version::Current) {
        _SEQUENCE_octet sequence;
        QOR_RETURN_IF_FAILED(QORCreateSequenceFromDocId(sequence, docId));
        return Create(name, uuid, relativeName, locatorKey, sequence, additionalInfos, version);
    }

    // Both strings are read before the name is made: if either call fails, `name` stays empty. A
    // null `docId` skips the calls and still gives a name.
    QORUnicodeString identifier;
    QORUnicodeString type;
    if (docId) {
        QOR_RETURN_IF_FAILED(docId->GetIdentifier(identifier));
        QOR_RETURN_IF_FAILED(docId->GetType(type));
    }
    name.reset(new QORLinkSplittedName(uuid, relativeName, locatorKey, version));
    name->m_document = UnicodeToSequence(identifier);
    name->m_documentType = UnicodeToSequence(type);
    return S_OK;
}
