/*
 * Tests the checksum worked out from a component's relations, the comparison of two such
 * checksums, and the check that decides which stored relations can be kept. A checksum is built
 * once, either from the component's own view or from an import format over a list of relation
 * pointers. The comparator takes two built checksums and finds their differences only when it is
 * asked whether they are the same. The recovery check takes a component's identifier and a list,
 * and judges the list by the declarations of the component's type. The lists hold pointers, so the
 * relations have to outlive them.
 */
#include "support/RelationTest.h"
#include "varnholt/base/reporting/QORTyxLinkInfoDumper.h"
#include "varnholt/platform/dictionary/TrelmIDicMgr.h"
#include "varnholt/platform/identifiers/QORPLMID_STREAM.h"
#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/storage/QORStorage.h"
#include "varnholt/relations/formats/QORTyxRelationalStream.h"
#include "varnholt/relations/recovery/QORTyxRelationalCheckAndRecovery.h"
#include "varnholt/relations/recovery/QORTyxRelationalCheckSum.h"

namespace varnholt::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using Relations = std::vector<QORPLMSemanticRelation>;

// The 49 dashes that close a dumped checksum; a comparator's dump shows the same line indented by
// three spaces.
const std::string kRule(49, '-');

// Turns the dump's own string type into std::string, so that the matchers can compare it with
// plain literals.
std::vector<std::string> Lines(const std::vector<QORUnicodeString>& dump)
{
    return {dump.begin(), dump.end()};
}

/// Checksums of stored relations of A, and of the relations that A holds.
class CheckSum : public RelationTest {
protected:
    // Fills the list with pointers into m_stored and builds from a format over that list. The list
    // is only appended to, so a test with several sets of relations empties it between them.
    HRESULT BuildStored(QORTyxRelationalCheckSum& checkSum, Relations relations)
    {
        m_stored = std::move(relations);
        // Goes by reference because the list takes the address of each element of m_stored; a loop
        // copy would be gone after its turn.
        for (QORPLMSemanticRelation& relation : m_stored)
            m_list.Append(&relation);
        QORTyxRelationalImportFormat_SRList format(m_list);
        return checkSum.BuildFromFormat(m_a.GetPLMID(), format);
    }

    // A relation of the default role that names the id of another relation. A set is valid only if
    // it also holds the named id.
    static QORPLMSemanticRelation Linked(std::uint32_t id, const QORComponentId& target, std::uint32_t linked)
    {
        return Stored(id, target, "Default", {.linkedId = linked});
    }

    // Holds the relations that m_list points to; declared before the list, it is destroyed after
    // it.
    Relations m_stored;
    QORListPtrQORPLMSemanticRelation m_list;
};

// Tells a set that was read but is inconsistent from one that could not be read. A repeated id or
// a dangling link still builds with S_OK and is merely invalid, while an id 0 or an undeclared
// role fails the build and counts as corrupted metadata. An empty set is valid.
TEST_F(CheckSum, StoredRelationsAreValidWithDistinctKnownIdsOnly)
{
    struct Case {
        const char* name;
        Relations relations;
        HRESULT built;
        bool valid;
        bool corrupted;
    };
    const Case cases[] = {
        {"distinct", {Stored(1, m_b), Stored(2, m_c)}, S_OK, true, false},
        {"a link to one that is there", {Stored(1, m_b), Linked(2, m_c, 1)}, S_OK, true, false},
        {"none", {}, S_OK, true, false},
        {"a repeated id", {Stored(1, m_b), Stored(1, m_c)}, S_OK, false, false},
        {"a link to one that is not there", {Stored(1, m_b), Linked(2, m_c, 7)}, S_OK, false, false},
        {"an id 0", {Stored(0, m_b)}, E_INVALIDARG, false, true},
        {"an undeclared role", {Stored(1, m_b), Stored(2, m_c, "NoSuchRole")}, E_INVALIDARG, false, true},
    };
    for (const Case& row : cases) {
        QORTyxRelationalCheckSum checkSum;
        // Without this, the entries of the previous row would be counted again in this one.
        m_list.RemoveAll();
        EXPECT_EQ(BuildStored(checkSum, row.relations), row.built) << row.name;
        EXPECT_EQ(checkSum.IsValid(), row.valid) << row.name;
        EXPECT_EQ(checkSum.AreMetadatasCorrupted(), row.corrupted) << row.name;
        // A second build is refused even when the first one failed, so a checksum object serves
        // for one attempt.
        EXPECT_EQ(BuildStored(checkSum, {}), E_UNEXPECTED) << row.name;
    }
}

