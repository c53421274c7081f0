// Components, paths of objects and contextual links.

#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/links/objects/QORTyxContextualLink.h"
#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/names/QORRnParser.h"
#include "varnholt/naming/path_objects/POIdentifier.h"
#include "varnholt/naming/path_objects/QORTPO.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/trace/QORTrace.h"

#include <algorithm>

namespace {

bool Instantiates(const QORComponentId& instance, const QORComponentId& reference)
{
    QORComponentId instantiated;
    return instance.IsInstanceOf(instantiated) == S_OK && instantiated == reference;
}

}  // namespace

HRESULT QORLinkPrivateServices::CheckTypeIntegrity(const QORComponentId& first, const QORComponentId& second)
{
    if (first.IsNull() || second.IsNull())
        return E_FAIL;
    const QORComponentId one = first.GetLastPathElement();
    const QORComponentId other = second.GetLastPathElement();
    return YesOrNo(QORTyxLinkToolbox::GetObjectType(one) == QORTyxLinkToolbox::GetObjectType(other)
                   || Instantiates(one, other) || Instantiates(other, one));
}

std::int16_t QORLinkPrivateServices::GetCommonPathLength(const QORListValQORBaseUnknown_var& first,
                                                         const QORListValQORBaseUnknown_var& second)
{
    return static_cast<std::int16_t>(std::mismatch(first.begin(), first.end(), second.begin(), second.end()).first
                                     - first.begin());
}

HRESULT QORLinkPrivateServices::GetEncoderFromPath(const QORListValQORBaseUnknown_var& path, QORTyxPOEncoder& encoder,
                                                   bool includeLast)
{
    const int count = includeLast ? path.Size() : path.Size() - 1;
    for (int position = 1; position <= count; ++position) {
        if (!path[position])
            return E_FAIL;
        encoder.AppendSequence(QORTPO::OfSession().GetKey(path[position].Get()));
    }
    return S_OK;
}

HRESULT QORLinkPrivateServices::GetLastPathElement(QORTyxLinkInterface& link, const QORLinkName*& name)
{
    const QORLinkSolver* solver = link.GetSolver();
    if (!solver || solver->GetRn().empty())
        return E_FAIL;
    QORRnParser parser(solver->GetRn());
    parser.GoToFirst();
    _SHAREDSEQUENCE_octet identifier;
    parser.GetSliceSequence(identifier);
    if (!QORTyxPODecoder::IsWellFormed(identifier))
        return E_FAIL;

    QORTyxPODecoder decoder(identifier);
    decoder.GoToLast();
    if (decoder.Size() == 0 || !QORTPO::OfSession().HasKey(decoder.GetSequence()))
        return E_FAIL;
    name = &QORTPO::OfSession().GetCouple(decoder.GetSequence());
    return S_OK;
}

QORTyxContextualLink* QORLinkPrivateServices::GetContextualLink(QORTyxLinkInterface* link)
{
    QOR_ASSERT_TEXT(link, "pFirstLinkImpl");  // the caller's contract
    QORTyxContextualLink* contextual = link->GetContextualLink();
    QOR_ASSERT_TEXT(contextual, "pContextualLink");
    return contextual;
}

HRESULT QORLinkPrivateServices::GetContextPointedComponent(QORTyxLinkInterface* link, QORComponentId& component)
{
    const QORTyxLinkInterface* context = GetContextualLink(link)->GetContextLink();
    return context ? context->GetPointedComponent(component) : E_FAIL;
}

HRESULT QORLinkPrivateServices::GetInputPointedComponent(QORTyxLinkInterface* link, QORComponentId& component)
{
    const QORTyxLinkInterface* input = GetContextualLink(link)->GetInputLink();
    return input ? input->GetPointedComponent(component) : E_FAIL;
}

void QORLinkPrivateServices::DumpCid(const QORComponentId& component, QORTrace& trace)
{
    if (!trace.IsActive())
        return;
    QORUnicodeString alias;
    trace.Print(component.HasAlias(alias) == S_OK ? alias.View() : "(none)");
}
