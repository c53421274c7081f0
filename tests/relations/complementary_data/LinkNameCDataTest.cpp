/*
 * Checks how a link name is reduced to a compact record, written as octets, read back, and rebuilt
 * once its target is given again. MakeName builds single names and PathName chains them into a
 * path; Analyse turns a name into a record and yields the target, BytesOf and Read go to and from
 * octets, and RoundTrip runs the whole circle. Expected octets are spelled out field by field, so
 * a change in the stored layout shows as a mismatch. The fixture supplies a chain of nested
 * instances and one representation, from which both the names and the expected targets are
 * derived.
 */
#include "support/SessionTest.h"
#include "support/StoredBytes.h"
#include "support/platform/Reports.h"
#include "varnholt/document/identity/QORDocId.h"
#include "varnholt/document/identity/QORIDocEnvironment.h"
#include "varnholt/document/identity/QORPLMDocEnvToolBox.h"
#include "varnholt/host/modeler/Feature.h"
#include "varnholt/links/universal/QORTyxUniversalLinkImpl.h"
#include "varnholt/naming/linkables/ComponentLinkables.h"
#include "varnholt/naming/locating/QORBindParameters.h"
#include "varnholt/naming/names/QORDocIdSequence.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/path_objects/POIdentifier.h"
#include "varnholt/naming/path_objects/QORTPO.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/platform/binary/QORWQuvBinaryStream.h"
#include "varnholt/platform/components/ProductStructure.h"
#include "varnholt/platform/identifiers/QORPLMIdentificationAccessToolbox.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/relations/complementary_data/QORBindInterface.h"
#include "varnholt/relations/complementary_data/QORLinkNameCData.h"

