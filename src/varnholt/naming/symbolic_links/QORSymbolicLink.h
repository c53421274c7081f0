#pragma once

#include "varnholt/base/support/QORSysSet.h"
#include "varnholt/naming/names/QORLinkName.h"
#include "varnholt/naming/symbolic_links/QORISymbolicLink.h"
#include "varnholt/platform/object/QORRef.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class QORComponentId;
class QORDocument;
class QORLinkHandler;
class QORLinkResolutionSpace;
class QORProxySpace;
class QORRnParser;
class QORRootSymbolicLinkBehaviour;
class QORSymbolicLink;
class QORSysSet;
class QORTyxFilterOnInverseLink;
struct QORTyxInverseLinksOnVOIteratorImpl;
class QORTyxLinkInterface;
class QORTyxLinkSourceIterator;
class QORTyxVO;

/// What the symbolic-link table applies to each link that it takes out or files anew.
using QORLinkFunction = void (*)(QORSymbolicLink* link);

/// Is given each link object that points at something.
using QORInverseLinkVisitor = std::function<void(QORTyxLinkInterface& link)>;

/// A visitor of inverse links that makes each let go of its target.
struct QORTyxUntier {
    void operator()(QORTyxLinkInterface& link) const;
};

/// Stands in session for one pointed object, and is that object's link name. Whatever points at the object reaches it
/// through here, and is told when it goes. Links form families: a root for an object that is found directly, children
/// for those found by a relative name below it.
///
/// The table of the resolution space owns the links: those handed out here are lent.
class QORSymbolicLink : public QORISymbolicLink, public QORLinkName {
    QOR_CLASS(QORSymbolicLink, QORISymbolicLink);

public:
    enum class ClassType { Child = 0, DocumentRoot = 1, DocumentLessRoot = 2, WindowRoot = 3 };

    /// The one link of the object, made when missing, with those of its naming contexts. The object must be linkable.
    /// Null when the table takes no new link just now.
    static QORSymbolicLink* create(QORILinkableObject& linkable, QORLinkResolutionSpace* space = nullptr);
    static QORSymbolicLink* create(QORBaseUnknown* object, QORLinkResolutionSpace* space = nullptr);
    /// The object's link, when it has one.
    static QORSymbolicLink* Locate(QORBaseUnknown* object);
    /// The child of the root `father` for the longest leading part of a relative name, given in a parser that was not
    /// moved yet. It stays unmoved (`IsEnded`) when the whole name matched, else stands on the first step left over.
    static QORSymbolicLink* GetSymbolFromContext(QORSymbolicLink& father, QORRnParser& parser);

    /// Removes the object's family. S_FALSE when it has no link, when that is a child, or when the table refuses.
    [[nodiscard]] static HRESULT RemoveAssociatedSymbol(QORBaseUnknown* object, bool unused = true);
    static void RemoveLinksOnDoc(QORDocument* document);
    /// Tell that a document's identifier, an object's relative name (which is not supported, and logged) or a root's
    /// UUID changed. E_FAIL when there is no such link.
    [[nodiscard]] static HRESULT ResetOnDoc(QORDocument* document);
    [[nodiscard]] static HRESULT ResetOnRn(QORBaseUnknown* object);
    [[nodiscard]] static HRESULT ResetOnUUID(QORBaseUnknown* object);
    /// Names the object anew; what points at it keeps doing so. S_FALSE when it had no link yet, E_FAIL when the table
    /// refuses just now.
    [[nodiscard]] static HRESULT UpdateSymbolName(QORBaseUnknown* object, const QORProxySpace* proxySpace);

    /// Link functions. The light removal does not tell the binders.
    static void InternalRemove(QORSymbolicLink* link);
    static void InternalLigthRemove(QORSymbolicLink* link);
    static void InternalUpdateUUID(QORSymbolicLink* link);

    ~QORSymbolicLink() override;

    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    /// Whether the pointed object is gone. In line: every link made asks it of its target's link.
    bool IsNull() const final
    {
        const QORBaseUnknown* const pointed = m_pointed.Get();
        return !pointed || pointed->IsNull();
    }
    bool IsACatalog() const override;

