/*
 * Follows the relations of a component through their two stored forms, a relational stream and the
 * record interface that receives single changes. The stream tests write a component, alter or
 * replace the octets, and read them into a component to see which relations arrive. The recovery
 * tests compare the view in memory with the stream or with the declared relation types, and show
 * that a component repaired this way can no longer be written. The last test saves through a
 * noting record and compares the calls it got.
 */
#include "support/RelationalStreamTest.h"
#include "support/platform/FreshProcess.h"
#include "varnholt/platform/components/QORIPLMRecord.h"
#include "varnholt/platform/dictionary/TrelmIDicMgr.h"
#include "varnholt/relations/formats/QORTyxRelationalRecordFormat.h"
#include "varnholt/relations/recovery/QORTyxComponentRecovery.h"
#include "varnholt/relations/recovery/QORTyxRelationalCheckSum.h"
#include "varnholt/relations/tables/QORTyxComponentTablesMediator.h"

#include <cstdlib>

namespace varnholt::test {
namespace {

using testing::ElementsAre;
using namespace std::string_literals;
using stored::Counted;

class RelationalStream : public RelationalStreamTest {
protected:
    // Builds a version 1 stream: the mark, the version, then 'R' with target, two role names and
    // the properties, and 'e' as the end. The properties have no length of their own, so their
    // layout has to be known from the version they start with.
    std::string OlderStream(const std::string& properties) const
    {
        return "\1#*R\1\0R"s + Counted(Block(m_b.GetPLMID())) + Counted("Default") + Counted("Reference") + properties
               + "e";
    }
};

TEST_F(RelationalStream, HoldsARecordForEachValidRelationOrIsNotThere)
{
    ComponentLink& source = Link(m_a, m_b);
    ASSERT_EQ(Write(m_a), S_OK);
    EXPECT_EQ(Bytes(), StreamOf(Block(m_b.GetPLMID()), Export(m_a)[0]));

    // With its one relation garbaged the component has nothing to store, and the existing stream
    // is removed instead of being left empty. Reading a missing stream counts as success.
    EXPECT_EQ(source.Link().Garbage(), S_OK);
    ASSERT_EQ(Write(m_a), S_OK);
    EXPECT_EQ(Bytes(), "no stream");
    EXPECT_EQ(Read(m_c), S_OK);
}

TEST_F(RelationalStream, ReadsEveryOlderRecord)
{
    // Three 32-bit numbers, low octet first: 7, 1 and 0x2A. The first is the id by which the
    // relation is found below, the last its stamp, 42.
    const std::string idAndStamp = "\7\0\0\0\1\0\0\0\x2A\0\0\0"s;
    const std::string tail = "\0\0\0\0"s + Counted("") + "\xFF\xFF\xFF\xFF";
    // Each record starts with its own version. Version 5 adds a 16-bit status in front of the
    // tail: 2 is read as Substituted, while 9 falls back to Unknown and does not fail the read.
    // Versions without that field give Unknown too.
    const std::pair<std::string, QORTyxOccurrenceStatus> cases[] = {
        {"\1\0"s + idAndStamp, QORTyxOccurrenceStatus::Unknown},
        {"\2\0"s + idAndStamp + "\0\0\0\0"s, QORTyxOccurrenceStatus::Unknown},
        {"\4\0"s + idAndStamp + tail, QORTyxOccurrenceStatus::Unknown},
        {"\5\0"s + idAndStamp + "\2\0"s + tail, QORTyxOccurrenceStatus::Substituted},
        {"\5\0"s + idAndStamp + "\x09\0"s + tail, QORTyxOccurrenceStatus::Unknown},
    };
    // The same relation 7 is read into the same component on each turn, so the last case finds
    // Unknown only if reading replaces the status left by the one before.
    for (const auto& [properties, status] : cases) {
        SetBytes(OlderStream(properties));
        ASSERT_EQ(Read(m_a), S_OK) << int{properties[0]};
        EXPECT_EQ(RelationOf(m_a, 7).GetSynchroStamp(), QORQuvAny(42));
        EXPECT_EQ(RelationOf(m_a, 7).GetOccurrenceStatus(), status);
    }
}

TEST_F(RelationalStream, ADamagedStreamImportsNothing)
{
    Link(m_a, m_b);
    Link(m_a, m_c);
    Write(m_a);
    const std::string whole = Bytes();

    // A wrong mark, a stream version 3, an unknown record mark, a record version 6, and a record
    // that breaks off after its second number.
    std::vector<std::string> damaged = {
        "\1#*L\2\0e"s, "\1#*R\3\0e"s, "\1#*R\2\0X"s, OlderStream("\6\0"s), OlderStream("\1\0\7\0\0\0\xFF\xFF\xFF\xFF"s),
    };
    // Cuts the stream at 1, 8, 15 octets and so on. Length 0 is left out. Some cuts fall behind
    // the first relation, which must not be imported either: the stream has to be read completely
    // before anything is taken over.
    for (std::size_t size = 1; size < whole.size(); size += 7)
        damaged.push_back(whole.substr(0, size));
    for (const std::string& bytes : damaged) {
        SetBytes(bytes);
        EXPECT_TRUE(FAILED(Read(m_b))) << testing::PrintToString(bytes);
        EXPECT_TRUE(Ids(m_b).empty());
    }
}

TEST_F(RelationalStream, ARecordWhoseDataCannotBeUnderstoodIsReadAndRefusedAtItsTurn)
{
    Link(m_a, m_b);
    Link(m_a, m_c);
    const std::vector<QORPLMSemanticRelation> relations = Export(m_a);
    ASSERT_EQ(relations.size(), 2u);
    QORBinary data;
    EXPECT_EQ(S_OK, relations[1].GetSRData().Marshalling(data));
    // A version 2 record is the target and the data, each with its length. The reader can
    // therefore step over data it does not understand.
    const auto record = [](std::string_view target, std::string_view data) {
        return "R"s + Counted(target) + Counted(data);
    };

    // The middle record has a sound frame but meaningless data, so the stream as a whole is
    // readable and Read succeeds, unlike with a damaged stream. The relation before it is kept.
    SetBytes("\1#*R\2\0"s + record(Block(m_c.GetPLMID()), AsChars(data)) + record(Block(m_b.GetPLMID()), "\x7F")
             + record(Block(m_c.GetPLMID()), AsChars(data)) + "e");
    EXPECT_EQ(Read(m_b), S_OK);
    EXPECT_THAT(Ids(m_b), ElementsAre(relations[1].GetSRData().GetIDRel())) << "the import stops at the one refused";
}

TEST_F(RelationalStream, AViewThatDiffersIsReadAgainAndCannotBeExported)
{
    ImportStored(m_a, {Stored(1, m_b), Stored(2, m_c)});
    Write(m_a);
    // View and stream agree at this point, so the check must not engage recovery.
    QORTyxComponentRecovery::CheckRelationalViewAgainstStream(m_a, *m_storage);
    EXPECT_FALSE(Table(m_a).GetMediator().IsRecoveryEngaged());

    // The view now holds 1 and 3 while the stream still holds 1 and 2. The stream wins, and the
    // view is filled from it again; from then on the component refuses to be exported.
    ImportStored(m_a, {Stored(1, m_b), Stored(3, m_c)});
    QORTyxComponentRecovery::CheckRelationalViewAgainstStream(m_a, *m_storage);
    EXPECT_THAT(Ids(m_a), ElementsAre(1, 2));
    EXPECT_EQ(Write(m_a), E_ACCESSDENIED);

    // The relations were imported without links, so this check finds none valid and removes them
    // both.
    QORTyxComponentRecovery::CheckRelationsHaveValidLinks(&Table(m_a));
    EXPECT_TRUE(Ids(m_a).empty());
    EXPECT_EQ(Table(m_a).GetMediator().GetRecovery(), QORIxoRelationalRecovery::RelationsGarbaged);
}

TEST_F(RelationalStream, AStreamThatCannotBeReadLeavesTheViewAlone)
{
    ImportStored(m_a, {Stored(1, m_b)});
    // The record mark 'X' makes the stream unreadable. The view must not be emptied in favour of a
    // stream that yields nothing.
    SetBytes("\1#*R\2\0X"s);
    QORTyxComponentRecovery::CheckRelationalViewAgainstStream(m_a, *m_storage);
    EXPECT_THAT(Ids(m_a), ElementsAre(1));
}

TEST_F(RelationalStream, RecoveryKeepsWhatTheTypeDeclares)
{
    // The environment variable and the declared relation types affect the whole process, so a
    // separate one keeps them away from other tests. "One" allows a single relation: of 1 and 5,
    // the one with the higher id, 5, stays. "Many" allows several, so 2 and 3 both stay. 4 and 6
    // have roles the type does not declare and are dropped. The write is refused because recovery
    // has changed the component.
    EXPECT_IN_A_FRESH_PROCESS({
        setenv("ComponentRecovery", "1", 1);
        EXPECT_EQ(S_OK, GetTrelmIDicMgr()->DeclareRelation(PLMType_CoreReference,
                                                           {"One", {"", "Default", "Reference"}, false}));
        EXPECT_EQ(S_OK, GetTrelmIDicMgr()->DeclareRelation(PLMType_CoreReference,
                                                           {"Many", {"", "Import", "Reference"}, true}));
        const QORComponentId part = m_product.CreateReference("Part");

        ASSERT_EQ(ImportStored(part, {Stored(1, m_a), Stored(5, m_b), Stored(2, m_a, "Import"),
                                      Stored(3, m_b, "Import"), Stored(4, m_c, "Input"), Stored(6, m_c, "NoSuchRole")}),
                  S_OK);
        EXPECT_THAT(Ids(part), ElementsAre(5, 2, 3));
        EXPECT_EQ(Write(part), E_ACCESSDENIED);
    });
}

/// A record that notes what it is told.
struct Record : QORIPLMIntegRecordWrite {
    HRESULT GetSaveOptions(const QORUnicodeString&, SaveOptions& options) override
    {
        // Asks for single changes instead of the full list, which takes effect once the component
        // has been saved.
        options.incremental = true;
        return S_OK;
    }
    HRESULT AddSemanticRelation(const QORPLMSemanticRelation& added) override
    {
        return Note("add", added.GetSRData().GetIDRel());
    }
    HRESULT UpdateSemanticRelation(const QORPLMSemanticRelation& updated) override
    {
        return Note("update", updated.GetSRData().GetIDRel());
    }
    HRESULT RemoveSemanticRelation(QORPLMSemanticRelationId id) override { return Note("remove", id); }
    HRESULT WriteSemanticRelations(const QORListPtrQORPLMSemanticRelation& all) override
    {
        return Note("write", all.Size());
    }