namespace varnholt::test {
namespace {

using namespace stored;
using namespace std::string_literals;
using testing::ElementsAre;
using testing::HasSubstr;
using Name = std::unique_ptr<QORLinkSplittedName>;

// The s suffix keeps the zero octet: the string holds three octets, 1, 0 and 'x', where a plain
// literal would end after the first.
const std::string kStep = "\1\0x"s;

// The status of Create is checked with EXPECT because ASSERT needs a function that returns void. A
// refused creation is therefore reported, yet the function goes on and returns the name as it
// stands, and callers dereference it without a check.
Name MakeName(std::string_view uuid, std::string_view relativeName, std::string_view locator, std::string_view docId,
              std::string_view infos = {})
{
    Name name;
    EXPECT_EQ(QORLinkSplittedName::Create(name, AsOctets(uuid), AsOctets(relativeName), AsOctets(locator),
                                          _SHAREDSEQUENCE_octet(AsOctets(docId)), AsOctets(infos),
                                          QORLinkSplittedName::Version::Current),
              S_OK);
    return name;
}

std::string CompleteNameOf(const QORLinkName& name)
{
    _SEQUENCE_octet octets;
    EXPECT_EQ(name.GetCompleteName(octets), S_OK);
    return std::string(AsChars(octets));
}

std::string BytesOf(const QORLinkNameCData& data)
{
    QORWQuvBinaryStream stream;
    EXPECT_EQ(data.Marshalling(stream), S_OK);
    return std::string(AsChars(stream.GetMemoryBytes()));
}

// The record is reset before reading, so one object can serve a whole loop of cases. Without the
// reset, a failed read could leave the previous case's content in place, and the checks for an
// empty record after a failure would prove nothing.
HRESULT Read(const std::string& bytes, QORLinkNameCData& data)
{
    QORWQuvBinaryStream stream(QORWQuvBinaryStream::CreateMemoryStream(bytes.data(), bytes.size()));
    return (data = {}).Unmarshalling(stream);
}

std::vector<std::string> DumpOf(const QORLinkNameCData& data)
{
    QORListValQORUnicodeString lines;
    static_cast<void>(data.GetUnicodeDump(lines));  // the dump is what is checked
    return {lines.begin(), lines.end()};
}

/// Names the documents of the repository "Drisk", and holds none.
class EmptyRepository : public QORIDocEnvironment {
    QOR_CLASS(EmptyRepository, QORIDocEnvironment);

public:
    // The comma operator performs the assignment first and then yields S_OK as the returned value;
    // RecoverDocId uses the same form.
    HRESULT GetName(QORUnicodeString& name) override { return name = "DriskDocEnv", S_OK; }
    HRESULT GetDocDisplayName(QORIDocId* docId, QORUnicodeString& name) override { return docId->GetIdentifier(name); }
    HRESULT GetDocLocators(QORListValQORBaseUnknown_var&) override { return S_OK; }
    // Any identifier is accepted and wrapped in a new document id without a lookup, so ids of this
    // repository can be recovered although no document stands behind them. Asking for a descriptor
    // fails instead.
    HRESULT RecoverDocId(const QORUnicodeString& identifier, const QORUnicodeString& type, QORIDocId** docId) override
    {
        return *docId = new QORDocId(this, identifier, type), S_OK;
    }
    HRESULT RecoverDocDescriptor(QORIDocId*, QORIDocDescriptor**) override { return E_FAIL; }
    HRESULT RegisterDoc(QORDocument*, QORIDocId*) override { return E_NOTIMPL; }
};
// The registered name is the one GetName returns, and it starts with the "Drisk" that SetUp passes
// to the product structure.
QOR_DEFINE_EXTENSION(EmptyRepository, "DriskDocEnv", QORExtensionKind::Data);
QOR_ANSWERS(EmptyRepository, QORIDocEnvironment);

class LinkNameCData : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        const ProductStructure structure = ProductStructure::Authoring("Drisk");
        m_representation = structure.CreateRepresentation("shape");
        QORComponentId owner = structure.CreateReference("root");
        // Builds a chain in which each instance is owned by the reference of the one before. The
        // first is owned by "root" and refers to level 1, the second is owned by level 1 and
        // refers to level 2, and so on. The loop ends because emplace_back, inside the call to
        // Create, lengthens the vector on each turn.
        while (m_instances.size() < 8) {
            const QORComponentId reference = structure.CreateReference("level");
            // PathName asks QORTPO for the key of each instance's object in session, so an object
            // is attached here when the instance is created.
            const auto object = QORMakeRef<QORLinkableObjectAdapterForCInstance>();
            ASSERT_EQ(structure.Create({.type = PLMType_CoreInstance,
                                        .owner = std::exchange(owner, reference),
                                        .reference = reference,
                                        .object = object.Get()},
                                       m_instances.emplace_back()),
                      S_OK);
        }

        // Derives the octets of the document id that belongs to the representation. Names made
        // with m_plmDocId therefore point into that component, and a record can drop the id and
        // recover it from the target. The type given here, "QORPart", comes back as a field of the
        // expected records.
        QORRef<QORIDocId> docId;
        _SEQUENCE_octet sequence;
        ASSERT_EQ(QORPLMDocEnvToolBox::GetDocIdFromPLMId(m_representation.GetPLMID(), "QORPart", &docId.Out()), S_OK);
        ASSERT_EQ(QORCreateSequenceFromDocId(sequence, docId.Get()), S_OK);
        m_plmDocId = AsChars(sequence);
    }

    // The identity of an instance sits entirely in the uuid, which is made from its PLMID;
    // relative name and document id stay empty.
    static Name NameOf(const QORComponentId& instance)
    {
        _SEQUENCE_octet uuid;
        EXPECT_EQ(QORPLMPrivateToolBox::GetSequenceFromPLMID(instance.GetPLMID(), uuid), S_OK);
        return MakeName(AsChars(uuid), "", "QORPLMIDLocator", "");
    }

