#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/Result.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <vector>

class QORDocument;

/// What only the feature modeler knows about catalogs and the documents that use them. It answers this for the late
/// type "QORTyxZerkBinder".
class QORITyxZerkBinder : public QORBaseUnknown {
    QOR_INTERFACE(QORITyxZerkBinder, QORBaseUnknown);

public:
    /// Something in a document that the catalogs of the older generation do not allow.
    struct NonCompliantItem {
        int level = 0;  ///< The type of the incident to raise for it.
        QORUnicodeString text;
    };

    virtual bool CanRemoveCatalog(QORDocument* catalog) = 0;

    /// The modeler's share in the steps of a downgrade to the older generation.
    [[nodiscard]] virtual HRESULT BindDocument(QORDocument* document) = 0;
    [[nodiscard]] virtual HRESULT BeforeLinkIsolation(QORDocument* document) = 0;
    [[nodiscard]] virtual HRESULT AfterContainerRemoval(QORDocument* document) = 0;
    [[nodiscard]] virtual HRESULT CheckCatalogsCompliance(QORDocument* document, std::vector<NonCompliantItem>& items,
                                                          bool& compliant) = 0;
    [[nodiscard]] virtual HRESULT GetCatalogsComplianceReport(QORDocument* document, QORUnicodeString& report,
                                                              bool& compliant) = 0;
};
QOR_HANDLE(QORITyxZerkBinder);

class QORTyxZerkBindingService {
public:
    /// The modeler's binder. Without one, a binder that lets every catalog go and answers E_NOTIMPL to the rest.
    static QORITyxZerkBinder_var GetBinder();
};
