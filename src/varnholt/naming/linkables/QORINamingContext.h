#pragma once

#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORTie.h"

#include <vector>

class QORIBindParameters;

/// Finds the objects that are named inside it, each by one step of a relative name.
/// An object comes as the named interface, with a reference for the caller.
class QORINamingContext : public QORBaseUnknown {
    QOR_INTERFACE(QORINamingContext, QORBaseUnknown);

public:
    /// By a name in the older text form; null when there is none.
    virtual QORBaseUnknown* GetObject(const char* name, QORIBindParameters* parameters, const char* interfaceName) = 0;
    /// Fails with a link resolution code.
    [[nodiscard]] virtual HRESULT GetObject_B(_SHAREDSEQUENCE_octet name, QORIBindParameters* parameters,
                                              const char* interfaceName, QORBaseUnknown** object) = 0;
    virtual std::vector<QORBaseUnknown_var> ListNamedObjects(const char* interfaceName) = 0;
    /// Appends the same objects, and answers how many.
    virtual int ListNamedObjectsHere(const char* interfaceName, std::vector<QORBaseUnknown_var>& objects) = 0;
    virtual _SEQUENCE_octet GetRelativeName_B(const QORBaseUnknown_var& object, const char* interfaceName) = 0;
    /// A context may keep an index for a run of lookups; both answer whether it did something.
    virtual bool CreateIndex() = 0;
    virtual bool UnsetIndex() = 0;
};
QOR_HANDLE(QORINamingContext);
QOR_TIE(QORINamingContext, GetObject, GetObject_B, ListNamedObjects, ListNamedObjectsHere, GetRelativeName_B,
        CreateIndex, UnsetIndex);

/// A naming context that names nothing. Override FindObject_B, or GetObject_B to tell why an object is missing.
class QORINamingContextAdapter : public QORINamingContext {
    QOR_CLASS(QORINamingContextAdapter, QORINamingContext);

public:
    QORBaseUnknown* GetObject(const char*, QORIBindParameters*, const char*) override { return nullptr; }
    /// What FindObject_B gives; "Invalid Link" when that is null.
    [[nodiscard]] HRESULT GetObject_B(_SHAREDSEQUENCE_octet name, QORIBindParameters* parameters,
                                      const char* interfaceName, QORBaseUnknown** object) override;
    std::vector<QORBaseUnknown_var> ListNamedObjects(const char*) override { return {}; }
    int ListNamedObjectsHere(const char*, std::vector<QORBaseUnknown_var>&) override { return 0; }
    _SEQUENCE_octet GetRelativeName_B(const QORBaseUnknown_var&, const char*) override { return {}; }
    bool CreateIndex() override { return false; }
    bool UnsetIndex() override { return false; }

protected:
    virtual QORBaseUnknown* FindObject_B(_SHAREDSEQUENCE_octet, QORIBindParameters*, const char*) { return nullptr; }
};
