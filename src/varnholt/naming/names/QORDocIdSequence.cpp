/*
 * Packs a document identifier's three terms into one octet sequence and takes them apart again. A
 * sequence is one format octet, then environment, type and identifier, each behind a length field
 * of one, one and two octets. The joining and splitting functions must keep the same order and
 * widths. The hint functions at the end reach the same three terms from a whole hint, either as
 * views or as texts.
 */
#include "varnholt/naming/names/QORDocIdSequence.h"

#include "varnholt/base/settings/QORTyxKey.h"
#include "varnholt/document/identity/QORIDocEnvironment.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/naming/names/LengthPrefixed.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/names/QORNameServices.h"

varnholt::DocIdTexts varnholt::ReadDocIdTexts(QORIDocId& docId)
{
    DocIdTexts texts;
    QORRef<QORIDocEnvironment> environment;
    if (SUCCEEDED(docId.GetDocEnvironment(&environment.Out())) && environment)
        static_cast<void>(environment->GetName(texts.environment));  // a text that cannot be had stays empty
    static_cast<void>(docId.GetType(texts.type));                    // a text that cannot be had stays empty
    static_cast<void>(docId.GetIdentifier(texts.identifier));        // a text that cannot be had stays empty
    return texts;
}

HRESULT QORCreateSequenceFromDocId(_SEQUENCE_octet& sequence, QORIDocId* docId)
{
    using varnholt::AsOctets;

    if (!docId)
        return E_FAIL;
    const auto [environment, type, identifier] = varnholt::ReadDocIdTexts(*docId);
    return QORAssembleDocIdSequence(sequence, theQORTyxKey._DocIdFormatSeq, AsOctets(environment), AsOctets(type),
                                    AsOctets(identifier));
}

HRESULT QORAssembleDocIdSequence(_SEQUENCE_octet& sequence, _SHAREDSEQUENCE_octet format,
                                 _SHAREDSEQUENCE_octet environment, _SHAREDSEQUENCE_octet type,
                                 _SHAREDSEQUENCE_octet identifier)
{
    if (format.empty())
        return E_FAIL;
    // Only the first octet of `format` is written, however long it is. Terms of 4, 5 and 10 octets
    // give 1 + (1 + 4) + (1 + 5) + (2 + 10) = 24 octets. A one-octet length field can count no
    // further than 255.
    return varnholt::JoinParts(sequence, format.first(1), {{1, environment}, {1, type}, {2, identifier}});
}

HRESULT QORSplitDocIdSequence(_SHAREDSEQUENCE_octet sequence, _SHAREDSEQUENCE_octet& format,
                              _SHAREDSEQUENCE_octet& environment, _SHAREDSEQUENCE_octet& type,
                              _SHAREDSEQUENCE_octet& identifier)
{
    // The format octet and three length fields with nothing behind them: 1 + 1 + 1 + 2.
    constexpr std::size_t kShortestSequence = 5;

    // Cleared first, so a sequence that is too short leaves no stale views. If the split fails
    // later, `format` is already set: go by the result, not by the views.
    format = environment = type = identifier = {};
    if (sequence.size() < kShortestSequence)
        return E_FAIL;
    format = sequence.first(1);
    return varnholt::SplitParts(sequence.subspan(1), {{1, environment}, {1, type}, {2, identifier}}) ? S_OK : E_FAIL;
}

HRESULT QORCreateDocIdFromNameB(QORIDocId** docId, _SHAREDSEQUENCE_octet name)
{
    return QORLinkPrivateServices::CreateDocIdFromNameB(docId, name);
}

HRESULT QORCreateDocIdFromSequence(QORIDocId** docId, _SHAREDSEQUENCE_octet sequence)
{
    return QORLinkPrivateServices::CreateDocIdFromSequence(docId, sequence);
}

HRESULT QORGetPtdDocInfosFromHint(QORUnicodeString& environment, QORUnicodeString& type, QORUnicodeString& identifier,
                                  _SHAREDSEQUENCE_octet hint)
{
    _SHAREDSEQUENCE_octet environmentOctets, typeOctets, identifierOctets;
    // The argument types select the octet overload. A failure returns here, before any of the
    // caller's texts is touched.
    QOR_RETURN_IF_FAILED(QORGetPtdDocInfosFromHint(environmentOctets, typeOctets, identifierOctets, hint));
    environment = SequenceToUnicode(environmentOctets);
    type = SequenceToUnicode(typeOctets);
    identifier = SequenceToUnicode(identifierOctets);
    return S_OK;
}

HRESULT QORGetPtdDocInfosFromHint(_SHAREDSEQUENCE_octet& environment, _SHAREDSEQUENCE_octet& type,
                                  _SHAREDSEQUENCE_octet& identifier, _SHAREDSEQUENCE_octet hint)
{
    // The split yields these two parts as well; they are dropped.
    _SHAREDSEQUENCE_octet additionalInfos, ts;
    return !hint.empty() && QORSplitNewHint_B(hint, environment, type, identifier, additionalInfos, ts) ? S_OK : E_FAIL;
}
