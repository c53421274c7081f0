#include "varnholt/document/containers/QORTyxWDoc.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORTyxDocumentSD.h"
#include "varnholt/links/services/QORTyxLinkProtectedServices.h"
#include "varnholt/naming/services/QORITyxComponentObject.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/platform/object/Registration.h"

namespace {

/// A document lies in the representation from one of whose streams it was read.
class QORTyxComponentDocument : public QORITyxComponentObject {
    QOR_CLASS(QORTyxComponentDocument, QORITyxComponentObject);

public:
    HRESULT GetComponent(QORIComponent_var& component) override
    {
        component = GetRepresentation();
        return YesOrNo(static_cast<bool>(component));
    }

    HRESULT LoadGlobally() override
    {
        QORBaseUnknown* const representation = GetRepresentation();
        return representation ? QORTyxLinkProtectedServices::LoadGlobally(representation) : E_FAIL;
    }

private:
    QORBaseUnknown* GetRepresentation() const
    {
        const QORTyxDocumentSD* const stream = QORTyxWDoc::GetDocumentSD(static_cast<QORDocument*>(GetImpl()));
        return stream ? stream->GetComponentId().GetObjectInSession() : nullptr;
    }
};

}  // namespace

QOR_DEFINE_EXTENSION(QORTyxComponentDocument, "QORDocument", QORExtensionKind::Cache);
QOR_ANSWERS(QORTyxComponentDocument, QORITyxComponentObject);