    /// The first instances, then what `more` names.
    Name PathName(std::size_t instances, std::vector<const QORLinkName*> more = {}, std::uint16_t sensitivity = 0) const
    {
        // Steps are encoded in the order given: first the keys of the leading instances, then the
        // sequence of each further name, obtained through a solver. The flavour is set before the
        // first step is appended. The result becomes a relative name without a father, carried by
        // a name with uuid "o" and the locator "VOLocator".
        _SEQUENCE_octet identifier, relativeName;
        QORTyxVOUpdateFlavour flavour(QORTyxVOUpdateFlavour::UpdateFlavour::Neutral);
        flavour.SetLevelSensitivity(sensitivity);
        QORTyxPOEncoder encoder(identifier, 0);
        encoder.SetUpdateFlavour(flavour);
        for (std::size_t i = 0; i < instances; ++i)
            encoder.AppendSequence(QORTPO::OfSession().GetKey(m_instances[i].GetObjectInSession()));
        for (const QORLinkName* step : more)
            encoder.AppendSequence(QORTPO::OfSession().GetSequence(*QORLinkSolver::Create(*step, true, true)));
        EXPECT_EQ(QORLinkPrivateServices::ComputeNewRnFromFather({}, identifier, relativeName), S_OK);
        return MakeName("o", AsChars(relativeName), "VOLocator", "");
    }

    // Collects the last element of each instance's PLMID, since the path wants one element per
    // level. A default `last` tests false and adds nothing: PathId(2) has two elements, PathId(2,
    // m_representation) three.
    QORPLMID PathId(std::size_t instances, const QORComponentId& last = {}) const
    {
        QORPLMID id;
        for (std::size_t i = 0; i < instances; ++i)
            EXPECT_EQ(S_OK, id.Append(m_instances[i].GetPLMID().GetLastElement()));
        if (last) {
            EXPECT_EQ(S_OK, id.Append(last.GetPLMID().GetLastElement()));
        }
        return id;
    }

    // `expected` is empty for the modes that hand back no target, Complete and
    // ComplementaryWithoutExtractingPLMID. A name that is kept whole cannot go through here,
    // because InitFromLinkName then answers S_FALSE and not S_OK.
    static QORLinkNameCData Analyse(const QORLinkName& name, QORLinkNameCData::InitMode mode, const QORPLMID& expected)
    {
        QORLinkNameCData data;
        QORPLMID target;
        EXPECT_EQ(data.InitFromLinkName(name, mode, nullptr, target), S_OK);
        EXPECT_EQ(target, expected);
        return data;
    }

    /// Analyses, writes, reads and rebuilds; gives the bytes.
    static std::string RoundTrip(const QORLinkName& name, const QORPLMID& target)
    {
        // The name is rebuilt from a second record that was filled from the octets alone, so
        // anything the writer forgets is missing in the comparison. The target has to be supplied
        // again because the record leaves it out.
        const std::string bytes = BytesOf(Analyse(name, QORLinkNameCData::ComplementaryWithPLMID, target));
        QORLinkNameCData read;
        std::unique_ptr<QORLinkName> rebuilt;
        EXPECT_EQ(Read(bytes, read), S_OK);
        EXPECT_EQ(read.RebuildLinkName(nullptr, target, rebuilt), S_OK);
        // A null result is compared as an empty string, so a failed rebuild is reported as a
        // difference and not dereferenced.
        EXPECT_EQ(rebuilt ? CompleteNameOf(*rebuilt) : "", CompleteNameOf(name));
        EXPECT_TRUE(read.ExtractPrivatePartIntent());
        return bytes;
    }

    QORComponentId m_representation;
    std::vector<QORComponentId> m_instances;
    std::string m_plmDocId;
};

TEST_F(LinkNameCData, LeavesOutTheTargetAndRebuildsTheNameFromIt)
{
    // Parts are numbered fields: 1 is the relative name, 2 the uuid, 3 the additional infos, and
    // the last case below adds 4 for the locator. The number 0 closes the list, and an empty field
    // gets no part at all.
    const std::string type = Counted("QORPart"), parts = Part(1, kStep) + Part(2, "id") + Part(3, "add");
    const QORPLMID target = m_representation.GetPLMID();
    // The locator decides the letter and the layout. An instance name shrinks to an empty document
    // id and an empty part list, since its uuid follows from the target. The three document names
    // keep the type "QORPart" but not the document id; 'c' writes plain counted fields with the
    // uuid last, and 'd' puts the type after the parts.
    EXPECT_EQ(RoundTrip(*NameOf(m_instances[0]), PathId(1)), "a" + U16(3) + U16(1) + Counted("") + Counted(U16(0)));
    EXPECT_EQ(RoundTrip(*MakeName("id", kStep, "ZYREX", m_plmDocId, "add"), target),
              "b" + U16(3) + U16(1) + type + Counted(parts + U16(0)));
    EXPECT_EQ(RoundTrip(*MakeName("id", kStep, "GenericLocate", m_plmDocId, "add"), target),
              "c" + U16(2) + U16(1) + type + Counted(kStep) + Counted("add") + Counted("id"));
    EXPECT_EQ(RoundTrip(*MakeName("id", kStep, "QORSDM", m_plmDocId, "add"), target),
              "d" + U16(3) + U16(1) + Counted(parts + Part(4, "QORSDM") + U16(0)) + type);
}

