#pragma once

#include "varnholt/platform/collections/QORCommonLists.h"
#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/object/QORBaseUnknown.h"

#include <cstddef>
#include <cstdint>
#include <span>

class QORComponentId;
class QORDocument;
class QORIBindParameters;
class QORIDocEnvironment;
class QORIDocId;
class QORILinkableObject;
class QORINamingContext;
class QORLinkName;
class QORLinkSolver;
class QORLinkStaticSolver;
class QORPLMID;
class QORQuvKeyValueBlock;
class QORRnParser;
class QORSession;
class QORTrace;
class QORTyxContextualLink;
class QORTyxLinkEventsDescriber;
class QORTyxLinkInterface;
class QORTyxPOEncoder;
class QORTyxVOUpdateFlavour;
enum class QORPLMActiveContext : std::uint32_t;

/// Services shared by all the link code. An out object or identifier carries a reference for the caller.
class QORLinkPrivateServices {
public:
    /// The longest relative name that can be resolved.
    static constexpr std::size_t kMaxRelativeNameSize = 0xFFFF;

    // Binding a name once, outside any link table.

    /// `document`, when given, is the pointed document, whatever the name says. `object` is left as it was when the
    /// bind fails, and is null when the target lacks the interface.
    [[nodiscard]] static HRESULT BindFromLinkName(const QORLinkName& name, QORDocument* document,
                                                  QORIBindParameters* parameters, QORBaseUnknown** object,
                                                  const char* interfaceName);
    [[nodiscard]] static HRESULT BindFromLinkName(const QORLinkName& name, QORIBindParameters* parameters,
                                                  QORBaseUnknown** object, const char* interfaceName);
    [[nodiscard]] static HRESULT BindFromLinkName(_SHAREDSEQUENCE_octet name, QORIBindParameters* parameters,
                                                  QORBaseUnknown** object, const char* interfaceName);
    /// What a bind in session answers.
    [[nodiscard]] static HRESULT CheckLinkNameBind(const QORLinkName& name);
    /// Goes down from `context` through the steps that `parser` has left. Null parameters are the default ones.
    [[nodiscard]] static HRESULT GetObjectFromDumpedRn(QORINamingContext* context, QORRnParser& parser,
                                                       QORIBindParameters* parameters, const char* interfaceName,
                                                       QORBaseUnknown** object);

    /// The name of a target that moved to the document of `id`. The caller deletes it, before `name` goes.
    [[nodiscard]] static HRESULT GetNewName(const QORLinkName& name, const QORPLMID& id, QORLinkName*& newName);
    [[nodiscard]] static HRESULT GetNewObjectInSession(const QORLinkName& name, const QORPLMID& id,
                                                       QORILinkableObject*& object);

    // Names, hints and sequences.

    static std::uint32_t ComputeHashKeyFromSequence(_SHAREDSEQUENCE_octet octets, std::uint32_t seed);
    /// `father` with one more step. A result that is too long is built all the same: S_FALSE, and the session's
    /// link-creation error is set. E_FAIL for a step that no length field can hold.
    [[nodiscard]] static HRESULT ComputeNewRnFromFather(_SHAREDSEQUENCE_octet father, _SHAREDSEQUENCE_octet step,
                                                        _SEQUENCE_octet& relativeName);
    /// The same name for a caller that keeps it in memory of its own: its size, 0 for a step that no length field can
    /// hold; then the name written into `relativeName`, of that size, with the same answer.
    static std::size_t SizeOfNewRn(_SHAREDSEQUENCE_octet father, _SHAREDSEQUENCE_octet step);
    [[nodiscard]] static HRESULT WriteNewRn(_SHAREDSEQUENCE_octet father, _SHAREDSEQUENCE_octet step,
                                            std::span<std::uint8_t> relativeName);
    [[nodiscard]] static HRESULT GetHint(_SEQUENCE_octet& hint, _SHAREDSEQUENCE_octet tag,
                                         _SHAREDSEQUENCE_octet document, _SHAREDSEQUENCE_octet additionalInfos);
    [[nodiscard]] static HRESULT GetDocumentLinkableHint(QORIDocId* docId, _SEQUENCE_octet& hint,
                                                         _SHAREDSEQUENCE_octet additionalInfos,
                                                         _SHAREDSEQUENCE_octet ts);
    [[nodiscard]] static HRESULT GetDocumentLinkableName(QORIDocId* docId, _SEQUENCE_octet& name,
                                                         _SHAREDSEQUENCE_octet uuid, _SHAREDSEQUENCE_octet locatorKey,
                                                         _SHAREDSEQUENCE_octet additionalInfos,
                                                         _SHAREDSEQUENCE_octet ts);
    /// The name of `object` without its document, from the chain of its identifiers; no symbolic link is made.
    [[nodiscard]] static HRESULT GetLightName(const QORQuvKeyValueBlock& description, QORBaseUnknown* object,
                                              bool withoutLocatorKey, _SEQUENCE_octet& name);

    /// S_OK for a name of the current form, a failure for a malformed one. S_FALSE for an older one: `rewritten` is
    /// then its current form, or empty when it has none.
    [[nodiscard]] static HRESULT CheckSequence(const QORLinkName& name, _SEQUENCE_octet& rewritten);
    /// Turns an older hint into the current form, or empties it when its document cannot be identified. S_FALSE for
    /// a hint that is current already.
    [[nodiscard]] static HRESULT QORUpdateHint(_SEQUENCE_octet& hint, const QORUnicodeString& environmentName);
    /// S_FALSE when the octets were not UTF-8. Empty octets leave the text as it was.
    [[nodiscard]] static HRESULT ConvertSequenceToUnicode(QORUnicodeString& text, _SHAREDSEQUENCE_octet octets);

