#include "varnholt/naming/path_objects/QORTyxVOUpdateFlavour.h"

#include "varnholt/naming/meta_data/QORTyxRelationMetaData.h"

namespace {

QORTyxVOUpdateFlavour::UpdateFlavour FlavourOf(QORTyxPLMRelationshipSemantics::TyxSRSynchroSensitivity sensitivity)
{
    using enum QORTyxVOUpdateFlavour::UpdateFlavour;
    using enum QORTyxPLMRelationshipSemantics::TyxSRSynchroSensitivity;
    switch (sensitivity) {
    case None:
        return Neutral;
    case LastElement:
        return TargetOnly;
    case AllButLast:
        return ContextOnly;
    case All:
        return TargetInContext;
    }
    QOR_FAIL("0");
}

}  // namespace

QORTyxVOUpdateFlavour::QORTyxVOUpdateFlavour(const QORTyxRelationMetaData& metaData)
    : m_flavour(FlavourOf(metaData.GetSynchroSensitivity()))
{
}

void QORTyxVOUpdateFlavour::SetUpdateFlavour(UpdateFlavour flavour)
{
    QOR_ASSERT_TEXT(flavour != UpdateFlavour::NA, "iFlavour!=NA");
    m_flavour = flavour;
}