TEST_F(LinkNameCData, KeepsANameIntoAFileWholeAndItStillResolves)
{
    QORDocument& document = NewDocument();
    Feature& feature = AddFeature(document, "pad");
    SaveAs(document, "b.QORPart");
    const QORLinkName& name = *QORSymbolicLink::create(feature.GetImpl());

    QORLinkNameCData data, read;
    QORPLMID target;
    // S_FALSE tells that the name was kept complete and that no target was extracted. The target
    // stays empty, and the same empty target is enough for the rebuild below.
    EXPECT_EQ(data.InitFromLinkName(name, QORLinkNameCData::ComplementaryWithPLMID, nullptr, target), S_FALSE);
    EXPECT_FALSE(target);
    EXPECT_EQ(BytesOf(data),
              CompleteName(AsChars(name.GetUUID()), AsChars(name.GetRn()), "ZYREX", AsChars(name.GetDocId()), ""));

    std::unique_ptr<QORLinkName> rebuilt;
    ASSERT_EQ(Read(BytesOf(data), read), S_OK);
    ASSERT_EQ(read.RebuildLinkName(nullptr, target, rebuilt), S_OK);
    _SEQUENCE_octet octets;
    ASSERT_EQ(rebuilt->GetCompleteName(octets), S_OK);
    QORUnicodeString reason;
    // Adopt takes over the reference returned by the binding call, so it is released when `bound`
    // goes out of scope.
    const auto bound =
        QORRef<QORBaseUnknown>::Adopt(QORBindInterface_B(octets, "QORBaseUnknown", QORBindParams().Get(), &reason));
    // COM identity is compared through QORComCmp, because two interface pointers to one object may
    // differ in value.
    EXPECT_TRUE(QORComCmp(bound.Get(), &feature));
    EXPECT_FALSE(QORBindInterface_B({1, 2, 3}, "QORBaseUnknown", QORBindParams().Get(), &reason));
    EXPECT_EQ(reason, "Link resolution KO");
}

TEST_F(LinkNameCData, APathKeepsTheOrderOfItsStepsAndSharesLevelsInsideAComponent)
{
    // Both names lie in the document of the representation, so the path has ten steps but its
    // target only nine elements: eight instances and the representation.
    const Name first = MakeName("id", "", "ZYREX", m_plmDocId), second = MakeName("id", kStep, "QORSDM", m_plmDocId);
    const Name path = PathName(8, {first.get(), second.get()});
    const QORPLMID target = PathId(8, m_representation);

    std::string expected = "f" + U16(1) + U16(1) + Counted("o") + Counted("");
    // The stored identifier is the tail of the relative name: 4 octets of header and 4 for each of
    // the ten steps, 44 in all.
    expected += Counted(AsChars(path->GetRn().last(4 + 4 * 10))) + U16(10);
    // An instance entry is its level followed by a nested record of kind 'a' with format 0, an
    // empty document id and no parts.
    for (unsigned level = 1; level <= 8; ++level)
        expected += U16(level) + "a" + U16(3) + U16(0) + Counted("") + Counted(U16(0));
    // Both document steps carry level 9 because they share one component; their order in the list
    // is what tells them apart. Each nested record has the same octets as the name written on its
    // own.
    expected += U16(9) + RoundTrip(*first, m_representation.GetPLMID()) + U16(9)
                + RoundTrip(*second, m_representation.GetPLMID());
    EXPECT_EQ(RoundTrip(*path, target), expected);

    // Without extraction the entries are numbered by position, so the last one gets 10 where the
    // record above has 9. Rebuilding against the nine-element target is then refused with a logged
    // reason and not answered with a wrong name.
    const QORLinkNameCData positions = Analyse(*path, QORLinkNameCData::ComplementaryWithoutExtractingPLMID, {});
    EXPECT_THAT(DumpOf(positions), testing::Contains("   <CData_Entry PLMID_Index=\"10\" >"));
    const LogCapture log;
    std::unique_ptr<QORLinkName> rebuilt;
    EXPECT_EQ(positions.RebuildLinkName(nullptr, target, rebuilt), E_FAIL);
    EXPECT_TRUE(log.Contains("PLMId cardinality is not in accordance"));

    QORWQuvBinaryStream stream;
    // This mode yields the kind and the target but nothing that can be written, hence the failing
    // Marshalling.
    const QORLinkNameCData kindOnly = Analyse(*path, QORLinkNameCData::PLMIDOnly, target);
    EXPECT_EQ(kindOnly.GetHolder()->GetType(), CData_LinkName::ComplexName);
    EXPECT_EQ(kindOnly.Marshalling(stream), E_FAIL);
}