    // Document identifiers.

    /// The format is the first octet of `format`.
    [[nodiscard]] static HRESULT CreateDocIdSequence(_SEQUENCE_octet& sequence, _SHAREDSEQUENCE_octet environment,
                                                     _SHAREDSEQUENCE_octet type, _SHAREDSEQUENCE_octet identifier,
                                                     _SHAREDSEQUENCE_octet format);
    [[nodiscard]] static HRESULT CreateIdsFromSequence(_SHAREDSEQUENCE_octet sequence, QORUnicodeString& identifier,
                                                       QORUnicodeString& type, QORIDocEnvironment** environment);
    [[nodiscard]] static HRESULT CreateDocIdFromSequence(QORIDocId** docId, _SHAREDSEQUENCE_octet sequence);
    [[nodiscard]] static HRESULT CreateDocIdFromNameB(QORIDocId** docId, _SHAREDSEQUENCE_octet name);
    /// An empty sequence leaves the text as it was.
    static void GetCompleteIdentifierFromDocIdSequence(_SHAREDSEQUENCE_octet sequence, QORUnicodeString& identifier);
    /// The text by which documents are told apart: for a file its name in lower case. Nothing without environment.
    static void GetIdentifierFromEnvTypeAndId(QORIDocEnvironment* environment, const QORUnicodeString& type,
                                              const QORUnicodeString& identifier, QORUnicodeString& key);
    /// E_FAIL when the extension of `newPath` is neither `type` nor the old one, unless `type` is no real type.
    [[nodiscard]] static HRESULT CheckChangeLinkCompatibility(const QORUnicodeString& oldIdentifier,
                                                              const QORUnicodeString& type,
                                                              const QORUnicodeString& newPath);
    [[nodiscard]] static HRESULT ReplaceDocId(QORIDocId* docId, const QORUnicodeString& newPath, QORIDocId** newDocId);
    [[nodiscard]] static HRESULT ReplaceDocIdFromSequence(_SHAREDSEQUENCE_octet hint, const QORUnicodeString& newPath,
                                                          _SEQUENCE_octet& newHint);

    // The session, and the transactions during which no document is loaded on demand.

    [[nodiscard]] static HRESULT OnNewSession(QORSession* session);
    [[nodiscard]] static HRESULT RemoveOnSessionDelete(QORSession* session);
    static bool IsLoadAuthorized();
    static bool IsACurrentRerouteTransaction();
    static void OnRerouteTransaction(bool start);
    static void OnUnsetTransaction(bool start);
    static void OnSwitchEngineTransaction(bool load, bool start, const QORListVal<QORComponentId>& components);
    static void OnPLMContextTransaction(QORPLMActiveContext oldContext, QORPLMActiveContext newContext,
                                        const QORListVal<QORComponentId>& components);

    // Components, paths of objects and contextual links.

    /// S_OK when the two end in one type, or one is an instance of the other; else S_FALSE.
    [[nodiscard]] static HRESULT CheckTypeIntegrity(const QORComponentId& first, const QORComponentId& second);
    /// How many leading objects the two paths share.
    static std::int16_t GetCommonPathLength(const QORListValQORBaseUnknown_var& first,
                                            const QORListValQORBaseUnknown_var& second);
    /// Appends the key of each object of the path. E_FAIL at a null one.
    [[nodiscard]] static HRESULT GetEncoderFromPath(const QORListValQORBaseUnknown_var& path, QORTyxPOEncoder& encoder,
                                                    bool includeLast);
    static QORTyxVOUpdateFlavour GetUpdateFlavourFromLinkName(QORLinkSolver* solver);
    /// The name, lent, of the last object on the path of a link to a virtual object.
    [[nodiscard]] static HRESULT GetLastPathElement(QORTyxLinkInterface& link, const QORLinkName*& name);
    /// These three need a link that is part of a contextual link.
    static QORTyxContextualLink* GetContextualLink(QORTyxLinkInterface* link);
    [[nodiscard]] static HRESULT GetContextPointedComponent(QORTyxLinkInterface* link, QORComponentId& component);
    [[nodiscard]] static HRESULT GetInputPointedComponent(QORTyxLinkInterface* link, QORComponentId& component);
    /// The number by which a feature is known inside its container; 0 on failure.
    [[nodiscard]] static HRESULT GetInternalIdentifier(const QORBaseUnknown_var& object, std::uint32_t& id);

    // Diagnostics.

    /// The framework that answers for a late type. E_FAIL when the session cannot tell.
    [[nodiscard]] static HRESULT GetFwResponsible(const char* lateType, QORUnicodeString& framework);
    static void DumpCid(const QORComponentId& component, QORTrace& trace);

private:
    [[nodiscard]] static HRESULT BindFromStaticBinder(const QORRef<QORLinkStaticSolver>& solver,
                                                      const char* interfaceName, QORIBindParameters* parameters,
                                                      QORBaseUnknown** object);

    static void OnLinkEvent(const QORTyxLinkEventsDescriber& event, const QORListVal<QORComponentId>* components);
};

/// The object that `relativeName` names below `context`, with a reference for the caller; null when there is none.
QORBaseUnknown* QORGetObjectFromRelativeName(QORINamingContext* context, _SHAREDSEQUENCE_octet relativeName,
                                             const char* interfaceName, QORIBindParameters* parameters);
