/*
 * Turns a link name into a status, and a status into a report and a result code.
 * `LinkNameAnalysis` only judges; `SimpleLinkNameAnalysis` hands anything but `Valid` to
 * `StatusProcessing`, which finds the verdict in a table. Critical verdicts, and meta data not
 * valid for save, end in `RaiseCriticalError`, which sets a flag shared by all checkers.
 * `CriticalErrorRaised` reads that flag and clears it, so a second call in a row gives 0.
 */
#include "varnholt/relations/rules/QORLinkNamePLMChecker.h"

#include "varnholt/base/reporting/QORTyxLinkError.h"
#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/document/identity/QORPLMDocEnvToolBox.h"
#include "varnholt/naming/meta_data/QORTyxRelationMetaData.h"
#include "varnholt/naming/names/QORLinkName.h"
#include "varnholt/naming/services/QORTyxUnsetBySystemServices.h"
#include "varnholt/platform/identifiers/QORPLMID.h"
#include "varnholt/relations/complementary_data/CData_LinkName.h"

namespace {

struct Verdict {
    bool critical;
    const char* reason;
};

/// By status.
constexpr Verdict kVerdicts[] = {
    {false, ""},
    {true, "Link not complient with creation rules. The pointed document has to be associated to an authoring stream "
           "descriptor (e.g. : Links creation is strictly forbidden on Authoring_visu documents)."},
    {true, "Link not complient with creation rules. The pointed element is not belonging to a component !!!"},
    {false, "Link not complient with marshaling rules. The pointed element belongs to cliboard !!!"},
    {true, "Link not complient with creation rules. The pointed element is belonging to the same component !!!"},
    {false, "Failure analysing stream descriptor !!!"},
    {true, "Cannot retrieve ComponentId from PLMId (PLMId content has to be checked) !!!"},
    {true, "No relation found for current symbol. Probably because an inter-doc link has been created with a "
           "tk_specobject or with a proxy !!!"},
    {true, ""},
};

bool IsUnsetBySystem(const QORLinkName& name)
{
    int index = 0;
    _SEQUENCE_octet unset;
    // Both calls must succeed before the values are compared, so a failed call never makes a name
    // count as unset.
    _SEQUENCE_octet light;
    return SUCCEEDED(QORTyxUnsetBySystemServices::GetLinkIndexLightName(index, unset))
           && SUCCEEDED(name.GetLigthNameWithType(light)) && light == unset;
}

}  // namespace

auto QORLinkNamePLMChecker::LinkNameAnalysis(const QORLinkName& name, const CData_LinkName& holder,
                                             const QORPLMID& pointed) const -> Status
{
    // `S_OK` alone means an authoring document: another success code gives `NotAuthoringDocument`,
    // a failure `StreamDescriptorFailure`. This comes first and so applies even without a pointing
    // component.
    if (holder.IsOfPLMDocument()) {
        QORUnicodeString document;
        name.GetFileFromName_B(document);
        if (const HRESULT authoring = QORPLMDocEnvToolBox::IsAssociatedToAuthoringStreamDescriptor(document);
            authoring != S_OK)
            return FAILED(authoring) ? StreamDescriptorFailure : NotAuthoringDocument;
    }

    const QORComponentId pointing = GetPointingComponentId();
    if (!pointing)
        return Valid;
    if (pointed) {
        const bool isAllowedInside =
            QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::AllowIntraComponentLink) || holder.IsOfPLMDocument();
        return pointed == pointing.GetPLMID() && !isAllowedInside ? SameComponent : Valid;
    }

    // Only names that lead into no component get here. The order matters when several tests apply:
    // the clipboard wins over a catalog, and both win over an unset name.
    if (name.IsASpecClip())
        return InClipboard;
    if (name.IsACatalog())
        return Valid;
    return IsUnsetBySystem(name) ? UnsetBySystem : NotInComponent;
}

HRESULT QORLinkNamePLMChecker::SimpleLinkNameAnalysis(const QORLinkName& name, const CData_LinkName& holder,
                                                      const QORPLMID& pointed) const
{
    const Status status = LinkNameAnalysis(name, holder, pointed);
    return status == Valid ? S_OK : StatusProcessing(status, name, {});
}

HRESULT QORLinkNamePLMChecker::StatusProcessing(Status status, QORTyxLinkInfoDumper related,
                                                const QORUnicodeString& text) const
{
    if (status == Valid)
        return S_OK;

    constexpr Verdict kUnknownVerdict = {false, ""};
    // The status is the index, so the rows must keep the order of the enum. The cast makes a
    // negative value huge, and anything beyond the table gets an uncritical verdict without text.
    const Verdict& verdict =
        static_cast<std::size_t>(status) < std::size(kVerdicts) ? kVerdicts[status] : kUnknownVerdict;
    // An unset name gives no report but is still critical. Severity and result are independent:
    // `InClipboard` in `Strict` mode is reported as `MustFix` and yet returns `S_OK`.
    if (status != UnsetBySystem) {
        const bool mustFix =
            _CheckMode == CheckMode::Strict || status == StreamDescriptorFailure || status == NoComponentForPLMID;
        QORTyxLinkError::QORTyxBrokenContrat(mustFix ? QORTyxLinkError::MustFix : QORTyxLinkError::Low,
                                             QORTyxLinkError::Internal, verdict.reason + ("\n" + text), "0",
                                             related.Append(GetLinkInfoDumper()));
    }
    return verdict.critical ? RaiseCriticalError() : S_OK;
}

HRESULT QORLinkNamePLMChecker::CheckMetaData(const QORTyxRelationMetaData& metaData) const
{
    if (metaData.IsValidForSave())
        return S_OK;
    QORTyxLinkError::QORTyxBrokenContrat(
        _CheckMode == CheckMode::Strict ? QORTyxLinkError::MustFix : QORTyxLinkError::Low, QORTyxLinkError::Internal,
        "Category & Role must be defined in RELATION_ENUMS.metadata. Please review your product model with YRD", "0",
        GetLinkInfoDumper());
    return RaiseCriticalError();
}

HRESULT QORLinkNamePLMChecker::RaiseCriticalError()
{
    // The flag is set in each mode. `S_FALSE` passes a `FAILED` test, so in `Tolerant` mode the
    // flag is what still tells of the critical verdict.
    _CriticalErrorRaised = 1;
    return _CheckMode == CheckMode::Tolerant ? S_FALSE : E_FAIL;
}

unsigned char QORLinkNamePLMChecker::CriticalErrorRaised()
{
    return std::exchange(_CriticalErrorRaised, static_cast<unsigned char>(0));
}