TEST_F(LinkNameCData, ACompletePathGivesAUniversalLinkToItsWholeTarget)
{
    const Name last = MakeName("id", kStep, "ZYREX", m_plmDocId);
    QORWQuvBinaryStream stream;
    // In Complete mode the target comes back empty, as the record itself carries everything. That
    // is what allows the holder to be turned into a universal link further down without being
    // given a target.
    EXPECT_EQ(Analyse(*PathName(2, {last.get()}), QORLinkNameCData::Complete, {}).GetHolder()->WriteUnchecked(stream),
              S_OK);

    QORRef<CData_LinkName> holder;
    QORRef<QORTyxUniversalLinkImpl> link;
    // The stream has to be rewound first, since writing left its position at the end.
    ASSERT_EQ(CData_LinkName::Unstream(stream.AbsoluteSeek(0), holder), S_OK);
    ASSERT_EQ(holder->ForwardToCData(link), S_OK);
    // The target covers the whole path, two instances and then the representation, not just the
    // last component.
    EXPECT_EQ(link->GetTargetPLMID(), PathId(2, m_representation));

    // A record that leaves out its target cannot stand alone: WriteUnchecked refuses it, and
    // Unstream refuses the octets that Marshalling produced for it. The holder is cleared in the
    // call so that the earlier result is not passed in again.
    const QORLinkNameCData light =
        Analyse(*last, QORLinkNameCData::ComplementaryWithPLMID, m_representation.GetPLMID());
    EXPECT_EQ(light.GetHolder()->WriteUnchecked(stream), E_UNEXPECTED);
    static_cast<void>(light.Marshalling(stream.AbsoluteSeek(0)));  // what it wrote is checked below
    EXPECT_EQ(CData_LinkName::Unstream(stream.AbsoluteSeek(0), holder = nullptr), E_FAIL);
}