    [[nodiscard]] HRESULT GetName_B(_SEQUENCE_octet& name, QORNameKind kind, bool intraDocument = false) override;
    _SEQUENCE_octet GetName_B(QORNameKind kind, bool intraDocument = false) override;
    const QORBaseUnknown_var& GetPointedObject() const final { return m_pointed; }
    /// The pointed object as that interface, with a reference for the caller; null when it lacks it.
    QORBaseUnknown* GetPointedObject(const IID& interfaceId) const;
    /// The linkable face of the pointed object, lent: the link keeps it.
    QORILinkableObject* GetLinkable() const { return m_linkable.Get(); }

    /// Takes the link out of the session: a child alone, a root with its family, the children first.
    virtual void remove(int unused = 0);
    /// The same, applying `function` to each link taken out. E_FAIL when the table refuses just now.
    [[nodiscard]] HRESULT PrivateRemove(QORLinkFunction function);
    /// Made on first use.
    QORLinkHandler* GetHandler() { return m_handler ? m_handler.Get() : MakeHandler(); }

    /// The objects made in the rooms of a link hold one reference on it between them, taken by the first that comes in
    /// and given back by the last that goes.
    void EnterRoom()
    {
        if (m_roomTenants.fetch_add(1, std::memory_order_relaxed) == 0)
            AddRef();
    }
    void LeaveRoom()
    {
        if (m_roomTenants.fetch_sub(1, std::memory_order_relaxed) == 1)
            Release();
    }

    virtual ClassType GetClassType() const = 0;
    /// The same as a class type of Child, without a call.
    bool IsChild() const { return m_isChild; }
    virtual QORSymbolicLink* GetRootFather() = 0;
    virtual QORDocument* GetPointedDocument() const = 0;
    /// False for a child whose relative name is too long.
    virtual bool IsValid() const { return true; }
    /// The object and the text under which the link's document is filed.
    virtual QORBaseUnknown* GetDocumentKey() const = 0;
    virtual QORUnicodeString GetDocumentLinkableId() const = 0;
    /// Null for a child and for a window root.
    virtual QORRootSymbolicLinkBehaviour* GetRootBehaviour() { return nullptr; }
    virtual void ClearRootBehaviour() {}
    virtual void RefreshUUID() {}

    /// The hash of a root's UUID or of a child's relative name, set when the link is filed.
    std::uint32_t GetHk() const;
    void SetHk(std::uint32_t key)
    {
        m_hashKey = key;
        m_isHkOfRn = false;
    }
    /// Files the key as the hash of the relative name, which never changes: it is worked out only when it is read.
    void SetHkOfRn() { m_isHkOfRn = true; }

    // The link objects and virtual objects that point at the object.

    /// S_FALSE when it is there already. In line: every link that finds its target comes this way.
    [[nodiscard]] HRESULT AddInverseLink(QORTyxLinkInterface* link) { return YesOrNo(m_inverseLinks.Insert(link)); }
    /// E_FAIL when it is not there. In line: every link that leaves its target comes this way.
    [[nodiscard]] HRESULT RemoveInverseLink(QORTyxLinkInterface* link)
    {
        return m_inverseLinks.Remove(link) ? S_OK : E_FAIL;
    }
    void AddPointingVO(QORTyxVO& object);
    void RemovePointingVO(QORTyxVO& object);
    void AddInverseLink(const QORBaseUnknown_var&) override {}
    void RemoveInverseLink(const QORBaseUnknown_var&) override {}
    QORListValQORBaseUnknown_var GetInverseLinks() override;

    /// Appends the sources of the links that pass the filter. S_FALSE when the list is empty afterwards.
    [[nodiscard]] HRESULT GetInverseLinks(QORListValQORBaseUnknown_var& sources,
                                          const QORTyxFilterOnInverseLink& filter);
    [[nodiscard]] HRESULT GetInverseLinks(QORListValQORBaseUnknown_var& sources,
                                          const QORTyxFilterOnInverseLink& filter, const QORComponentId& path);
    /// A new iterator that the caller deletes; null when no link points here.
    QORTyxLinkSourceIterator* GetPointingSources(const QORTyxFilterOnInverseLink& filter);
    /// A new iterator for the caller; null when no virtual object ever pointed at the object.
    static QORTyxInverseLinksOnVOIteratorImpl* CreateInverseLinksOnVOIterator(QORILinkableObject& linkable);
    /// The visitor may add and remove links. `throughVOs` adds the links to the virtual objects that point here.
    void VisitInverLinks(const QORInverseLinkVisitor& visitor, bool throughVOs);
    /// The same for every symbolic link of a document, none of which can be made or removed meanwhile.
    static void OnInversesLinksOnDoc(QORDocument* document, const QORInverseLinkVisitor& visitor, bool throughVOs);
    /// Unties every link that points here.
    void UntieLink();