TEST_F(CheckSum, ARepeatedIdIsDumpedAndIsAnExtraEntryAgainstTheView)
{
    ImportStored(m_a, {Stored(1, m_b)});
    QORTyxRelationalCheckSum view, stored;
    ASSERT_EQ(view.BuildFromComponent(m_a), S_OK);
    EXPECT_EQ(view.BuildFromComponent(m_a), E_UNEXPECTED);
    // Id 1 occurs once in the view and twice here. The build succeeds all the same; the repetition
    // shows in the validity and in the dump.
    ASSERT_EQ(BuildStored(stored, {Stored(1, m_b), Stored(1, m_c)}), S_OK);

    // A report's dumper of a checksum or a comparator holds just the lines that the object gives of itself.
    const auto dumpOf = [](const QORTyxLinkInfoDumper& dumper) {
        QORListValQORUnicodeString lines;
        dumper.Dump(lines);
        return lines.Items();
    };
    std::vector<QORUnicodeString> dump = dumpOf(stored);
    // The repeated relation counts towards the 2 and gets a line of its own, marked as duplicated.
    EXPECT_THAT(Lines(dump),
                ElementsAre("Dump of QORTyxRelationalCheckSum : ", kRule, "*** WARNING *** : INVALID CHECK SUM !!!!",
                            " NUMBER OF RELATIONS=2", "IDRel=1 Role=Default Category=Reference",
                            "IDRel=1 Role=Default Category=Reference Error=Duplicated Entry", kRule));

    QORTyxRelationalCheckSumComparator comparator(view, stored);
    // Has to come before the dump below, since this question is what makes the comparator work out
    // its differences.
    EXPECT_FALSE(comparator.IsSame());
    dump = dumpOf(comparator);
    const std::vector<std::string> expected = {"Extra Entries : ",     "   IDRel=1",
                                               "Base Checksum : ",     "   IDRel=1 Role=Default Category=Reference",
                                               "Compared Checksum : ", "   " + kRule};
    // Asks only that these lines occur, in whatever order and among others.
    EXPECT_THAT(Lines(dump), testing::IsSupersetOf(expected));
    // The one id of the view is also stored, so the surplus runs in one direction only.
    EXPECT_THAT(Lines(dump), testing::Not(Contains("Missing Entries : ")));

    // The front of m_stored is still the first relation of the last build, IDRel 1. Its report
    // must be a header followed by the object's own lines.
    const QORPLMSemanticRelationData& data = m_stored.front().GetSRData();
    std::vector<std::string> expectedData = {"Dump of QORPLMSemanticRelationData : "};
    for (const QORUnicodeString& line : data.GetUnicodeDump())
        expectedData.push_back(line.ToStdString());
    EXPECT_EQ(Lines(dumpOf(data)), expectedData);
}

