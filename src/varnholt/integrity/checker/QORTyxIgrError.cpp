/*
 * Turns an integrity refusal into the HRESULT that a check returns: both static functions build a
 * short-lived error and give back the code of its `GetReturn`.
 */
#include "varnholt/integrity/checker/QORTyxIgrError.h"

#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/components/RepositoryServices.h"
#include "varnholt/platform/identifiers/QORPLMTypeDescriptor.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/trace/QORFepXmlTraces.h"

QOR_DEFINE_CLASS(QORTyxIgrError);

QORTyxIgrError::QORTyxIgrError(std::string_view key, unsigned id)
    : QORError(id, key, Catalog)
{
}

HRESULT QORTyxIgrError::Refuse(std::string_view key, unsigned id)
{
    return QORTyxIgrError(key, id).GetReturn();
}

HRESULT QORTyxIgrError::RefuseType(std::string_view key, const QORComponentId& component)
{
    QORTyxIgrError error(key, FailingValidityCondition);
    // The names only enrich the message, so they are looked up just while traces are on. If either
    // lookup fails, the error goes out without parameters but with its code.
    if (QORFepXmlTraces::IsActive() && IxoHandlerQORIVrimPLMServices::Get()) {
        const QORPLMTypeH type(component);
        QORUnicodeString package;
        QORUnicodeString name;
        if (SUCCEEDED(QORPLMTypeProtectedDescriptor::GetPackageName(type, package))
            && SUCCEEDED(QORPLMTypeDescriptor::GetTypeName(type, name)))
            error.SetNLSParameters({package, name});
    }
    return error.GetReturn();
}
