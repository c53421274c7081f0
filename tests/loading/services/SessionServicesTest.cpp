/*
 * Checks two services around loading: containers that need a fuller mode than their part has, and
 * the records of a local save that are read back into a new session. The container tests store
 * data, reopen the part in a light mode and then touch a container, which sets off a switch that
 * either succeeds or has to be undone. The local save test serialises changed representations,
 * reopens them, reads the records back and applies them in one step through the shared session
 * info.
 */
#include "support/SwitchTest.h"
#include "support/platform/Reports.h"
#include "varnholt/document/containers/ApplicativeContainers.h"
#include "varnholt/host/modeler/DataContainer.h"
#include "varnholt/loading/services/ContainerLoading.h"
#include "varnholt/loading/services/QORTyxLocalSaveSessionInfo.h"
#include "varnholt/streams/access/QORTyxStreamDescriptorsMediator.h"
#include "varnholt/streams/representations/QORTyxRepRefSerializer.h"

namespace varnholt::test {
namespace {

class ContainerLoading : public SwitchTest {};
class LocalSave : public SwitchTest {};

/// A container whose stored data "damaged" cannot be read.
class Fragile : public host::DataContainer {
public:
    using DataContainer::DataContainer;

protected:
    // The base class reads first, because the comparison needs the data in place. A failure of the
    // base is passed on unchanged.
    HRESULT Read(QORStreamDefinition& stream) override
    {
        const HRESULT result = DataContainer::Read(stream);
        return SUCCEEDED(result) && std::string_view(AsChars(GetData())) == "damaged" ? E_FAIL : result;
    }
};

TEST_F(ContainerLoading, AContainerOfAPartLoadedLightlyIsNullWhenTheSwitchToEditItFails)
{
    host::DataContainer::DefineType<Fragile>("Fragile");
    QORComponentId part = NewRepresentation("part", 3);
    // The damage is in B while the test asks for A, so one unreadable container is enough to fail
    // the switch of the whole part.
    for (const auto& [userId, bytes] : {std::pair{"A", "a"}, {"B", "damaged"}}) {
        host::DataContainer* container = host::DataContainer::Create(DocumentOf(part), "Fragile", userId);
        ASSERT_NE(container, nullptr);
        // Storing "damaged" succeeds, as the refusal sits in Read; the part must be reopened
        // before it takes effect.
        ASSERT_EQ(S_OK, container->SetData(QORBinary(AsOctets(bytes))));
    }
    part = Reopen(part);
    // Both routes must end alike. Each pass sets the light mode again and clears the incidents, so
    // the incident found at its end belongs to that pass.
    for (const bool throughTheHook : {true, false}) {
        SwitchTo(part, "PartBRep_Mode");
        ClearIncidents();
        // Fetched anew in each pass, since the failed switch of the pass before has replaced the
        // document.
        QORDocument& document = DocumentOf(part);
        if (throughTheHook) {
            QORHandle<host::DataContainer> container;
            ASSERT_EQ(S_OK,
                      QORGetApplicativeContainer(container.Out(), &document, host::DataContainer::ClassId(), "A"));
            EXPECT_EQ(QORTyxSwitchEngineHookBeforeContainerLoading(*container, document), E_FAIL);
        } else {
            // The switch takes the part back to its mode in a document read anew, without the container asked for.
            EXPECT_EQ(host::DataContainer::Open(document, "A"), nullptr);
        }
        EXPECT_TRUE(FindIncident("ERR_TYX_SWITCH_LOAD"));
        EXPECT_EQ(ModeOf(part), "PartBRep_Mode");
    }
}

TEST_F(ContainerLoading, ReadingTheFeaturesOfAPartLoadedLightlyTakesItToFullEdit)
{
    const Components reps = Store({"fea", "QORPart"});
    SwitchTo(reps[1], "PartBRep_Mode");
    // Reading the value is what triggers the switch. The value 1 is the position of the part in
    // the batch, and the fea at position 0 must stay in PLM_Mode.
    EXPECT_EQ(FeatureOf(reps[1]).GetValue(), 1);
    EXPECT_EQ(ModesOf(reps), (Texts{"PLM_Mode", "AuthoringFullEdit_Mode"}));
}

TEST_F(LocalSave, TheRecordsReadBackAreAppliedTogetherAndOnce)
{
    Components reps = Store({"QORPart", "QORPart"});
    std::vector<QORBinary> records;
    std::vector<QORTyxSDModificationStatus> stamps;
    for (const QORComponentId& rep : reps) {
        SwitchTo(rep);
        EXPECT_EQ(S_OK, FeatureOf(rep).SetValue(7));
        // Taken after the change, so that the stamp and the record below describe the same
        // modified state.
        stamps.push_back(AuthoringOf(rep).GetModificationStatus());
        Require(QORTyxComponentStreamsAccess(rep).GetMediator()->SerializeRepRef(records.emplace_back()),
                "SerializeRepRef");
    }

    reps = Reopened(reps);
    QORUnicodeString mode;
    for (std::size_t i = 0; i < reps.size(); ++i) {
        // The reopened stream must differ from the saved stamp; otherwise the equality at the end
        // would prove nothing about the records.
        EXPECT_NE(AuthoringOf(reps[i]).GetModificationStatus(), stamps[i]);
        Require(QORTyxComponentStreamsAccess(reps[i]).GetMediator()->UnserializeRepRef(records[i], mode),
                "UnserializeRepRef");
    }

    QORRef<QORTyxLocalSaveSessionInfo> info;
    // A second retrieval has to give the same object, because the pending records are applied
    // through one info for the session.
    QORRef<QORTyxLocalSaveSessionInfo> same;
    EXPECT_EQ(S_OK, QORTyxLocalSaveSessionInfoServices::RetrieveTyxLocalSaveSessionInfo({}, info.Out()));
    EXPECT_EQ(S_OK, QORTyxLocalSaveSessionInfoServices::RetrieveTyxLocalSaveSessionInfo({}, same.Out()));
    EXPECT_EQ(info.Get(), same.Get());
    EXPECT_EQ(info->ApplyPendingRepRefs(), S_OK);
    for (std::size_t i = 0; i < reps.size(); ++i)
        EXPECT_EQ(AuthoringOf(reps[i]).GetModificationStatus(), stamps[i]);
    // Nothing may remain pending, or a later call would apply the same records again.
    EXPECT_TRUE(QORTyxRepRefSerializer::GetPendingRepRefs().empty());
    // Takes the info out of the session, so that it does not outlast the test.
    EXPECT_EQ(QORTyxLocalSaveSessionInfoServices::RemoveTyxLocalSaveSessionInfo(), S_OK);
}

}  // namespace
}  // namespace varnholt::test