TEST_F(LinkNameCData, ARerouteKeepsTheLastStepAndRefusesWhatCannotFollow)
{
    QORPLMIdentificationAccessToolbox::OverrideActivation("CorrectLevelSensitivitySupport", false);
    const Name last = MakeName("id", kStep, "ZYREX", m_plmDocId);
    const QORPLMID current = PathId(2, m_representation), shorter = m_representation.GetPLMID();
    // The path starts with sensitivity 1 and a target of three elements.
    QORLinkNameCData data = Analyse(*PathName(2, {last.get()}, 1), QORLinkNameCData::ComplementaryWithPLMID, current);
    const std::string before = BytesOf(data);
    // An unchanged target needs no work and gives S_FALSE. PathId(1) ends in an instance instead
    // of the representation, so the last step could not follow and the call fails. The octets
    // compared afterwards show that neither call altered the record.
    EXPECT_EQ(data.CheckAndAdjustBeforeReroute(current, current), S_FALSE);
    EXPECT_EQ(data.CheckAndAdjustBeforeReroute(current, PathId(1)), E_FAIL);
    EXPECT_EQ(BytesOf(data), before);

    // Going from three elements to one drops both instance steps; the document step stays and is
    // renumbered from level 3 to 1. The sensitivity falls from 1 to 0.
    ASSERT_EQ(data.CheckAndAdjustBeforeReroute(current, shorter), S_OK);
    EXPECT_THAT(DumpOf(data),
                ElementsAre("<CData Format=\"New\" Version=\"1\" />",
                            "<CDATA_COMPLEXNAME UUID=\"o\" LevelSensitivity=\"0\" UpdateFlavour=\"Neutral\" >",
                            "   <CData_Entry PLMID_Index=\"1\" >", "      <CData Format=\"New\" Version=\"3\" />",
                            "      <CDATA_PLMDOCID_ZYREX />", "   </CData_Entry>", "</CDATA_COMPLEXNAME>"));

    // Going back to three elements puts the two instance steps in front again. The sensitivity
    // ends at 2 and not at the original 1, so a reroute there and back does not restore the name
    // exactly.
    ASSERT_EQ(data.CheckAndAdjustBeforeReroute(shorter, current), S_OK);
    std::unique_ptr<QORLinkName> rebuilt;
    ASSERT_EQ(data.RebuildLinkName(nullptr, current, rebuilt), S_OK);
    EXPECT_EQ(CompleteNameOf(*rebuilt), CompleteNameOf(*PathName(2, {last.get()}, 2)));

    // Two document steps inside one component cannot be carried over to the longer target.
    QORLinkNameCData throughDocument =
        Analyse(*PathName(0, {last.get(), last.get()}), QORLinkNameCData::ComplementaryWithPLMID, shorter);
    EXPECT_EQ(throughDocument.CheckAndAdjustBeforeReroute(shorter, current), E_FAIL);
    // A record that is no path has nowhere to put additional levels, so a target of three elements
    // is refused, while another target of one element needs no change.
    QORLinkNameCData simple = Analyse(*last, QORLinkNameCData::ComplementaryWithPLMID, shorter);
    EXPECT_EQ(simple.CheckAndAdjustBeforeReroute(shorter, current), E_FAIL);
    EXPECT_EQ(simple.CheckAndAdjustBeforeReroute(shorter, PathId(1)), S_FALSE);
}

TEST_F(LinkNameCData, OlderVersionsAreReadAndWrittenAgainInTheCurrentOne)
{
    // Each record opens with its letter, a 16-bit version and a 16-bit format, which is 1 here.
    const auto head = [](char kind, unsigned version) { return kind + U16(version) + U16(1); };
    const std::string type = Counted("T"), uuid = Counted("id"), add = Counted("add"), rn = Counted("rn"),
                      doc = Counted("doc");
    const std::string parts = Part(1, "rn") + Part(2, "id") + Part(3, "add");
    // Each pair holds an older layout and what is written after reading it. Old 'a' records have
    // the infos before the document id, and version 1 of them lacks the relative name, so part 1
    // is missing from the result. Version 1 of 'c' has no uuid and receives "o". The last field of
    // the old 'e' record is read and not written again.
    const std::pair<std::string, std::string> cases[] = {
        {head('a', 1) + add + doc, head('a', 3) + doc + Counted(Part(3, "add") + U16(0))},
        {head('a', 2) + add + doc + rn, head('a', 3) + doc + Counted(Part(1, "rn") + Part(3, "add") + U16(0))},
        {head('b', 1) + type + uuid + add + rn, head('b', 3) + type + Counted(parts + U16(0))},
        {head('c', 1) + type + rn + add, head('c', 2) + type + rn + add + Counted("o")},
        {head('d', 1) + uuid + Counted("key") + add + rn + type,
         head('d', 3) + Counted(parts + Part(4, "key") + U16(0)) + type},
        {head('e', 1) + uuid + rn + Counted("key") + doc + Counted("") + Counted("dropped"),
         CompleteName("id", "rn", "key", "doc", "")},
    };
    QORLinkNameCData data;
    for (const auto& [older, current] : cases) {
        ASSERT_EQ(Read(older, data), S_OK) << older[0];
        EXPECT_EQ(BytesOf(data), current) << older[0];
        // Each proper prefix, the empty one included, has to fail and leave the record empty; a
        // half-filled record must not remain after a failed read.
        for (std::size_t size = 0; size < older.size(); ++size)
            EXPECT_TRUE(FAILED(Read(older.substr(0, size), data)) && !data) << older[0] << size;
    }
}

