// Binding a name once, outside any link table.

#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/identity/QORPLMDocEnvToolBox.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/naming/linkables/QORINamingContext.h"
#include "varnholt/naming/locating/QORBindParameters.h"
#include "varnholt/naming/names/QORLinkNameHelper.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/names/QORLinkSequenceName.h"
#include "varnholt/naming/names/QORRnParser.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"
#include "varnholt/naming/solvers/QORLinkStaticSolver.h"
#include "varnholt/naming/solvers/ResolutionErrors.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/platform/identifiers/QORPLMID.h"

HRESULT QORLinkPrivateServices::BindFromLinkName(const QORLinkName& name, QORDocument* document,
                                                 QORIBindParameters* parameters, QORBaseUnknown** object,
                                                 const char* interfaceName)
{
    return BindFromStaticBinder(QORLinkStaticSolver::Create(name, false, document, nullptr), interfaceName, parameters,
                                object);
}

HRESULT QORLinkPrivateServices::BindFromLinkName(const QORLinkName& name, QORIBindParameters* parameters,
                                                 QORBaseUnknown** object, const char* interfaceName)
{
    return BindFromLinkName(name, nullptr, parameters, object, interfaceName);
}

HRESULT QORLinkPrivateServices::BindFromLinkName(_SHAREDSEQUENCE_octet name, QORIBindParameters* parameters,
                                                 QORBaseUnknown** object, const char* interfaceName)
{
    return BindFromLinkName(QORLinkSequenceName(name), parameters, object, interfaceName);
}

HRESULT QORLinkPrivateServices::BindFromStaticBinder(const QORRef<QORLinkStaticSolver>& solver,
                                                     const char* interfaceName, QORIBindParameters* parameters,
                                                     QORBaseUnknown** object)
{
    QOR_ASSERT_TEXT(solver, "Solver");  // the caller's contract
    QORSymbolicLink* link = nullptr;
    bool isBroken = false;
    const HRESULT result = solver->Bind(parameters, link, isBroken);
    if (link) {
        const QORBaseUnknown_var& pointed = link->GetPointedObject();
        QOR_ASSERT_TEXT(pointed, "res");
        *object = pointed->QueryInterface(interfaceName);
    }
    return result;
}

HRESULT QORLinkPrivateServices::CheckLinkNameBind(const QORLinkName& name)
{
    const QORRef<QORLinkSolver> solver = QORLinkSolver::Create(name, false, false, nullptr, nullptr);
    QOR_ASSERT_TEXT(solver, "pLinkSolver");
    QORSymbolicLink* link = nullptr;
    return solver->BindSymbolicLink(QORBindParameters::GetInSessionBindParameters(), link);
}

HRESULT QORLinkPrivateServices::GetObjectFromDumpedRn(QORINamingContext* context, QORRnParser& parser,
                                                      QORIBindParameters* parameters, const char* interfaceName,
                                                      QORBaseUnknown** object)
{
    const QORIBindParameters_var effective =
        parameters ? QORIBindParameters_var(parameters) : QORBindParameters::Default();
    QOR_ASSERT_TEXT(effective, "params");
    QOR_ASSERT_TEXT(context, "cur_naming");  // the caller's contract

    for (QORINamingContext_var current = context; current; parser++) {
        _SHAREDSEQUENCE_octet step;
        parser.GetSliceSequence(step);
        const char* wanted = parser.IsTheLast() ? interfaceName : QORINamingContext::ClassName();
        QORBaseUnknown_var found;
        const HRESULT result = current->GetObject_B(step, effective.Get(), wanted, &found.Out());
        if (FAILED(result))
            return QORTYXLinkPrivateResolutionError::GetNamingContextResult(result, effective.Get(), current.Get());
        if (found && parser.IsTheLast()) {
            *object = found.Detach();
            return result;
        }
        current = found;
    }
    return E_NOINTERFACE;
}

QORBaseUnknown* QORGetObjectFromRelativeName(QORINamingContext* context, _SHAREDSEQUENCE_octet relativeName,
                                             const char* interfaceName, QORIBindParameters* parameters)
{
    QORRnParser parser(relativeName);
    parser.GoToFirst();
    QORBaseUnknown* object = nullptr;
    // An object not found is null.
    static_cast<void>(
        QORLinkPrivateServices::GetObjectFromDumpedRn(context, parser, parameters, interfaceName, &object));
    return object;
}

HRESULT QORLinkPrivateServices::GetNewName(const QORLinkName& name, const QORPLMID& id, QORLinkName*& newName)
{
    newName = nullptr;
    if (id.IsNull() || id.IsComplex())
        return E_INVALIDARG;

    QORUnicodeString type;
    name.GetDocTypeFromName_B(type);
    QORRef<QORIDocId> docId;
    const HRESULT result = QORPLMDocEnvToolBox::GetDocIdFromPLMId(id, type, &docId.Out());
    QOR_RETURN_IF_FAILED(result);
    QOR_ASSERT_TEXT(docId, "piDocIdPX2");

    auto moved = std::make_unique<QORLinkNameHelper>(name);
    moved->SetDocId(docId.Get());
    newName = moved.release();
    return result;
}

HRESULT QORLinkPrivateServices::GetNewObjectInSession(const QORLinkName& name, const QORPLMID& id,
                                                      QORILinkableObject*& object)
{
    QORLinkName* made = nullptr;
    QOR_RETURN_IF_FAILED(GetNewName(name, id, made));
    const std::unique_ptr<QORLinkName> newName(made);

    QORBaseUnknown_var found;
    const HRESULT result = BindFromLinkName(*newName, QORBindParameters::GetInSessionBindParameters(), &found.Out(),
                                            QORILinkableObject::ClassName());
    object = QORILinkableObject_var(found).Detach();
    return result;
}
