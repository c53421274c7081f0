#pragma once

#include "varnholt/document/containers/QORITyxPlug.h"
#include "varnholt/platform/collections/QORUuid.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <vector>

/// Which containers GetSubContainers lists. Descendants come level by level, and the container itself comes first.
enum class QORSubContainers { Direct = 0, Descendants = 1, SelfAndDirect = 2, SelfAndDescendants = 3 };

/// A counted handle on one container, for walking the container tree of a document.
/// A wrapper that is not valid answers with null, empty or false.
class QORWTyxContainer {
public:
    QORWTyxContainer() = default;
    /// Stays unbound when the object is no container.
    explicit QORWTyxContainer(QORBaseUnknown* object) { *this = object; }
    QORWTyxContainer& operator=(QORBaseUnknown* object);

    QORWTyxContainer& BindToRootContainer(const QORDocument* document);
    QORWTyxContainer& BindToCompoundContainer(const QORDocument* document);
    QORWTyxContainer& BindToApplicativeContainer(const QORDocument* document, const QORUnicodeString& userId);
    /// The direct members of the document's compound container.
    static std::vector<QORWTyxContainer> GetApplicativeContainers(const QORDocument* document);

    /// Bound, and to a container that has not been removed.
    bool IsValid() const;
    QORBaseUnknown* GetImpl() const;
    QORITyxPlug* GetPlug() const { return m_plug.Get(); }

    QORDocument* GetDocument() const;
    QORRef<QORBaseUnknown> GetRootContainer() const;
    QORRef<QORBaseUnknown> GetCompoundContainer() const;
    /// With `exceptRoot`, the root container does not count as a parent.
    QORWTyxContainer GetParent(bool exceptRoot) const;
    std::vector<QORWTyxContainer> GetSubContainers(QORSubContainers which) const;

    QORUuid GetUuid() const;
    QORUnicodeString GetUserId() const;
    QORUnicodeString GetLateType() const;

    bool IsRoot() const;
    bool IsCompound() const;
    /// Whether the container lies under the compound container; with `directOnly`, right under it.
    bool IsApplicative(bool directOnly) const;

    /// S_OK loaded, S_FALSE not yet, E_ACCESSDENIED denied, E_FAIL its load failed, E_INVALIDARG not valid.
    [[nodiscard]] HRESULT IsLoaded() const;
    /// S_FALSE when it was loaded already.
    [[nodiscard]] HRESULT Load() const;

private:
    QORITyxPlug_var m_plug;
};