TEST_F(LinkNameCData, ARecordOfTheCurrentVersionsIsWrittenBackOctetForOctet)
{
    const auto head = [](char kind, unsigned version, unsigned format = 1) {
        return kind + U16(version) + U16(format);
    };
    const std::string none = Counted(""), light = Part(1, "rn") + Part(2, "id") + Part(3, "add");
    const std::string call = Part(5, U32(7)) + Part(6, "fn") + Part(7, "arg") + Part(8, U32(0x01020304))
                             + Part(9, "spec") + Part(10, "value") + U16(0);
    const std::string plmUuid = head('a', 3) + Counted("doc") + Counted(Part(1, "rn") + Part(3, "add") + U16(0));
    const std::string complete = CompleteName("id", "rn", "key", "doc", call);
    // The third and fourth octets are the level sensitivity, low octet first: 2 + 1 * 256 = 258,
    // the number seen in the dump below.
    const std::string pathIdentifier = Counted("\0\4\2\1\1\2\3\4"s);
    // The three entries have the levels 0, 1 and 65535, both ends of the 16-bit range. Reading
    // compares them with no target, so they are written back as they are.
    const auto path = [&](std::string_view uuid) {
        return head('f', 1) + Counted(uuid) + Counted("add") + pathIdentifier + U16(3) + U16(0) + plmUuid + U16(1)
               + head('a', 3, 0) + none + none + U16(65535) + complete;
    };
    // The uuid of a path is the one field not preserved: "stored" is read but "o" is written. The
    // other records return unchanged, including those with format 0 or with empty fields.
    const std::pair<std::string, std::string> cases[] = {
        {plmUuid, plmUuid},
        {head('a', 3, 0) + none + none, head('a', 3, 0) + none + none},
        {head('b', 3) + Counted("T") + Counted(U16(0)), head('b', 3) + Counted("T") + Counted(U16(0))},
        {head('c', 2, 0) + none + none + none + none, head('c', 2, 0) + none + none + none + none},
        {head('d', 3) + Counted(light + Part(4, "key") + U16(0)) + Counted("T"),
         head('d', 3) + Counted(light + Part(4, "key") + U16(0)) + Counted("T")},
        {complete, complete},
        {CompleteName("", "", "", "", ""), CompleteName("", "", "", "", "")},
        {path("o"), path("o")},
        {path("stored"), path("o")},
    };
    QORLinkNameCData data;
    for (const auto& [stored, written] : cases) {
        ASSERT_EQ(Read(stored, data), S_OK) << stored[0];
        EXPECT_EQ(BytesOf(data), written) << stored[0];
    }
    // The dump is that of the last pair in the list, so this check depends on a path standing
    // there. Format 0 shows as "Old" and 1 as "New".
    EXPECT_THAT(DumpOf(data),
                ElementsAre("<CData Format=\"New\" Version=\"1\" />",
                            "<CDATA_COMPLEXNAME UUID=\"o\" LevelSensitivity=\"258\" UpdateFlavour=\"Neutral\" >",
                            "   <CData_Entry PLMID_Index=\"0\" >", "      <CData Format=\"New\" Version=\"3\" />",
                            "      <CDATA_PDMUUID Env=\"\" Type=\"\" Identifier=\"\" />", "   </CData_Entry>",
                            "   <CData_Entry PLMID_Index=\"1\" >", "      <CData Format=\"Old\" Version=\"3\" />",
                            "      <CDATA_PDMUUID Env=\"\" Type=\"\" Identifier=\"\" />", "   </CData_Entry>",
                            "   <CData_Entry PLMID_Index=\"65535\" >", "      <CData Format=\"New\" Version=\"2\" />",
                            "      <CDATA_COMPLETENAME />", "   </CData_Entry>", "</CDATA_COMPLEXNAME>"));

    // A holder without kind writes nothing; one without record writes its letter alone.
    const std::pair<QORRef<CData_LinkName>, std::string> holders[] = {
        {QORMakeRef<CData_LinkName>(), ""}, {QORMakeRef<CData_LinkName>(CData_LinkName::CompleteName), "e"}};
    for (const auto& [holder, letter] : holders) {
        QORWQuvBinaryStream stream;
        EXPECT_EQ(holder->Write(stream), letter.empty() ? E_UNEXPECTED : E_FAIL);
        EXPECT_EQ(AsChars(stream.GetMemoryBytes()), letter);
    }
}

