#include "support/DocIds.h"
#include "support/LinkNames.h"
#include "support/RepositoryTest.h"
#include "support/SessionTest.h"
#include "varnholt/document/identity/QORDocId.h"
#include "varnholt/document/identity/QORDocIdServices.h"
#include "varnholt/document/identity/QORIDocEnvironment.h"
#include "varnholt/document/identity/QORPLMDocEnvToolBox.h"
#include "varnholt/naming/linkables/ComponentLinkables.h"
#include "varnholt/naming/locating/QORBindParameters.h"
#include "varnholt/naming/locating/QORLocatorDescriber.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/names/QORLinkSequenceName.h"
#include "varnholt/naming/solvers/LinkResolutionCodes.h"
#include "varnholt/platform/components/ProductStructure.h"
#include "varnholt/platform/identifiers/QORPLMID.h"
#include "varnholt/platform/object/Registration.h"

namespace varnholt::test {
namespace {

using ToolBox = QORPLMDocEnvToolBox;

/// The environment of the provider "Harlo", which only makes identifiers.
class HarloEnvironment : public IdentifyingEnvironment {
    QOR_CLASS(HarloEnvironment, IdentifyingEnvironment);

public:
    HRESULT GetName(QORUnicodeString& name) override
    {
        name = "HarloDocEnv";
        return S_OK;
    }
    HRESULT GetDocLocators(QORListValQORBaseUnknown_var&) override { return S_OK; }
};
QOR_DEFINE_EXTENSION(HarloEnvironment, "HarloDocEnv", QORExtensionKind::Code);
QOR_ANSWERS(HarloEnvironment, QORIDocEnvironment);

using PlmName = SessionTest;

TEST_F(PlmName, TheIdentifierOfAStreamLeadsBackToItsComponent)
{
    const QORComponentId shape = ProductStructure::Authoring("Harlo").CreateRepresentation("shape");
    const QORUnicodeString digits = "10" + ToolBox::GetHexaName(shape.GetPLMID().GetPhysicalId().GetOctets());
    const std::tuple<const char*, const char*, const char*, HRESULT> streams[] = {
        {"1", "", "", S_OK},
        {"1", "ZYREXGub", "", S_OK},
        {"1", "A", "_Authoring_A_001090340", S_FALSE},
        {"2", "", "_AuthoringVisu__000130340", S_FALSE},
    };
    for (const auto& [format, role, tail, isAuthoring] : streams) {
        QORRef<QORIDocId> docId;
        ASSERT_EQ(ToolBox::GetDocIdFromComponentId(shape, format, role, "QORShape", &docId.Out()), S_OK);
        EXPECT_EQ(IdentifierOf(*docId), digits + tail);
        EXPECT_EQ(ToolBox::IsAssociatedToAuthoringStreamDescriptor("[VRIM:space]" + digits + tail), isAuthoring)
            << tail;
        QORComponentId found;
        EXPECT_EQ(ToolBox::GetComponentIdFromDocId(docId.Get(), found), S_OK);
        EXPECT_EQ(found, shape);
    }

    QORRef<QORIDocId> refused;
    EXPECT_EQ(ToolBox::GetDocIdFromComponentId(shape, "0", "", "QORShape", &refused.Out()), E_INVALIDARG);
    EXPECT_EQ(ToolBox::GetDocIdFromComponentId(shape, "1", std::string(1000, 'r'), "QORShape", &refused.Out()),
              E_INVALIDARG);
    EXPECT_FALSE(refused);
}

TEST_F(PlmName, ANameTellsWhyItsDocumentIsNoComponentInSession)
{
    const std::tuple<const char*, const char*, HRESULT> documents[] = {
        {"File", "/parts/bolt.QORPart", S_FALSE},
        {"HarloDocEnv", "", ToolBox::kEmptyIdentifier},
        {"HarloDocEnv", "not hexadecimal", ToolBox::kNotAPlmIdentifier},
        {"HarloDocEnv", "1011111111111111111111111000000220", ToolBox::kComponentNotInSession},
    };
    for (const auto& [environment, identifier, result] : documents) {
        const _SEQUENCE_octet name = MakeName({.environment = environment, .identifier = identifier});
        QORPLMID id;
        EXPECT_EQ(QORLinkSequenceName(name).GetDocumentPLMID(id), result) << identifier;
        EXPECT_EQ(!id.IsNull(), result == ToolBox::kComponentNotInSession);
    }
}

TEST_F(PlmName, TheNameOfAMovedTargetPointsIntoItsNewComponent)
{
    const QORPLMID moved = ProductStructure::Authoring("Harlo").CreateRepresentation("shape").GetPLMID();
    const _SEQUENCE_octet octets = MakeName();
    const QORLinkSequenceName name(octets);
    QORLinkName* made = nullptr;
    ASSERT_EQ(QORLinkPrivateServices::GetNewName(name, moved, made), S_OK);
    const std::unique_ptr<QORLinkName> newName(made);
    EXPECT_EQ(newName->GetPLMID(), moved);
    EXPECT_EQ(newName->GetUUID(), name.GetUUID());
}

TEST_F(PlmName, TheLocatorFindsAComponentOnlyWhileItIsInSession)
{
    const ProductStructure structure = ProductStructure::Authoring();
    const QORComponentId wheel = structure.CreateReference("wheel");
    _SEQUENCE_octet uuid;
    ASSERT_EQ(QORPLMPrivateToolBox::GetSequenceFromPLMID(wheel.GetPLMID(), uuid), S_OK);
    QORBaseUnknown_var object;
    const auto seek = [&](_SHAREDSEQUENCE_octet identifier) {
        return QORLocatorManager::GetPLMIDLocatorDescriber()->Seek(
            identifier, {}, nullptr, QORBindParameters::GetInSessionBindParameters(), "QORBaseUnknown", &object.Out());
    };
    EXPECT_EQ(seek(uuid), S_OK);
    EXPECT_EQ(object, QORBaseUnknown_var(wheel.GetObjectInSession()));
    EXPECT_EQ(seek(AsOctets("\1junk")), HR_LINKSOLVE_InvalidPlmId);
    EXPECT_EQ(S_OK, structure.Unload(wheel));
    EXPECT_EQ(seek(uuid), HR_LINKSOLVE_ComponentNotInSession);
}

using PlmLocator = RepositoryTest;

TEST_F(PlmLocator, OpensAComponentOfTheRepositoryOnlyWhenTheBindMayLoad)
{
    const QORComponentId wheel = NewReference("wheel");
    SaveProduct(wheel);
    _SEQUENCE_octet uuid;
    ASSERT_EQ(QORPLMPrivateToolBox::GetSequenceFromPLMID(wheel.GetPLMID(), uuid), S_OK);
    RestartSession();

    QORBaseUnknown_var object;
    const auto seek = [&](const QORIBindParameters_var& parameters) {
        return QORLocatorManager::GetPLMIDLocatorDescriber()->Seek(uuid, {}, nullptr, parameters.Get(),
                                                                   "QORBaseUnknown", &object.Out());
    };
    EXPECT_EQ(seek(QORBindParameters::GetInSessionBindParameters()), HR_LINKSOLVE_ComponentNotInSession);
    EXPECT_FALSE(Again(wheel).IsLoaded());

    EXPECT_EQ(seek(QORBindParameters::Default()), S_OK);
    const QORComponentId opened = Again(wheel);
    ASSERT_TRUE(opened.IsLoaded());
    EXPECT_EQ(object, QORBaseUnknown_var(opened.GetObjectInSession()));
    Keep(opened);
}

}  // namespace
}  // namespace varnholt::test