    HRESULT Note(const char* what, std::int64_t number)
    {
        // The parentheses make the right side a string first; two character pointers could not be
        // added.
        calls.push_back(what + (" " + std::to_string(number)));
        return S_OK;
    }
    std::vector<std::string> calls;
};

using RelationalRecord = RelationTest;

TEST_F(RelationalRecord, AStoredComponentSavesOnlyWhatHasChanged)
{
    // Each save uses a new record, so the returned calls belong to that save alone. MarkSaved
    // makes the present state the base against which the next save finds its changes.
    const auto save = [&] {
        Record record;
        QORTyxRelationalExportFormat_PLMRecord format(record);
        EXPECT_EQ(QORTyxComponentOpenSaveHelper::SaveRelationalView(m_a, format), S_OK);
        EXPECT_EQ(S_OK, m_product.MarkSaved(m_a));
        return record.calls;
    };

    ComponentLink& removed = Link(m_a, m_b);
    ComponentLink& kept = Link(m_a, m_c);
    // The first save has no earlier state to compare with and writes both relations at once; the
    // second finds nothing changed and makes no call.
    EXPECT_THAT(save(), ElementsAre("write 2"));
    EXPECT_THAT(save(), ElementsAre());

    EXPECT_EQ(removed.Link().Remove(), S_OK);
    Link(m_a, m_b, {"Import"});
    // The new relation gets id 3, not the freed 1, and the removal is reported before the
    // addition.
    EXPECT_THAT(save(), ElementsAre("remove 1", "add 3"));
    kept.Synchronize();
    EXPECT_THAT(save(), ElementsAre("update 2"));
}

}  // namespace
}  // namespace varnholt::test
