#pragma once

#include "varnholt/lifecycle/graph/LifeCycleTypes.h"
#include "varnholt/platform/collections/QORList.h"
#include "varnholt/platform/collections/QORQuvSharable.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

class QORComponentId;
class QORLifeCycleEntity;
class QORLifeCycleEntityHT;
class QORLifeCycleGraph;

using QORLifeCycleEntityList = QORQuvList<QORRef<QORLifeCycleEntity>>;
/// A list of requisites as the graph keeps it, valid until the graph lists more. The graph's tables hold the entities.
using QORLifeCycleRequisites = std::span<QORLifeCycleEntity* const>;
/// Where an entity puts the requisites that it lists.
using QORLifeCycleListRoom = std::vector<QORLifeCycleEntity*>;

/// Stands in a graph for one object that may be removed or unloaded. Its prerequisites must all be able to go for it to
/// go, and then go with it; its postrequisites become candidates once it goes.
class QORLifeCycleEntity : public QORQuvSharable {
public:
    enum class Type { Document, VirtualObject, Clipboard, ClipFormat, Catalog, Starter, RepRef, Component };
    enum class Request { Remove, Unload };
    enum class RequestStatus { Undefined, Authorized, NotAuthorized };
    /// Why the object may or may not go.
    enum class LockInfo {
        NotEval,
        Forced,  ///< it goes with another
        NoLock,
        Catalog,
        AddRef,  ///< a locked document, or one in a roots bag
        Editor,
        OpenSave,
        Clipboard,
        Starter,
        Bag,
        VRIM,
        Unknown,
        Unsaved,  ///< it, or one that would go with it, holds work that the user did not save
    };
    enum class RequisiteType { Prerequisite, Postrequisite };
    enum class PropagationMode { Direct, Transitive };
    using enum RequestStatus;
    using enum RequisiteType;
    using enum PropagationMode;

    /// Entities are equal when they are of one type and stand for the same object.
    unsigned Hash() const override { return GetHashKey(); }
    int Cmp(const QORQuvSharable& other) const override;
    /// The hash of an entity that goes by the object it stands for, as `GetHashKey` gives it unless overridden.
    static unsigned HashOfObject(const void* object);
    /// Whether it is of this type and stands for this object, for the types that `GetObjectPtr` alone compares.
    bool StandsFor(Type type, const void* object) const { return GetType() == type && GetObjectPtr() == object; }

    /// One line for the trace.
    virtual QORUnicodeString ToUnicodeString() const;
    virtual Type GetType() const = 0;
    virtual Type GetSuperType() const { return GetType(); }
    /// Whether the object is gone.
    virtual bool IsNull() const = 0;
    virtual bool IsComponentModified() const { return false; }
    /// Whether going would lose work that the user did not save. Such an object goes when it is asked to go, or with
    /// one that must take it along, never merely because one that holds it went.
    virtual bool HoldsUnsavedWork() const { return false; }
    /// Null for anything but a component.
    virtual const QORComponentId& GetComponentId() const;

    /// Whether the object may go as far as it alone is concerned. Decided once.
    virtual RequestStatus GetLocalStatus() = 0;
    /// What the computation has decided.
    RequestStatus GetGlobalStatus() const { return m_globalStatus; }
    void SetGlobalStatus(RequestStatus status);
    LockInfo GetLockInfo() const { return m_lockInfo; }
    void SetLockInfo(LockInfo info) { m_lockInfo = info; }

    Request GetRequest() const { return m_request; }
    void DefineRequest(Request request) { m_request = request; }
    bool IsRoot() const { return m_isRoot; }
    /// A root that several ask for is asked for once one of them asks for it.
    void DefineAsRoot(QORLifeCycleRoot why = QORLifeCycleRoot::Asked)
    {
        m_isUnheldRoot = (!m_isRoot || m_isUnheldRoot) && why == QORLifeCycleRoot::Unheld;
        m_isRoot = true;
    }
    /// A root that goes only because nothing holds it any more.
    bool IsUnheldRoot() const { return m_isUnheldRoot; }
    /// The entity whose list brought this one in; may be null.
    QORLifeCycleEntity* GetRootEntity() const { return m_rootEntity; }
    void DefineRootEntity(QORLifeCycleEntity* entity) { m_rootEntity = entity; }

    /// Computed on first use; valid until the graph lists more.
    QORLifeCycleRequisites ListCached(Request request, RequisiteType type);
    /// Adds the list for the entity's own request to the table, depth first when transitive.
    void PushList(QORLifeCycleEntityHT& table, RequisiteType type, PropagationMode mode);
    /// Forgets the lists, which the graph keeps, as the graph goes.
    void Purge();

    /// Run on every authorised entity before any request is carried out. E_NOTIMPL counts as success.
    [[nodiscard]] virtual HRESULT PrepareRequest() = 0;
    /// Removes or unloads the object. The rank is only traced.
    [[nodiscard]] HRESULT DoRequest(std::uint16_t rank);

    static QORUnicodeString ConvertToHexa(const void* pointer);
    static const char* ConvertToString(LockInfo info);
    static const char* ConvertToString(Request request);
    static const char* ConvertToString(RequestStatus status);
    static const char* ConvertToString(Type type);

protected:
    explicit QORLifeCycleEntity(QORLifeCycleGraph& graph)
        : m_graph(graph)
    {
    }

    /// Both go by `GetObjectPtr` unless overridden. `IsEqual` is only given an entity of the same type.
    virtual unsigned GetHashKey() const;
    virtual bool IsEqual(const QORLifeCycleEntity& other) const;
    virtual const void* GetObjectPtr() const = 0;

    /// Both append to the list, which comes empty.
    virtual void ListPrerequisites(Request request, QORLifeCycleListRoom& list) = 0;
    virtual void ListPostrequisites(Request request, QORLifeCycleListRoom& list) = 0;
    /// Asked of an entity in a forced removal once its prerequisites for a removal are listed, while what they are made
    /// of is at hand: appends its postrequisites for a removal, when it can tell them without making an entity that
    /// the graph does not have. False, with whatever it appended, when it cannot; they are then listed when needed.
    virtual bool ListPostrequisitesAlong(QORLifeCycleListRoom&) { return false; }
    [[nodiscard]] virtual HRESULT DoRemove() = 0;
    [[nodiscard]] virtual HRESULT DoUnload() = 0;

    /// Stores and gives the local status.
    RequestStatus Decide(RequestStatus status, LockInfo why);

    QORLifeCycleGraph& m_graph;
    RequestStatus m_localStatus = Undefined;

private:
    friend class QORLifeCycleGraph;

    enum class Visit { NotEvaluated = 0, Evaluated = 1, PostrequisitesPushed = 2 };
    /// Where a list lies among those that the graph keeps.
    struct Place {
        static constexpr std::uint32_t kUnlisted = std::numeric_limits<std::uint32_t>::max();
        std::uint32_t first = 0;
        std::uint32_t size = kUnlisted;
    };

    std::array<Place, 4> m_lists;
    QORLifeCycleEntity* m_rootEntity = nullptr;
    Request m_request = Request::Remove;
    RequestStatus m_globalStatus = Undefined;
    LockInfo m_lockInfo = LockInfo::NotEval;
    Visit m_visit = Visit::NotEvaluated;
    bool m_isRoot = false;
    bool m_isUnheldRoot = false;
    /// Its prerequisites for a removal are known to lead to an entity that must stay.
    bool m_leadsToRefusal = false;
};
