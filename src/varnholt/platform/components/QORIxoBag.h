#pragma once

#include "varnholt/platform/collections/QORList.h"
#include "varnholt/platform/collections/QORQuvSharable.h"
#include "varnholt/platform/components/QORComponentId.h"

#include <vector>

class QORITyxLifeCycleOwnerNLSInfo;
class QORIxoBag;

enum class QORIxoBagKind : std::uint32_t { User = 1, System = 2, SystemInternal = 4, UndoRedo = 8, FileLegacy = 16 };

class QORIxoBagVisitor {
public:
    virtual ~QORIxoBagVisitor() = default;
    /// False stops the visit.
    virtual bool Visit(QORIxoBag& bag) = 0;
};

/// Keeps objects in the session for a client. Every bag of the process is listed; the library implements them.
class QORIxoBag : public QORQuvSharable {
public:
    explicit QORIxoBag(QORIxoBagKind kind);
    ~QORIxoBag() override;

    QORIxoBagKind GetKind() const { return m_kind; }

    [[nodiscard]] virtual HRESULT InsertComponent(const QORComponentId& component) = 0;
    [[nodiscard]] virtual HRESULT RemoveComponent(const QORComponentId& component) = 0;
    virtual void VisitComponents(QORComponentIdVisitor& visitor) const = 0;
    virtual bool ContainsComponent(const QORComponentId& component) const = 0;
    virtual bool ContainsObject(QORBaseUnknown* object) const = 0;
    /// Lets everything go.
    [[nodiscard]] virtual HRESULT RemoveAll() = 0;
    [[nodiscard]] virtual HRESULT GetOwnerName(QORUnicodeString& name) const = 0;
    [[nodiscard]] virtual HRESULT SetOwnerInfo(QORITyxLifeCycleOwnerNLSInfo* owner) = 0;
    [[nodiscard]] virtual HRESULT InsertRoot(QORBaseUnknown* object) = 0;
    [[nodiscard]] virtual HRESULT RemoveRoot(QORBaseUnknown* object) = 0;
    /// Each with a reference for the caller.
    [[nodiscard]] virtual HRESULT GetRoots(QORListPtr<QORBaseUnknown>& roots) const = 0;

    /// Oldest first.
    static void VisitBags(QORIxoBagVisitor& visitor);
    /// S_OK when a bag holds the component, E_FAIL when none does.
    [[nodiscard]] static HRESULT IsInBag(const QORComponentId& component, bool* onlyInUndoRedoBag = nullptr);
    static bool IsInUndoRedoBag(const QORComponentId& component);
    static bool IsInUndoRedoBag(QORBaseUnknown* object);
    /// Runs `RemoveAll` on every bag, at the end of the session.
    static void FinalRemoveAll();

private:
    friend class QORPLMBag;

    QORIxoBagKind m_kind;
    int m_usages = 0;
};

/// One usage of a bag; copies share it. When the last usage ends, the bag lets everything go.
class QORPLMBag {
public:
    QORPLMBag() = default;
    QORPLMBag(const QORPLMBag& other) { SetUsage(other.m_bag); }
    QORPLMBag& operator=(const QORPLMBag& other);
    ~QORPLMBag() { SetUsage(nullptr); }

    /// Uses `bag`, on which it takes a reference of its own, in place of the present one.
    void SetUsage(QORIxoBag* bag);
    QORIxoBag* GetUsage() const { return m_bag; }
    explicit operator bool() const { return m_bag; }

    /// Without a bag, first has the link services provider make one; E_FAIL when that is not possible.
    [[nodiscard]] HRESULT InsertRoot(const QORComponentId& component);
    /// S_FALSE without a bag.
    [[nodiscard]] HRESULT RemoveAll();

private:
    QORIxoBag* m_bag = nullptr;
};

/// For as long as it lives, its roots cannot be removed or unloaded. It removes nothing when it goes.
class QORPLMLifeGuard {
public:
    QORPLMLifeGuard() = default;
    ~QORPLMLifeGuard();
    QORPLMLifeGuard(const QORPLMLifeGuard&) = delete;
    QORPLMLifeGuard& operator=(const QORPLMLifeGuard&) = delete;

    /// Every element of a path. E_INVALIDARG for the null id.
    [[nodiscard]] HRESULT InsertRoot(const QORComponentId& component);

private:
    std::vector<QORComponentId> m_roots;
};
