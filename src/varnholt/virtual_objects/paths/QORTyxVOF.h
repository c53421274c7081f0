#pragma once

#include "varnholt/naming/linkables/QORINamingContext.h"
#include "varnholt/naming/linkables/QORLinkableObjectAdapter.h"

/// The one naming context of all virtual objects: turns an identifier back into its path, and has the modeler find or
/// make the object of that path.
class QORTyxVOF : public QORLinkableObjectAdapter {
    QOR_CLASS(QORTyxVOF, QORLinkableObjectAdapter);

public:
    /// Made on first use, and kept until `PurgeVOFs`, which the end of the session calls.
    static QORINamingContext_var FindOrCreateVOF();
    static void PurgeVOFs();

    QORBaseUnknown_var GetNamingContext(const char*) override { return nullptr; }
    void GetIdentifier(_SEQUENCE_octet& identifier, bool& hasUuid) override;
    QORDocument* GetDocument() override { return nullptr; }
    _SEQUENCE_octet GetLocatorType() override;

    // QORINamingContext. Only the first is supported.
    [[nodiscard]] HRESULT GetObject_B(_SHAREDSEQUENCE_octet identifier, QORIBindParameters* parameters,
                                      const char* interfaceName, QORBaseUnknown** object);
    QORBaseUnknown* GetObject(const char*, QORIBindParameters*, const char*) { QOR_FAIL("0"); }
    std::vector<QORBaseUnknown_var> ListNamedObjects(const char*) { QOR_FAIL("0"); }
    int ListNamedObjectsHere(const char*, std::vector<QORBaseUnknown_var>&) { QOR_FAIL("0"); }
    _SEQUENCE_octet GetRelativeName_B(const QORBaseUnknown_var&, const char*) { QOR_FAIL("0"); }
    bool CreateIndex() { QOR_FAIL("0"); }
    bool UnsetIndex() { QOR_FAIL("0"); }
};