TEST_F(LinkNameCData, DamageIsRefusedAndStopsNothing)
{
    const std::string whole = CompleteName("id", "", "ZYREX", "");
    // Ends with the level of the first entry, so appending a record completes a path of one step,
    // and appending another path() nests it.
    const auto path = [](unsigned count, std::string_view identifier = "\0\4\0\0"s) {
        return "f" + U16(1) + U16(1) + Counted("o") + Counted("") + Counted(identifier) + U16(count) + U16(0);
    };
    // Makes 50,000 paths, each the first entry of the one before. A reader that recursed without a
    // limit would exhaust the stack, so such depth has to be refused as an ordinary failure.
    std::string nested;
    for (int i = 0; i < 50'000; ++i)
        nested += path(1);

    QORLinkNameCData data;
    // In turn: an unknown letter, two unaccepted versions, a part number beyond 10, a path without
    // entries, a path whose first entry has an unknown letter although the second is sound, and
    // the deep nesting.
    for (const std::string& bytes :
         {"g" + whole.substr(1), "e" + U16(3) + whole.substr(3), "b" + U16(2) + whole.substr(3),
          "b" + U16(3) + U16(1) + Counted("T") + Counted(Part(11, "x") + U16(0)), path(0),
          path(2) + "?" + U16(0) + whole, nested + whole})
        EXPECT_EQ(Read(bytes, data), E_FAIL) << bytes.substr(0, 40);

    std::string unknownFormat = whole;
    // Octet 0 is the letter and 1 to 2 the version, so octet 3 is the low half of the format,
    // which becomes 7.
    unknownFormat[3] = 7;
    // These records have a sound structure, so they can be read, but their content cannot be used.
    // The failure comes at the rebuild or the solver, with no name handed out, while the dump
    // still works for diagnosis.
    for (const std::string& bytes :
         {unknownFormat, path(1) + unknownFormat, path(1, "\0\3\0\0"s) + whole, path(1, "") + whole}) {
        ASSERT_EQ(Read(bytes, data), S_OK);
        std::unique_ptr<QORLinkName> name;
        QORRef<QORLinkSolver> solver;
        EXPECT_TRUE(FAILED(data.RebuildLinkName(nullptr, {}, name)) && !name);
        EXPECT_TRUE(FAILED(data.GetHolder()->CreateSolver(nullptr, {}, solver)));
        EXPECT_FALSE(data.ExtractPrivatePartIntent());
        EXPECT_THAT(DumpOf(data).at(0), HasSubstr("<CData Format="));
    }

    // Names that cannot be analysed in the first place: a uuid that is no PLMID, a path with an
    // empty relative name, one whose relative name is not an encoded path, and an encoded path
    // without steps.
    for (const Name& name : {MakeName("no id", "", "QORPLMIDLocator", ""), MakeName("o", "", "VOLocator", ""),
                             MakeName("o", kStep, "VOLocator", ""), PathName(0)}) {
        QORPLMID target;
        EXPECT_EQ(QORLinkNameCData().InitFromLinkName(*name, QORLinkNameCData::ComplementaryWithPLMID, nullptr, target),
                  E_FAIL);
    }
}

}  // namespace
}  // namespace varnholt::test