// Only ids decide whether two checksums are the same. In the second row the order is swapped and
// relation 1 changes its role to Import, yet nothing differs.
TEST_F(CheckSum, ViewsWithTheSameIdsAreTheSameWhateverTheirRoles)
{
    struct Case {
        const char* name;
        Relations view;
        Relations stored;
        bool same;
        std::vector<std::string> differences;
    };
    const Case cases[] = {
        {"both empty", {}, {}, true, {"Checksum are the same."}},
        {"other roles", {Stored(1, m_b), Stored(2, m_c)}, {Stored(2, m_c), Stored(1, m_b, "Import")}, true, {}},
        {"other ids",
         {Stored(1, m_b), Stored(2, m_c)},
         {Stored(1, m_b), Stored(3, m_c)},
         false,
         {"Missing Entries : ", "   IDRel=2", "Extra Entries : ", "   IDRel=3"}},
    };
    for (const Case& row : cases) {
        ASSERT_EQ(ImportStored(m_a, row.view), S_OK) << row.name;
        // New objects for each row, because a built checksum cannot be built again.
        QORTyxRelationalCheckSum view, stored;
        ASSERT_EQ(view.BuildFromComponent(m_a), S_OK);
        m_list.RemoveAll();
        ASSERT_EQ(BuildStored(stored, row.stored), S_OK) << row.name;

        QORTyxRelationalCheckSumComparator comparator(view, stored);
        std::vector<QORUnicodeString> dump;
        comparator.PushUnicodeDump(dump);
        EXPECT_EQ(dump.at(1), "Checksum are the same.") << "nothing is compared before it is asked";

        EXPECT_EQ(comparator.IsSame(), row.same) << row.name;
        // Asked twice on purpose: if the second call added its findings to those of the first, the
        // entries would be listed twice and the lines compared below would shift.
        EXPECT_EQ(comparator.IsSame(), row.same) << row.name;
        dump.clear();
        comparator.PushUnicodeDump(dump);
        const std::vector<std::string> lines = Lines(dump);
        // Skips the first line of the dump and compares as many lines as the row expects: four for
        // the other ids, from "Missing Entries" to "IDRel=3". A row without expected lines checks
        // nothing here.
        EXPECT_EQ(std::vector(lines.begin() + 1, lines.begin() + 1 + std::ssize(row.differences)), row.differences)
            << row.name;
    }
}

TEST_F(CheckSum, GivesTheFormatItsOwnActorBackWhetherOrNotItCanBeRead)
{
    // Does nothing, as only its address matters: the format must hold the same actor after the
    // build as before it.
    struct Actor : QORPLMIDCompatibilityActor {
        HRESULT Adapt(QORUnicodeString&, QORPLMTypeH&, const QORPLMID_Any&) override { return S_OK; }
    } actor;

    QORTyxRelationalImportFormat_SRList list(m_list);
    QORRef<QORILockBytes2> memory;
    EXPECT_EQ(S_OK, QORCreateMemILockBytes(memory));
    QORStoragePtr root;
    EXPECT_EQ(S_OK, QORStorage::OpenRootStg(memory.Get(), STGM_READWRITE, root));
    const QORRef<QORTyxVirtualStorage> storage = QORTyxVirtualStorage::CreateOnQORStorage(*root);
    // The storage was just created in memory and has no such stream, which gives a format that
    // cannot be read beside the list, which can.
    QORTyxRelationalImportFormat_QORStream missing(storage, STGM_READ, "no such stream");

    for (QORTyxRelationalImportFormat* format :
         {static_cast<QORTyxRelationalImportFormat*>(&list), static_cast<QORTyxRelationalImportFormat*>(&missing)}) {
        format->SetCompatibilityActor(&actor);
        QORTyxRelationalCheckSum checkSum;
        static_cast<void>(checkSum.BuildFromFormat(m_a.GetPLMID(), *format));  // only the actor is checked here
        EXPECT_EQ(format->GetCompatibilityActor(), static_cast<QORPLMIDCompatibilityActor*>(&actor));
    }
}

/// Stored relations against the declarations of their component's type.
class RelationalCheck : public RelationTest {
protected:
    void SetUp() override
    {
        RelationTest::SetUp();
        // The last value tells whether a component may have several relations of the kind: "One"
        // allows a single Default relation, "Many" any number of Import relations.
        EXPECT_EQ(S_OK, GetTrelmIDicMgr()->DeclareRelation(PLMType_CoreReference,
                                                           {"One", {"", "Default", "Reference"}, false}));
        EXPECT_EQ(S_OK, GetTrelmIDicMgr()->DeclareRelation(PLMType_CoreReference,
                                                           {"Many", {"", "Import", "Reference"}, true}));
        m_part = m_product.CreateReference("Part");
    }

