#pragma once

// The document-identifier sequence: how a document's environment, type and identifier travel inside a hint.

#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/object/Result.h"
#include "varnholt/platform/text/QORUnicodeString.h"

class QORIDocId;

namespace varnholt {

/// The three terms of a document identifier. What it does not give is empty.
struct DocIdTexts {
    QORUnicodeString environment;
    QORUnicodeString type;
    QORUnicodeString identifier;
};

DocIdTexts ReadDocIdTexts(QORIDocId& docId);

}  // namespace varnholt

/// E_FAIL for a null identifier, and for a part that its length field cannot hold.
[[nodiscard]] HRESULT QORCreateSequenceFromDocId(_SEQUENCE_octet& sequence, QORIDocId* docId);
[[nodiscard]] HRESULT QORAssembleDocIdSequence(_SEQUENCE_octet& sequence, _SHAREDSEQUENCE_octet format,
                                               _SHAREDSEQUENCE_octet environment, _SHAREDSEQUENCE_octet type,
                                               _SHAREDSEQUENCE_octet identifier);

/// The outputs are views into `sequence`. E_FAIL for a malformed sequence, and for any of fewer than 5 octets.
[[nodiscard]] HRESULT QORSplitDocIdSequence(_SHAREDSEQUENCE_octet sequence, _SHAREDSEQUENCE_octet& format,
                                            _SHAREDSEQUENCE_octet& environment, _SHAREDSEQUENCE_octet& type,
                                            _SHAREDSEQUENCE_octet& identifier);

/// The identifier carries a reference for the caller.
[[nodiscard]] HRESULT QORCreateDocIdFromNameB(QORIDocId** docId, _SHAREDSEQUENCE_octet name);
[[nodiscard]] HRESULT QORCreateDocIdFromSequence(QORIDocId** docId, _SHAREDSEQUENCE_octet sequence);

/// The pointed document of a hint of either form. E_FAIL for an empty or malformed hint.
[[nodiscard]] HRESULT QORGetPtdDocInfosFromHint(QORUnicodeString& environment, QORUnicodeString& type,
                                                QORUnicodeString& identifier, _SHAREDSEQUENCE_octet hint);
[[nodiscard]] HRESULT QORGetPtdDocInfosFromHint(_SHAREDSEQUENCE_octet& environment, _SHAREDSEQUENCE_octet& type,
                                                _SHAREDSEQUENCE_octet& identifier, _SHAREDSEQUENCE_octet hint);
