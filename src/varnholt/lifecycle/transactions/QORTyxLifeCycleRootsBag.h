#pragma once

#include "varnholt/platform/collections/QORList.h"
#include "varnholt/platform/components/QORIxoBag.h"

class QORITyxLifeCycleOwnerNLSInfo;

/// Keeps components in the session for a client. What the bag lets go is removed, unless something else holds it.
/// Copies share one bag, which lets everything go when the last of them dies.
class QORTyxLifeCycleRootsBag {
public:
    /// There is no bag behind it until the first root comes.
    QORTyxLifeCycleRootsBag() = default;
    explicit QORTyxLifeCycleRootsBag(QORITyxLifeCycleOwnerNLSInfo& owner);

    /// A new bag of that kind. The owner may be null.
    static QORRef<QORIxoBag> CreateImpl(QORIxoBagKind kind, QORITyxLifeCycleOwnerNLSInfo* owner);

    bool operator!() const { return !m_usage; }
    void SetUsage(QORIxoBag* bag) { m_usage.SetUsage(bag); }

    /// S_FALSE when it is there already; E_FAIL for an object that this kind of bag cannot hold.
    [[nodiscard]] HRESULT InsertRoot(QORBaseUnknown* object);

    // These three answer E_FAIL when there is no bag yet.
    [[nodiscard]] HRESULT RemoveRoot(QORBaseUnknown* object);
    [[nodiscard]] HRESULT RemoveAll();
    /// Each with a reference for the caller. E_INVALIDARG when the list is not empty.
    [[nodiscard]] HRESULT GetRoots(QORListPtr<QORBaseUnknown>& roots) const;

    [[nodiscard]] HRESULT ChangeOwnerInfo(QORITyxLifeCycleOwnerNLSInfo& owner);

protected:
    QORTyxLifeCycleRootsBag(QORIxoBagKind kind, QORITyxLifeCycleOwnerNLSInfo* owner);

private:
    friend class QORPLMLifeCycleRootsBag;

    QORIxoBag& Bag();

    QORPLMBag m_usage;
};

/// A bag for objects that stand for another, such as those inside a document: that one is held until the last goes.
class QORTyxFileLegacyLifeCycleRootsBag : public QORTyxLifeCycleRootsBag {
public:
    explicit QORTyxFileLegacyLifeCycleRootsBag(QORITyxLifeCycleOwnerNLSInfo* owner = nullptr)
        : QORTyxLifeCycleRootsBag(QORIxoBagKind::FileLegacy, owner)
    {
    }
};

/// A bag of components that the system holds, and not the user.
class QORTyxSystemLifeCycleRootsBag : public QORTyxLifeCycleRootsBag {
public:
    enum class Kind { Visible = 0, Internal = 1 };

    explicit QORTyxSystemLifeCycleRootsBag(Kind kind, QORITyxLifeCycleOwnerNLSInfo* owner = nullptr)
        : QORTyxLifeCycleRootsBag(kind == Kind::Internal ? QORIxoBagKind::SystemInternal : QORIxoBagKind::System, owner)
    {
    }
};

/// Leads from a roots bag to the PLM layer's view of the same bag, and back.
class QORPLMLifeCycleRootsBag : public QORTyxLifeCycleRootsBag {
public:
    QORPLMLifeCycleRootsBag() = default;
    explicit QORPLMLifeCycleRootsBag(const QORTyxLifeCycleRootsBag& bag)
        : QORTyxLifeCycleRootsBag(bag)
    {
    }
    explicit QORPLMLifeCycleRootsBag(const QORPLMBag& bag) { Bind(bag.GetUsage()); }

    void Bind(QORIxoBag* bag) { SetUsage(bag); }
    QORPLMBag Transfer() const { return m_usage; }
};

/// S_OK when some bag holds the object, else E_FAIL.
[[nodiscard]] HRESULT IsHeldByARootsBag(QORBaseUnknown* object);
