#pragma once

#include "varnholt/links/objects/QORTyxGenericLinkInterface.h"
#include "varnholt/links/universal/QORTyxLinkAttributes.h"
#include "varnholt/platform/collections/QORSequence.h"

#include <memory>

class QORDocument;
class QORIDocId;
class QORIPLMComponent;
class QORITyxFunction;
class QORITyxProxySpecifications;
class QORITyxUniversalLink;
class QORTyxFilterOnInverseLink;
class QORTyxLinkInterface;
class QORTyxLinkSource;
class QORTyxLinkSourceIterator;
class QORTyxUniversalLinkResult;
class QORWQuvBinaryStream;
QOR_HANDLE(PLMITyxVirtualObjectDescriptor);

/// A link object, or ticket: one attribute of one object points at one target.
///
/// A modeler makes it with `CreateLink`, receives it in `QORTyxLinkSource::OnLinkAttached`, stores its id with the
/// pointing object, and after reading that object back calls `GetLink`. The factory of the pointing document owns the
/// link: it is good until the source hears `OnLinkUnavailable`.
class QORTyxLink : public QORTyxGenericLinkInterface {
public:
    enum class LifeCycleState {
        Valid = 0,
        Garbaged = 1,  ///< Removed in a way that undo can revert.
    };

    /// The bits of the flags of `UpdateSynchroStamp`.
    static constexpr unsigned kDoNotMarkModified = 1;
    static constexpr unsigned kDoNotRecordUndo = 2;

    /// E_NOTIMPL when the universal link cannot be resolved. A target with a context goes to the contextual-link
    /// service.
    [[nodiscard]] static HRESULT CreateLink(QORITyxUniversalLink& target, QORTyxLinkSource& source);
    /// E_INVALIDARG for a null or dead object.
    [[nodiscard]] static HRESULT CreateLink(QORILinkableObject* target, QORTyxLinkSource& source);
    [[nodiscard]] static HRESULT CreateLink(const _SEQUENCE_octet& linkName, QORTyxLinkSource& source);
    /// From an index of the document's link table. An index that names nothing gives an invalid link, and S_OK.
    [[nodiscard]] static HRESULT CreateLink(int symbolIndex, const _SEQUENCE_octet& lightName,
                                            QORTyxLinkSource& source);

    /// The link keeps its id and is no longer synchronised. An invalid link is replaced by a new object.
    [[nodiscard]] static HRESULT ChangeTarget(QORTyxLink& link, QORITyxUniversalLink& target);
    [[nodiscard]] static HRESULT ChangeTarget(QORTyxLink& link, QORILinkableObject* target);
    [[nodiscard]] static HRESULT ChangeTarget(QORTyxLink& link, const _SEQUENCE_octet& linkName);

    /// Attaches the link of that id to its source. A lost link is replaced by an unset one, under another id.
    [[nodiscard]] static HRESULT GetLink(unsigned id, QORTyxLinkSource& source);
    /// Null when the document has no valid link of that id.
    static QORTyxLink* GetLinkWithoutSource(unsigned id, QORDocument& pointingDocument);
    /// Tells, while the document goes, that nothing of it looks at its links any more before its link table goes. When
    /// the whole session ends and nothing else points at the document, its links then end with their sources: each
    /// that its source unloads for good goes at once.
    static void EndLinksWithTheirSources(QORDocument& pointingDocument);
    /// The index and the light name under which the document's link table knows the target.
    [[nodiscard]] static HRESULT GetOldLinkInfo(QORTyxLink& link, int& symbolIndex, _SEQUENCE_octet& lightName);
    /// The sources of the bound links that point at an object; null when there never was one.
    static std::unique_ptr<QORTyxLinkSourceIterator> GetPointingSources(QORILinkableObject* target,
                                                                        const QORTyxFilterOnInverseLink& filter);

    /// Unique in the pointing document, from 1.
    virtual unsigned GetId() const = 0;
    virtual LifeCycleState GetLifeCycleState() const = 0;
    virtual QORTyxLinkInterface& GetLinkInterface() = 0;
    virtual const QORTyxLinkInterface& GetLinkInterface() const = 0;

    /// The source goes out of memory; the link stays in the document. A garbaged link is removed.
    [[nodiscard]] virtual HRESULT Unload() = 0;
    /// Unload, for a source that lets go of its link for good. Once EndLinksWithTheirSources has let the links of its
    /// document end, a valid link goes at once, with what only it holds, rather than later with the document's link
    /// table, when it is no longer in the cache: the caller must not use the link afterwards.
    [[nodiscard]] virtual HRESULT UnloadForGood() { return Unload(); }
    /// Destroys the link. E_FAIL, leaving that to the factory, while the pointing document is being removed.
    [[nodiscard]] virtual HRESULT Remove() = 0;
    /// Removes the link in a way that `Restore` reverts. Of several links with one id, at most one is valid.
    [[nodiscard]] virtual HRESULT Garbage() = 0;
    [[nodiscard]] virtual HRESULT GarbageWithoutUnbind() = 0;
    [[nodiscard]] virtual HRESULT Restore() = 0;
    /// Makes a link to the same target for another source. With `garbaged` it starts garbaged and, within one
    /// document, shares this link's id.
    [[nodiscard]] virtual HRESULT CloneLink(QORTyxLinkSource& source, bool garbaged) const;

