/*
 * Lets technological paths start at a document, whose first root goes by the name "DocRoot" both
 * when a path is written and when one is resolved. The base class builds and resolves the paths,
 * and calls the overrides here for the segment that a document contributes. Both child methods go
 * through GetFirstRoot, so they agree on which object has the name.
 */
#include "varnholt/document/object/QORIDocRoots.h"
#include "varnholt/loading/technological/QORTechnoRootExt.h"
#include "varnholt/loading/technological/TechnoPath.h"
#include "varnholt/platform/object/Registration.h"

/// Makes every document the start of technological links. Its one child is its first root.
class QORDocumentTechnoExt : public QORTechnoRootExt {
    QOR_CLASS(QORDocumentTechnoExt, QORTechnoRootExt);

public:
    [[nodiscard]] HRESULT GetLinkProtocol(QORUnicodeString* protocol) override
    {
        if (!protocol)
            return E_POINTER;
        *protocol = varnholt::kDefaultTechnoProtocol;
        return S_OK;
    }

    [[nodiscard]] HRESULT GetChildName(const QORBaseUnknown* child, QORUnicodeString* name) override
    {
        if (!child || !name)
            return E_POINTER;
        name->Clear();

        QORBaseUnknown_var root;
        QOR_RETURN_IF_FAILED(GetFirstRoot(root));
        // A document's second root gets E_FAIL and an empty name, although it is a root too.
        if (!QORComCmp(root.Get(), child))
            return E_FAIL;
        *name = kRootName;
        return S_OK;
    }

    [[nodiscard]] HRESULT GetNamedChild(std::string_view name, const IID& interfaceId, QORBaseUnknown** child) override
    {
        if (!child)
            return E_POINTER;
        *child = nullptr;

        QORBaseUnknown_var root;
        if (name != kRootName || FAILED(GetFirstRoot(root)))
            return E_FAIL;
        void* answer = nullptr;
        // The reference that the query gives passes to the caller, while `root` drops its own on
        // return.
        const HRESULT result = root->QueryInterface(interfaceId, &answer);
        *child = static_cast<QORBaseUnknown*>(answer);
        return result;
    }

private:
    static constexpr std::string_view kRootName = "DocRoot";

    [[nodiscard]] HRESULT GetFirstRoot(QORBaseUnknown_var& root) const
    {
        const QORIDocRoots_var document = GetImpl();
        if (!document)
            return E_NOINTERFACE;
        // Lists count from 1. A null or empty list leaves `root` null, as both callers pass it in,
        // and so ends in E_FAIL.
        if (const auto roots = document->GiveDocRoots(); roots && !roots->IsEmpty())
            root = (*roots)[1];
        return root ? S_OK : E_FAIL;
    }
};

QOR_DEFINE_EXTENSION(QORDocumentTechnoExt, "QORDocument", QORExtensionKind::Data);
QOR_ANSWERS(QORDocumentTechnoExt, QORITechnoLinkable);
