#include "varnholt/base/settings/QORTyxKey.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/naming/locating/DocumentSearch.h"
#include "varnholt/naming/locating/QORILocate.h"
#include "varnholt/platform/object/Registration.h"

/// The locator of whole documents and, for the UUID "r", of their root containers.
class QORGenericLocate : public QORILocate {
    QOR_CLASS(QORGenericLocate, QORILocate);

public:
    [[nodiscard]] HRESULT Seek(_SHAREDSEQUENCE_octet uuid, _SHAREDSEQUENCE_octet, _SHAREDSEQUENCE_octet hint,
                               QORDocument*, QORIBindParameters* parameters, const char* interfaceName,
                               QORBaseUnknown** object) override
    {
        *object = nullptr;
        QORDocument* document = nullptr;
        QOR_RETURN_IF_FAILED(SeekDocument(document, hint, parameters));
        QOR_ASSERT_TEXT(document, "doc_a_charger");

        *object = uuid == theQORTyxKey._RSeq ? document->GetRootContainer(interfaceName).Detach()
                                             : document->QueryInterface(interfaceName);
        return *object ? S_OK : E_NOINTERFACE;
    }
};

QOR_DEFINE_EXTENSION(QORGenericLocate, "GenericLocate", QORExtensionKind::Data);
QOR_ANSWERS(QORGenericLocate, QORILocate);
