#include "varnholt/document/object/QORDocument.h"
#include "varnholt/links/services/QORTyxLinkProtectedServices.h"
#include "varnholt/naming/services/QORITyxComponentObject.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/streams/representations/QORTyxRepRefSessionService.h"

namespace {

/// A document lies in the representation from one of whose streams it was read.
class QORTyxComponentDocument : public QORITyxComponentObject {
    QOR_CLASS(QORTyxComponentDocument, QORITyxComponentObject);

public:
    [[nodiscard]] HRESULT GetComponent(QORIComponent_var& component) override
    {
        // Asked for every link that the document makes, mostly of a document in no representation, which asks no
        // query.
        QORBaseUnknown* const representation = FindRepresentation();
        if (!representation) {
            component.Reset();
            return S_FALSE;
        }
        component = representation;
        return YesOrNo(static_cast<bool>(component));
    }

    [[nodiscard]] HRESULT LoadGlobally() override
    {
        const QORRef<QORBaseUnknown> representation = FindRepresentation();
        return representation ? QORTyxLinkProtectedServices::LoadGlobally(representation.Get()) : E_FAIL;
    }

private:
    /// Lent.
    QORBaseUnknown* FindRepresentation() const
    {
        const auto* const document = static_cast<const QORDocument*>(GetImpl());
        QOR_ASSERT_TEXT(document, "pMyDoc");
        return QORTyxRepRefSessionService::FindRepRefForDocument(*document);
    }
};

}  // namespace

QOR_DEFINE_EXTENSION(QORTyxComponentDocument, "QORDocument", QORExtensionKind::Cache);
QOR_ANSWERS(QORTyxComponentDocument, QORITyxComponentObject);
