#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/object/Result.h"

#include <atomic>
#include <cstddef>

/// A counted object that is lighter than a component: no meta class, no extensions. The count starts at 1 (make one
/// with `QORMakeRef`), may change on any thread, and is not copied with the object.
class QORQuvSharable {
public:
    QORQuvSharable() = default;
    QORQuvSharable(const QORQuvSharable&) {}
    QORQuvSharable& operator=(const QORQuvSharable&) { return *this; }
    virtual ~QORQuvSharable() = default;

    /// Answers nothing. A derived class may answer identifiers of its own, giving the caller a reference.
    [[nodiscard]] virtual HRESULT QueryInterface(const IID& id, void** answer);

    /// Both give the new count.
    virtual unsigned AddRef();
    virtual unsigned Release();

    /// By address unless overridden. `Cmp` gives -1, 0 or 1.
    virtual unsigned Hash() const;
    virtual int Cmp(const QORQuvSharable& other) const;

private:
    std::atomic<unsigned> m_count = 1;
};

/// The element manager of sets and maps whose keys point at sharables and are compared by `Hash` and `Cmp`.
struct QORQuvSharableManager {
    static std::size_t Hash(const auto& key) { return key->Hash(); }
    static bool Equal(const auto& first, const auto& second) { return first->Cmp(*second) == 0; }
};

template <class T>
using QORQuvSmartReference = QORRef<T>;
template <class T>
using QORQuvSR = QORRef<T>;

/// A reference that queries for its interface on assignment.
template <class Interface>
using QORQuvQI = QORHandle<Interface>;