    QORComponentId m_part;
};

// Of several relations of a single kind the one with the highest id is kept: from 4, 9 and 2 only
// 9 stays, though it is neither first nor last in the list. Relations of undeclared kinds are
// dropped, and either loss makes the set invalid.
TEST_F(RelationalCheck, KeepsWhatTheDeclarationsAllowAndOnlyWhenAskedTo)
{
    struct Case {
        const char* name;
        Relations relations;
        bool valid;
        std::vector<std::uint32_t> kept;
    };
    const Case cases[] = {
        {"none", {}, true, {}},
        {"one of a single kind", {Stored(3, m_b)}, true, {3}},
        {"several of a single kind", {Stored(4, m_a), Stored(9, m_b), Stored(2, m_c)}, false, {9}},
        {"several of a multiple kind", {Stored(4, m_a, "Import"), Stored(2, m_b, "Import")}, true, {4, 2}},
        {"an undeclared kind", {Stored(1, m_a), Stored(6, m_c, "Input"), Stored(7, m_c, "NoSuchRole")}, false, {1}},
    };
    for (const Case& row : cases) {
        QORListPtrQORPLMSemanticRelation list;
        // A copy, because the list takes pointers to relations that are not const, while the rows
        // are.
        Relations relations = row.relations;
        for (QORPLMSemanticRelation& relation : relations)
            list.Append(&relation);

        QORTyxRelationalCheckAndRecovery check(m_part.GetPLMID(), list);
        // Without recovery the check only gives its verdict and leaves no list behind; the verdict
        // must be the same in the second run, with recovery.
        ASSERT_EQ(check.RecoverSRs(false), S_OK);
        EXPECT_EQ(check.IsValid(), row.valid) << row.name;
        EXPECT_EQ(check.GetRecoveredSRs(), nullptr) << row.name;

        ASSERT_EQ(check.RecoverSRs(true), S_OK);
        EXPECT_EQ(check.IsValid(), row.valid) << row.name;
        std::vector<std::uint32_t> kept;
        if (const QORListPtrQORPLMSemanticRelation* recovered = check.GetRecoveredSRs()) {
            for (const QORPLMSemanticRelation* relation : *recovered)
                kept.push_back(relation->GetSRData().GetIDRel());
        }
        // Both sides are sorted, so the order in which relations are recovered is left open.
        std::ranges::sort(kept);
        std::vector<std::uint32_t> expected = row.kept;
        std::ranges::sort(expected);
        EXPECT_EQ(kept, expected) << row.name;
    }
}

// With no declarations to go by, the check falls back on two rules. Two context relations may
// stand side by side if they lead to the same component, as with m_b twice, but not if they lead
// to m_b and m_c.
TEST_F(RelationalCheck, ATypeWithoutDeclarationsWantsDistinctIdsAndOneContext)
{
    struct Case {
        const char* name;
        Relations relations;
        bool valid;
    };
    const Case cases[] = {
        {"distinct ids", {Stored(1, m_b), Stored(2, m_b)}, true},
        {"one context twice", {Stored(1, m_b, "Context"), Stored(2, m_b, "Context")}, true},
        {"a repeated id", {Stored(1, m_b), Stored(1, m_c)}, false},
        {"two contexts", {Stored(1, m_b, "Context"), Stored(2, m_c, "Context")}, false},
    };
    for (const Case& row : cases) {
        QORListPtrQORPLMSemanticRelation list;
        Relations relations = row.relations;
        for (QORPLMSemanticRelation& relation : relations)
            list.Append(&relation);

        QORTyxRelationalCheckAndRecovery check(m_a.GetPLMID(), list);
        ASSERT_EQ(check.RecoverSRs(true), S_OK);
        EXPECT_EQ(check.IsValid(), row.valid) << row.name;
        EXPECT_EQ(check.GetRecoveredSRs(), nullptr) << row.name << ": nothing is recovered for such a type";
    }
}

}  // namespace
}  // namespace varnholt::test