    // The targets given below come with a reference.
    [[nodiscard]] virtual HRESULT LoadTargetWithParameters(QORIBindParameters* parameters) = 0;
    /// The target of a link that is bound; nothing is resolved or loaded.
    [[nodiscard]] virtual HRESULT GetLoadedTarget(QORBaseUnknown*& target) = 0;
    [[nodiscard]] virtual HRESULT GetLoadedLinkableTarget(QORILinkableObject*& target) = 0;
    /// The last object of the target's path, bound among what is in session.
    [[nodiscard]] virtual HRESULT GetTargetObject(QORBaseUnknown*& target) = 0;
    [[nodiscard]] virtual HRESULT GetUniversalLinkResult(QORTyxUniversalLinkResult*& result) = 0;
    /// Binds among what is in session, and describes the target with its path.
    [[nodiscard]] HRESULT GetVODescriptor(PLMITyxVirtualObjectDescriptor_var& descriptor, bool checkContext,
                                          QORITyxProxySpecifications* specifications = nullptr,
                                          QORITyxFunction* function = nullptr);
    /// Forgets the target; the next bind looks for it again.
    [[nodiscard]] virtual HRESULT ResetBinding() = 0;
    /// True when the link points at a whole component, not at a named object.
    virtual bool HasNoStaticTarget() const = 0;
    virtual bool NeedsOldRetrieveAll() const = 0;
    virtual bool IsContextualConsumer() const = 0;

    /// E_NOTIMPL for a link that lives on a relation.
    [[nodiscard]] virtual HRESULT GetCompleteName(_SEQUENCE_octet& name) const = 0;
    /// With a reference. The pointing document's own identifier for a link that has no symbol.
    [[nodiscard]] virtual HRESULT GetPointedDocId(QORIDocId*& documentId) const = 0;
    /// S_OK for yes and S_FALSE for no; E_FAIL for an invalid link. A persistent home is a symbol or a relation.
    [[nodiscard]] virtual HRESULT HasPersistentHome() const = 0;
    [[nodiscard]] virtual HRESULT IsWithoutRelation() const = 0;

    /// Declares the link synchronised with the present state of its target.
    [[nodiscard]] virtual HRESULT UpdateSynchroStamp(unsigned flags = 0) = 0;
    [[nodiscard]] virtual HRESULT CheckUndoRedoDirty() const = 0;
    /// 0 unless stamps are plain integers, as they are not under the default switches.
    virtual int GetIntegerSynchroStamp() const = 0;
    [[nodiscard]] virtual HRESULT GetAttributesUsedForSynchro(QORTyxSynchroAttributes&) const { return E_NOTIMPL; }

    /// 1 when the link is solved in its relation, else 0.
    [[nodiscard]] virtual HRESULT IsSolvedInRelation(unsigned char& solved) const = 0;
    /// The relation's pointed component as resolved in session; untouched without a relation.
    [[nodiscard]] virtual HRESULT GetPointedComponent(QORComponentId& component) const = 0;
    virtual QORComponentId GetPointedComponentId() const = 0;
    /// An entry for each element of the pointed path, empty when out of session. E_ACCESSDENIED without a relation.
    [[nodiscard]] virtual HRESULT GetPointedComponents(QORListVal<QORRef<QORIPLMComponent>>& components) const = 0;
    /// 0 without a relation.
    int GetRelationAppIndex() const;
    virtual bool AreSRAttributesSupported() const { return false; }
    virtual QORTyxSRAttributes RawGetSRAttributes() const { return {}; }
    [[nodiscard]] virtual HRESULT RawSetSRAttributes(const QORTyxSRAttributes&) { return E_NOTIMPL; }

    /// Writes what `QORTyxTarvUniversalLink::GetUniversalLinkFromCompleteStream` needs to designate the same target.
    [[nodiscard]] virtual HRESULT StreamComplete(QORWQuvBinaryStream& stream) const = 0;
    [[nodiscard]] virtual HRESULT GetLightDescription(QORQuvKeyValueBlock& description) const = 0;
    /// The light name and the index of the loaded target, for a light description.
    [[nodiscard]] virtual HRESULT GetRawPersistency(const QORQuvKeyValueBlock& /*description*/,
                                                    _SEQUENCE_octet& /*lightName*/, int& /*index*/)
    {
        return E_NOTIMPL;
    }

protected:
    QORTyxLink() = default;
    ~QORTyxLink() = default;
};

using QORListPtrQORTyxLink = QORListPtr<QORTyxLink>;
