/*
 * Checks how stream descriptor keys, each made of a format, a role and a name, are converted,
 * validated, ordered and printed, and how a definition swaps its synchronized secondaries. Tables
 * of keys run through the validity check, either against the rules alone or against the
 * declarations as well. A log capture accompanies several checks, because a refusal under the
 * rules must leave a record while the silent level must leave none. One fixture turns on a session
 * switch before its set-up and asks about keys under it.
 */
#include "support/SessionTest.h"
#include "support/platform/FreshProcess.h"
#include "support/platform/Reports.h"
#include "varnholt/platform/identifiers/QORIxoDevStatus.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorDefinition.h"

namespace varnholt::test {
namespace {

using Format = QORTyxStreamDescriptorFormat;
using Key = QORTyxLoadableDataUniqueKey;
using Keys = SessionTest;

Key MakeKey(const char* format, const char* role, const char* name = "")
{
    return {QORQuvKeyString(format), role, name};
}

TEST(Formats, ConvertToNumbersAndNames)
{
    Format format;
    // A number outside the known formats fails and leaves the format at Unknown.
    EXPECT_EQ(format.FromInteger(10), E_FAIL);
    EXPECT_EQ(format, QORTyxStreamDescriptorFormat_Unknown);

    EXPECT_EQ(S_OK, QORTyxGetFormatFromString("Jpeg_thumbnail", format));
    EXPECT_EQ(format, QORTyxStreamDescriptorFormat_JpegThumbnail);
    EXPECT_EQ(static_cast<int>(format), 6);

    // Starts at 1 so that the 0 expected below proves that ToInteger writes its output even when
    // it fails.
    int digit = 1;
    // This spelling is accepted as a format that has a name but no number, unlike "Jpeg_thumbnail"
    // above, which resolves to 6.
    EXPECT_EQ(S_OK, QORTyxGetFormatFromString("authoring", format));
    EXPECT_EQ(format.ToInteger(digit), E_FAIL);
    EXPECT_EQ(digit, 0);
    EXPECT_EQ(format.GetName(), "authoring");
    for (const char* invalid : {"0", "9", "12", ""})
        EXPECT_FALSE(QORTyxIsValidStreamDescriptorFormat(QORQuvKeyString(invalid))) << invalid;
}

TEST_F(Keys, FollowTheRulesOfTheirFormat)
{
    // The same role or name can be right for one format and wrong for another: ALTERNATIVE with a
    // name passes for "2" but not for "1", and "2" with ALTERNATIVE fails once the name is left
    // out.
    const std::pair<Key, bool> cases[] = {
        {Key(), true},
        {MakeKey("1", "", "name"), true},
        {MakeKey("1", "ALTERNATIVE", "name"), false},
        {MakeKey("2", "ALTERNATIVE", "name"), true},
        {MakeKey("2", "ALTERNATIVE"), false},
        {MakeKey("1", "EXTENDED"), false},
        {MakeKey("1", "Archive"), false},
        {MakeKey("3", ""), false},
        {MakeKey("3", "DefaultVisuRep"), true},
        {MakeKey("5", "", "name"), true},
        {MakeKey("9", "", "name"), false},
        {MakeKey("custom", ""), true},
        {MakeKey("custom", "", "name"), false},
        {MakeKey("Authoring", "ZYREXGub"), false},
    };
    LogCapture log;
    for (const auto& [key, valid] : cases) {
        // Cleared for each key, so the check on the records below concerns this key alone.
        log.Clear();
        EXPECT_EQ(key.IsValid(QORTyxKeyCheck::Rules), valid) << key.GetKeyAsString();
        EXPECT_EQ(log.Records().empty(), valid);
    }
    // Reads the record left by the last row of the table, since the log is cleared only at the
    // start of a round. A row added after it would break this check.
    EXPECT_TRUE(log.Contains(R"(Invalid QORTyxLoadableDataUniqueKey: ("Authoring","ZYREXGub",""))"));
}

/// With streams on entities, an archive of a custom format names an entity's stream, which the dictionary never
/// declares.
/// Which keys have no meaningful name is settled at the first question of the process, which comes in a fresh one.
class KeysOfEntities : public SessionTest {
protected:
    void SetUp() override
    {
        // Set before the base set-up, so that whatever the base builds is built with the switch
        // on.
        QORIxoDevStatus::env().streamsOnEntities = true;
        SessionTest::SetUp();
    }
};

TEST_F(KeysOfEntities, AnArchiveOfACustomFormatNeedsAName)
{
    EXPECT_IN_A_FRESH_PROCESS({
        const std::pair<Key, bool> cases[] = {
            {MakeKey("custom", "Archive", "name"), true}, {MakeKey("custom", "Archive"), false},
            {MakeKey("1", "Archive", "name"), false},     {MakeKey("5", "Archive", "name"), false},
            {MakeKey("custom", "", "name"), false},
        };
        LogCapture log;
        for (const auto& [key, valid] : cases) {
            EXPECT_EQ(key.IsValid(QORTyxKeyCheck::Rules), valid) << key.GetKeyAsString();
            // Must agree with the rules even for the named archive, which has no declaration to be
            // found.
            EXPECT_EQ(key.IsValid(QORTyxKeyCheck::DeclaredSilently), valid) << key.GetKeyAsString();
        }
        EXPECT_TRUE(MakeKey("1", "", "name").IsPersistencyNameMeaningLess());
    });
}

TEST_F(Keys, MustBeDeclaredWhenAsked)
{
    LogCapture log;
    EXPECT_TRUE(Key::AuthoringVisu().IsValid(QORTyxKeyCheck::Declared));
    Key* key = nullptr;
    // The rules alone accept a custom format without role and name, so this failure comes from the
    // missing declaration. The pointer must stay null and the log empty.
    EXPECT_EQ(Key::Create(key, QORQuvKeyString("custom"), "", QORTyxKeyCheck::DeclaredSilently), E_FAIL);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(log.Text(), "");
}

TEST_F(Keys, OrderByFormatThenRoleThenName)
{
    // Role and name are both greater on the left, so only the format can decide. The next two
    // lines let the role and then the name decide.
    EXPECT_LT(MakeKey("1", "z", "z"), MakeKey("2", "a", "a"));
    EXPECT_LT(MakeKey("1", "a", "z"), MakeKey("1", "b", "a"));
    EXPECT_GT(MakeKey("1", "a", "b"), MakeKey("1", "a", "a"));
    // An empty name still leaves its separator, hence the trailing plus.
    EXPECT_EQ(Key::AuthoringZYREXGub().GetKeyAsString(), "Authoring+ZYREXGub+");
    EXPECT_TRUE(MakeKey("2", "", "name").IsPersistencyNameMeaningLess());
    EXPECT_FALSE(MakeKey("1", "EXTENDED", "name").IsPersistencyNameMeaningLess());
    EXPECT_FALSE(Key::JpegThumbnail().IsPersistencyNameMeaningLess());
}

TEST_F(Keys, DeclaredSecondariesComeBackAfterRepeatedOverrides)
{
    const auto define = [](const Key& key, const char* lateType) {
        return QORMakeRef<QORTyxStreamDescriptorDefinition>(QORTyxStreamDescriptorDefinitionQualifiers(key, lateType),
                                                            false, QORFullLoad);
    };
    const auto authoring = define(Key::Authoring(), "Sketch");
    const auto declared = define(Key::AuthoringVisu(), "declared");
    const auto other = define(Key::AuthoringVisu(), "other");
    authoring->SetSynchronizedWith(*declared);

    authoring->OverrideSynchronizedWith(*other);
    // The second override must not take the first one for the declared state, or the restore below
    // would bring back the override instead of the declared secondary.
    authoring->OverrideSynchronizedWith(*other);
    EXPECT_THAT(authoring->GetSynchronizedDefinitions(nullptr), testing::ElementsAre(other));
    EXPECT_TRUE(other->IsExternallySynchronized());

    authoring->RestoreSynchronizedWith();
    EXPECT_THAT(authoring->GetSynchronizedDefinitions(nullptr), testing::ElementsAre(declared));
}

}  // namespace
}  // namespace varnholt::test