    /// True when the link was filtered out, or has no source.
    static bool AppendSourceToListIfNotFiltered(QORTyxLinkInterface* link, const QORTyxFilterOnInverseLink& filter,
                                                const QORComponentId& path, QORListValQORBaseUnknown_var& sources);
    static bool IsFilteredByLinkType(QORTyxLinkInterface& link, const QORTyxFilterOnInverseLink& filter);
    /// True when the link reaches its target through a virtual object and the filter does not want such links.
    static bool IsFilteredByVirtualObject(QORTyxLinkInterface& link, const QORTyxFilterOnInverseLink& filter);
    static bool IsFilteredByAttributeName(QORTyxLinkInterface& link, const QORTyxFilterOnInverseLink& filter);
    static bool IsFilteredByPathOfInstances(QORTyxLinkInterface& link, const QORComponentId& path);

protected:
    /// `pointed` is the object's implementation (`GetImpl`), which the link holds.
    QORSymbolicLink(QORBaseUnknown* pointed, QORILinkableObject* linkable, bool isChild = false);

private:
    static QORSymbolicLink* Build(QORILinkableObject& linkable, QORBaseUnknown* pointed, QORLinkResolutionSpace* space);
    /// Builds the link of an object that has none, which must be linkable.
    static QORSymbolicLink* BuildForObject(QORBaseUnknown* object, QORLinkResolutionSpace& home);
    /// The link of the object, whose implementation `pointed` is, with those of its naming contexts, which are filed;
    /// the link itself is not. Null when the table takes no new link just now.
    static QORRef<QORSymbolicLink> Make(QORILinkableObject& linkable, QORBaseUnknown* pointed,
                                        QORLinkResolutionSpace* space);
    /// Gives the link to the table, which takes over the caller's reference when it answers success.
    [[nodiscard]] static HRESULT File(QORSymbolicLink& link, QORBaseUnknown& pointed, QORLinkResolutionSpace* space);
    static QORSymbolicLink* LocateImplementation(QORLinkResolutionSpace& space, const QORBaseUnknown* implementation);
    /// `create` for the naming context of an object whose link is being made.
    static QORSymbolicLink* CreateNamingContext(QORBaseUnknown& context, QORLinkResolutionSpace* space);
    static void Retire(QORSymbolicLink* link, bool tellBinders);
    QORLinkHandler* MakeHandler();

    /// The linkable face of the pointed object. Mostly it is the object itself, or a part that the object keeps as
    /// long as it lives: the reference on the object then serves for both, and the face takes none of its own.
    class LinkableFace {
    public:
        /// In line: every link makes one.
        LinkableFace(QORILinkableObject* face, const QORBaseUnknown* pointed)
            : m_face(face)
            , m_holds(face && static_cast<const QORBaseUnknown*>(face) != pointed && QORImplOf(face) != pointed)
        {
            if (m_holds)
                m_face->AddRef();
        }
        LinkableFace(const LinkableFace&) = delete;
        LinkableFace& operator=(const LinkableFace&) = delete;
        ~LinkableFace()
        {
            if (m_holds)
                m_face->Release();
        }

        QORILinkableObject* Get() const { return m_face; }
        QORILinkableObject* operator->() const { return m_face; }
        explicit operator bool() const { return m_face != nullptr; }

    private:
        QORILinkableObject* m_face;
        bool m_holds;
    };

    QORBaseUnknown_var m_pointed;
    LinkableFace m_linkable;
    // These three move to the new link when the object is named anew.
    QORSysSetB m_inverseLinks;  ///< in place: most objects have one inverse link or none, which take no allocation
    std::shared_ptr<QORSysSet> m_pointingVOs;
    QORRef<QORLinkHandler> m_handler;
    std::uint32_t m_hashKey = 0;
    bool m_isHkOfRn = false;
    bool m_isChild;
    std::atomic<std::uint8_t> m_roomTenants{0};
};
