/*
 * Exercises the features of a part, the links between them and the history that undoes and redoes
 * their changes. Features live in the container of their document and are found by key, number or
 * alias; a link is stored in its feature under an attribute name and may reach into another
 * document. Most tests build documents, change them, often inside commands opened with Begin, then
 * save, restart the session and read the files back, so the same state is checked in memory and
 * after a reading. Several compare the real objects with a simple model that makes the same
 * changes.
 */
#include "support/SessionTest.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/host/modeler/FeatureContainer.h"
#include "varnholt/host/modeler/History.h"
#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/naming/meta_data/QORTyxLinkMetaData.h"
#include "varnholt/naming/meta_data/QORTyxRelationMetaData.h"
#include "varnholt/naming/services/QORITyxComponentObject.h"
#include "varnholt/naming/solvers/LinkResolutionCodes.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/platform/components/QORIComponent.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <random>
#include <ranges>
#include <span>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace varnholt::test {
namespace {

using Features = SessionTest;
using host::FeatureKey;
using host::FeatureLink;

TEST_F(Features, ALinkToAFeatureThatItsFileNeverKeptReachesNoOtherFeatureOfThatNumber)
{
    QORDocument& part = NewDocument();
    AddFeature(part, "kept");
    SaveAs(part, "part.QORPart");
    // Added after the save, so the file does not know it, although it has taken a number: "kept"
    // has 1 and this one 2.
    Feature& unsaved = AddFeature(part, "unsaved", 1);
    const std::uint32_t number = unsaved.GetNumber();
    QORDocument& assembly = NewDocument("QORProduct");
    // The saved assembly thus holds a link to a feature that no file contains.
    ASSERT_EQ(AddFeature(assembly, "joint").SetLink("bolt", &unsaved), S_OK);
    SaveAs(assembly, "assembly.QORProduct");
    RestartSession();

    // The part is read as its file has it, and gives the next number to a new feature.
    Feature& later = AddFeature(Open("part.QORPart"), "later", 2);
    // The number is the same again, yet the link must not reach this feature. Number alone cannot
    // tell the two apart; the generation in the key can.
    EXPECT_EQ(later.GetNumber(), number);
    EXPECT_EQ(Follow(GetFeature(Open("assembly.QORProduct"), "joint"), "bolt"), nullptr);
}

TEST_F(Features, KeepTheirKeysThroughASave)
{
    QORDocument& part = NewDocument();
    Feature& feature = AddFeature(part, "f", 1, &AddFeature(part, "parent"));
    const FeatureKey key = feature.GetKey();
    // 0 is the value of a key that has no generation, as in the older form, so a real feature must
    // never carry it.
    EXPECT_NE(key.generation, 0u);
    SaveAs(part, "part.QORPart");
    RestartSession();

    FeatureContainer& read = *FeatureContainer::Of(Open("part.QORPart"));
    ASSERT_NE(read.FindFeature(key), nullptr);
    EXPECT_EQ(read.FindFeature(key)->GetAlias(), "f");
    EXPECT_EQ(read.FindFeature(FeatureKey{key.number}), read.FindFeature(key)) << "a key without generation";
    // A generation that is given has to match. Were the number enough here, an old link could land
    // on a different feature that later received that number.
    EXPECT_EQ(read.FindFeature(FeatureKey{key.number, key.generation + 1}), nullptr);
    EXPECT_NE(AddFeature(*read.GetDocument(), "g").GetKey().generation, key.generation)
        << "a new life of the container";
}

// A feature is named inside its parent, and at the top inside its container, whose link is the root of the family:
// in whichever order the links of features of two parts are made, each names its feature from its own context.
TEST_F(Features, AreNamedInsideTheirParentsAndAtTheTopInsideTheirContainers)
{
    QORDocument& part = NewDocument();
    Feature& body = AddFeature(part, "body");
    Feature& hole = AddFeature(part, "hole", 0, &body);
    Feature& thread = AddFeature(part, "thread", 0, &hole);
    QORDocument& other = NewDocument();
    Feature& plate = AddFeature(other, "plate");
    // Gives the object inside which a feature is named: the parent for an inner feature, and an
    // object of the container for one at the top.
    const auto context = [](Feature& feature) { return feature.GetNamingContext(QORILinkableObject::ClassName()); };
    ASSERT_TRUE(context(body) && context(plate));
    EXPECT_EQ(context(hole).Get(), QORILinkableObject_var(&body).Get());
    EXPECT_NE(context(body).Get(), context(plate).Get());
    for (Feature* feature : {&body, &plate}) {
        // The pointer is lent without a reference, so it is not released here, unlike the smart
        // pointer that the lambda returns.
        QORBaseUnknown* lent = nullptr;
        EXPECT_TRUE(feature->LendLinkableContext(lent));
        EXPECT_EQ(lent, context(*feature).Get());
    }

    const auto link = [](Feature& feature) { return QORSymbolicLink::create(&feature); };
    // "thread" comes first, while neither of its parents has a link yet, so making its link has to
    // bring about theirs. The repeats ask for links that exist already.
    for (Feature* feature : {&thread, &plate, &hole, &body, &plate, &thread})
        ASSERT_NE(link(*feature), nullptr);
    for (Feature* feature : {&body, &plate}) {
        QORSymbolicLink* const root = QORSymbolicLink::Locate(context(*feature).Get());
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->GetRootFather(), root);
        EXPECT_EQ(link(*feature)->GetRootFather(), root);
    }
    EXPECT_EQ(link(hole)->GetRootFather(), link(body)->GetRootFather());
    EXPECT_EQ(link(thread)->GetRootFather(), link(body)->GetRootFather());
    // True if the first name starts with the whole of the second and goes on after it. Equal names
    // do not count, because a child has to add a step to its father's name.
    const auto extends = [](_SHAREDSEQUENCE_octet name, _SHAREDSEQUENCE_octet father) {
        return name.size() > father.size() && std::ranges::equal(name.first(father.size()), father);
    };
    EXPECT_TRUE(extends(link(hole)->GetRn(), link(body)->GetRn()));
    EXPECT_TRUE(extends(link(thread)->GetRn(), link(hole)->GetRn()));
    // Both features lie one step below their containers, so names built from steps of the same
    // form have the same length.
    EXPECT_EQ(link(body)->GetRn().size(), link(plate)->GetRn().size());
    // Each step is the feature's identifier, which the link writes without a sequence of its own.
    for (Feature* feature : {&body, &hole, &thread, &plate}) {
        _SEQUENCE_octet identifier;
        // Starts as true so that the false expected below must have been written by the call.
        bool hasUuid = true;
        feature->GetIdentifier(identifier, hasUuid);
        EXPECT_FALSE(hasUuid);
        // 16 octets leave room to spare, as the longer form of an identifier takes 9.
        std::array<std::uint8_t, 16> room{};
        const std::size_t written = feature->WriteIdentifier(room);
        EXPECT_TRUE(std::ranges::equal(std::span(room).first(written), identifier));
        const _SHAREDSEQUENCE_octet name = link(*feature)->GetRn();
        // Strictly longer, because the identifier is the last step and the name of the context has
        // to stand before it.
        ASSERT_GT(name.size(), identifier.size());
        EXPECT_TRUE(std::ranges::equal(name.last(identifier.size()), identifier));
    }
    Feature& joint = AddFeature(NewDocument("QORProduct"), "joint");
    for (Feature* feature : {&thread, &plate, &hole, &body}) {
        const std::string attribute = feature->GetAlias().ConvertToUTF8();
        // The alias of the target doubles as the name of the attribute, so each link gets an
        // attribute of its own.
        ASSERT_EQ(joint.SetLink(QORUnicodeString(attribute.c_str()), feature), S_OK);
        EXPECT_EQ(Follow(joint, attribute.c_str()), feature);
    }
}

TEST_F(Features, AreFoundByNameOldestFirstThroughRenamesRemovalsUndoAndAReading)
{
    host::History history;
    QORDocument& part = NewDocument();
    FeatureContainer& features = *FeatureContainer::Of(part);
    // The three features get the numbers 1, 2 and 3. The age that decides between equal aliases
    // follows these numbers, also after a reading.
    Feature& first = AddFeature(part, "a");
    Feature& inside = AddFeature(part, "b", 0, &first);
    Feature& second = AddFeature(part, "a");
    const auto found = [&](const char* name) { return features.FindFeature(QORUnicodeString(name)); };
    EXPECT_EQ(found("a"), &first) << "the oldest of two";
    EXPECT_EQ(found("b"), &inside) << "inside another";
    EXPECT_EQ(found("c"), nullptr);

    ASSERT_EQ(history.Begin("rename"), S_OK);
    // The rename must move the feature from one name to the other at once: "a" now yields the
    // second feature, which the first had hidden until then.
    first.SetAlias("c");
    EXPECT_EQ(found("a"), &second);
    EXPECT_EQ(found("c"), &first);
    ASSERT_EQ(history.Undo(), S_OK);
    EXPECT_EQ(found("a"), &first);
    EXPECT_EQ(found("c"), nullptr);
    ASSERT_EQ(history.Redo(), S_OK);
    EXPECT_EQ(found("c"), &first);

    ASSERT_EQ(history.Begin("delete"), S_OK);
    ASSERT_EQ(second.Delete(), S_OK);
    EXPECT_EQ(found("a"), nullptr);
    ASSERT_EQ(history.Undo(), S_OK);
    EXPECT_EQ(found("a"), &second);
    ASSERT_EQ(history.Begin("delete the parent"), S_OK);
    // Deleting the parent takes "b" with it, and a single undo has to make both of them findable
    // again.
    ASSERT_EQ(first.Delete(), S_OK);
    EXPECT_EQ(found("c"), nullptr);
    EXPECT_EQ(found("b"), nullptr) << "deleted with its parent";
    ASSERT_EQ(history.Undo(), S_OK);
    EXPECT_EQ(found("b"), &inside);

    SaveAs(part, "part.QORPart");
    RestartSession();
    FeatureContainer& read = *FeatureContainer::Of(Open("part.QORPart"));
    ASSERT_NE(read.FindFeature(QORUnicodeString("c")), nullptr);
    EXPECT_EQ(read.FindFeature(QORUnicodeString("c"))->GetNumber(), 1u);
    ASSERT_NE(read.FindFeature(QORUnicodeString("a")), nullptr);
    EXPECT_EQ(read.FindFeature(QORUnicodeString("a"))->GetNumber(), 3u);
    EXPECT_EQ(read.FindFeature(QORUnicodeString("b"))->GetParent(), read.FindFeature(QORUnicodeString("c")));
    // Number 3 now shares the alias "c" with number 1. It received the name later and is younger
    // as well, so number 1 must still be found, and "a" has no bearer left.
    read.FindFeature(QORUnicodeString("a"))->SetAlias("c");
    EXPECT_EQ(read.FindFeature(QORUnicodeString("c"))->GetNumber(), 1u) << "still the oldest";
    EXPECT_EQ(read.FindFeature(QORUnicodeString("a")), nullptr);
}

/// Three names of attributes in the order of their texts, which play the parts of "a", "b" and "c": names that differ
/// in their first octet, names that differ only past their first eight octets or one of which begins another, and
/// names whose octets pass 127.
class FeatureAttributes : public SessionTest, public ::testing::WithParamInterface<std::array<const char*, 3>> {};

TEST_P(FeatureAttributes, KeepTheLinksOfEachThroughReplacementsRemovalsUndoAndAReading)
{
    const std::array<const char*, 3>& names = GetParam();
    host::History history;
    QORDocument& part = NewDocument();
    Feature* targets[] = {&AddFeature(part, "t0"), &AddFeature(part, "t1"), &AddFeature(part, "t2"),
                          &AddFeature(part, "t3")};
    QORDocument& assembly = NewDocument("QORProduct");
    Feature& joint = AddFeature(assembly, "joint");
    // Writes the aliases of the targets in the order of the names, with "-" where there is no
    // link. Links of the second and third attribute to t1 and t2 read "-t1t2".
    const auto targetsOf = [&](const Feature& feature) {
        std::string aliases;
        for (const char* attribute : names) {
            Feature* target = Follow(feature, attribute);
            aliases += target ? target->GetAlias().ConvertToUTF8() : "-";
        }
        return aliases;
    };

    // One link, then more in another order than that of their attributes, then fewer again.
    const struct {
        int attribute;  ///< 0, 1, 2 for "a", "b", "c"
        int target;     ///< -1 removes the link
        const char* after;
    } steps[] = {
        {1, 0, "-t0-"},   {1, 1, "-t1-"},  {2, 2, "-t1t2"}, {0, 3, "t3t1t2"},
        {1, -1, "t3-t2"}, {0, -1, "--t2"}, {2, -1, "---"},  {0, 0, "t0--"},
    };
    // before[i] is the state ahead of step i, so walking through it backwards gives what each undo
    // has to restore.
    std::vector<std::string> before;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.after);
        before.push_back(targetsOf(joint));
        ASSERT_EQ(history.Begin("link"), S_OK);
        const char* const attribute = names[static_cast<std::size_t>(step.attribute)];
        ASSERT_EQ(step.target < 0 ? joint.RemoveLink(attribute) : joint.SetLink(attribute, targets[step.target]), S_OK);
        EXPECT_EQ(targetsOf(joint), step.after);
    }
    for (auto expected = before.rbegin(); expected != before.rend(); ++expected) {
        ASSERT_EQ(history.Undo(), S_OK);
        EXPECT_EQ(targetsOf(joint), *expected);
    }
    for (const auto& step : steps) {
        ASSERT_EQ(history.Redo(), S_OK);
        EXPECT_EQ(targetsOf(joint), step.after);
    }

    // Three undos take back the last three steps, from "t0--" through "---" and "--t2" to "t3-t2".
    // The files are thus saved from a state reached by undoing, with an empty place in the middle.
    ASSERT_EQ(history.Undo(), S_OK);
    ASSERT_EQ(history.Undo(), S_OK);
    ASSERT_EQ(history.Undo(), S_OK);
    ASSERT_EQ(targetsOf(joint), "t3-t2");
    SaveAs(part, "part.QORPart");
    SaveAs(assembly, "assembly.QORProduct");
    RestartSession();
    Open("part.QORPart");
    EXPECT_EQ(targetsOf(GetFeature(Open("assembly.QORProduct"), "joint")), "t3-t2");
}

// "input1" begins "input10", and "fixture." is exactly eight octets long. The octet 0xC3 has to
// compare as unsigned: as a signed char it would be negative and sort before "x".
INSTANTIATE_TEST_SUITE_P(Names, FeatureAttributes,
                         ::testing::Values(std::array<const char*, 3>{"a", "b", "c"},
                                           std::array<const char*, 3>{"input1", "input10", "input2"},
                                           std::array<const char*, 3>{"fixture.", "fixture.x", "fixture.\xC3\xA9"}));

/// Commands of one to three changes of a feature's links, the same attribute linked, linked again elsewhere or taken
/// out within one, with undos and redos between them in any order: the links are always those of a model of the same
/// steps, and a reading gives back those of the last.
TEST_F(Features, KeepTheLinksOfAModelThroughCommandsOfSeveralChangesUndoneAndRedoneInAnyOrder)
{
    constexpr int kAttributes = 5;
    using Links = std::map<int, int>;  // the target of each linked attribute
    host::History history;
    QORDocument& part = NewDocument();
    Feature* targets[] = {&AddFeature(part, "t0"), &AddFeature(part, "t1"), &AddFeature(part, "t2")};
    QORDocument& assembly = NewDocument("QORProduct");
    Feature& joint = AddFeature(assembly, "joint");
    const auto name = [](int attribute) { return QORUnicodeString(("in" + std::to_string(attribute)).c_str()); };
    // Compares the links of a feature with the model, attribute by attribute. An attribute that
    // the model lacks must have no link at all, which is stricter than having a link without a
    // target.
    const auto expect = [&](const Feature& feature, const Links& links) {
        for (int attribute = 0; attribute < kAttributes; ++attribute) {
            const auto link = links.find(attribute);
            const Feature* target = Follow(feature, name(attribute).ConvertToUTF8().c_str());
            if (link == links.end()) {
                EXPECT_EQ(feature.GetLink(name(attribute)), nullptr) << attribute;
                continue;
            }
            ASSERT_NE(target, nullptr) << attribute;
            EXPECT_EQ(target->GetValue(), link->second) << attribute;
        }
    };
    // The value of each target is its index, so the model can store plain numbers. These changes
    // come before the first command and are therefore not among the steps that undo takes back.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(targets[i]->SetValue(i), S_OK);

    // The seed is fixed and the standard defines the numbers of this generator, so a failure comes
    // back in the same way. The remainder is used because the results of the standard
    // distributions differ between libraries.
    std::mt19937 random(41);
    const auto pick = [&](int count) { return static_cast<int>(random() % static_cast<unsigned>(count)); };
    // Starts with one empty entry, the state before any command. From then on states[done] is the
    // current state, and the entries after it are those that redo can reach.
    std::vector<Links> states(1);  // after each command
    std::size_t done = 0;
    std::string steps;
    for (int step = 0; step < 300; ++step) {
        // The text is taken at this point, so it shows the steps before the current one.
        SCOPED_TRACE(steps);
        // 0 and 1 make a command, 2 an undo and 3 a redo, so about half of the steps are commands.
        const int kind = pick(4);
        if (kind < 2) {
            ASSERT_EQ(history.Begin("links"), S_OK);
            // A new command gives up what could still be redone. With 4 states and done at 1, two
            // entries are cut off; the new state then makes 3, and done becomes 2.
            states.resize(done + 1);
            Links links = states.back();
            steps += " [";
            for (int count = 1 + pick(3); count > 0; --count) {
                // The target runs from -1 to 2, so about one change in four removes a link. The
                // same attribute may come up several times within one command.
                const int attribute = pick(kAttributes), target = pick(4) - 1;
                steps += " " + std::to_string(attribute) + ":" + std::to_string(target);
                if (target < 0) {
                    // The model's erase runs inside the assertion, which evaluates it once.
                    // Removing a link that is not there gives S_FALSE and changes nothing.
                    ASSERT_EQ(joint.RemoveLink(name(attribute)), links.erase(attribute) == 1 ? S_OK : S_FALSE);
                } else {
                    ASSERT_EQ(joint.SetLink(name(attribute), targets[target]), S_OK);
                    links[attribute] = target;
                }
            }
            steps += " ]";
            states.push_back(links);
            ++done;
        } else if (kind < 3) {
            steps += " undo";
            ASSERT_EQ(history.Undo(), done == 0 ? S_FALSE : S_OK);
            // With nothing to undo, done stays at 0 instead of wrapping round, as it is unsigned.
            done -= done > 0;
        } else {
            steps += " redo";
            ASSERT_EQ(history.Redo(), done + 1 == states.size() ? S_FALSE : S_OK);
            // Moves on only if there is a later state, under the same condition that decides above
            // between S_OK and S_FALSE.
            done += done + 1 < states.size();
        }
        expect(joint, states[done]);
    }

    SaveAs(part, "part.QORPart");
    SaveAs(assembly, "assembly.QORProduct");
    RestartSession();
    Open("part.QORPart");
    expect(GetFeature(Open("assembly.QORProduct"), "joint"), states[done]);
}

/// Names of attributes whose first eight octets tell them apart or do not: numbered ones without padding, ones that
/// begin others, octets past 127 and none.
std::vector<std::string> AttributeNames()
{
    std::vector<std::string> names = {"",
                                      "a",
                                      "b",
                                      "z",
                                      "attribut",
                                      "attribute",
                                      "attribute.one",
                                      "attribute.two",
                                      "attribut\xC3\xA9",
                                      "fixture.",
                                      "fixture.x",
                                      "fixture.\xC3\xA9",
                                      "\xC3\xA9t\xC3\xA9",
                                      "\xFF"};
    // In the order of texts "input10" comes before "input2", so adding these by their numbers
    // inserts many of them between existing ones. With the 14 names above, the list has 40.
    for (int i = 0; i < 26; ++i)
        names.push_back("input" + std::to_string(i));
    return names;
}

/// The links of a feature after each exchange are those of a map of the same changes, in the order of their
/// attributes, however the changes come; each exchange gives back the link that the attribute had.
TEST_F(Features, KeepTheirLinksInTheOrderOfTheirAttributesWhateverTheOrderOfTheirChanges)
{
    Feature& feature = AddFeature(NewDocument(), "f");
    const std::vector<std::string> all = AttributeNames();
    // std::string compares its characters as unsigned, so "\xFF" comes last. The map used as the
    // model below has the same order.
    std::vector<std::string> sorted = all;
    std::ranges::sort(sorted);
    std::vector<std::string> numbered;  // input0, input1, ... input25: mostly near the end, not at it
    std::ranges::copy_if(all, std::back_inserter(numbered),
                         [](const std::string& name) { return name.starts_with("input"); });

    /// One change: a new link for the attribute, or none.
    struct Change {
        std::string attribute;
        bool link;
    };
    // Turns a list of names into changes that link each of them once, in the order given.
    const auto setting = [](const std::vector<std::string>& names) {
        std::vector<Change> changes;
        for (const std::string& name : names)
            changes.push_back({name, true});
        return changes;
    };
    // Makes random changes among the first names of the list, as many as pool says; a pool of 3
    // leaves "", "a" and "b". About two changes in three set a link. Braces evaluate from left to
    // right, so the two draws come in the same order with each compiler.
    const auto walk = [&](std::size_t pool, std::uint32_t seed, int steps) {
        std::mt19937 random(seed);
        std::vector<Change> changes;
        for (int i = 0; i < steps; ++i)
            changes.push_back({all[random() % pool], random() % 3 != 0});
        return changes;
    };
    std::vector<std::string> reversed(sorted.rbegin(), sorted.rend());
    const struct {
        const char* label;
        std::vector<Change> changes;
    } cases[] = {
        {"in order", setting(sorted)},
        {"in reverse order", setting(reversed)},
        {"numbered in the order of their numbers", setting(numbered)},
        {"one, two or three at a time", walk(3, 1, 300)},
        {"many", walk(all.size(), 2, 3000)},
        {"many with long names of the same first octets", walk(12, 3, 1000)},
    };

    for (const auto& [label, changes] : cases) {
        SCOPED_TRACE(label);
        // The set of links is tested by itself here. The feature serves to make the links and does
        // not get them.
        host::FeatureLinks links;
        std::map<std::string, FeatureLink*> expected;
        for (const Change& change : changes) {
            const QORUnicodeString attribute(change.attribute.c_str());
            FeatureLink::Owner other = change.link ? FeatureLink::Make(feature, attribute, nullptr) : nullptr;
            // The address is noted now because Exchange takes the new link out of other.
            FeatureLink* const made = other.get();
            links.Exchange(attribute, other);
            const auto present = expected.find(change.attribute);
            // After the exchange, other holds the link that the attribute had before, or null.
            // Addresses are compared, so it must be that very link; the old one was still alive
            // when the new one was made, so the two cannot share an address.
            ASSERT_EQ(other.get(), present == expected.end() ? nullptr : present->second) << change.attribute;
            if (made)
                expected[change.attribute] = made;
            else if (present != expected.end())
                expected.erase(present);

            ASSERT_EQ(links.size(), expected.size());
            auto next = expected.begin();
            // Walks through both in step, so a link out of order fails here even if each one could
            // be found by its name.
            for (const auto& link : links) {
                ASSERT_EQ(&*link, next->second) << next->first;
                ++next;
            }
            // Looks for absent names as well as present ones, because a search by the first octets
            // could return a neighbour with the same beginning.
            for (const std::string& name : all) {
                const auto found = expected.find(name);
                ASSERT_EQ(links.Find(QORUnicodeString(name.c_str())), found == expected.end() ? nullptr : found->second)
                    << name;
            }
        }
    }
}

/// Many links of one feature, made, replaced and taken out in another order than that of their attributes, each in
/// a command of its own: every undo and redo gives back each attribute's target, and so does a reading.
TEST_F(Features, WithManyLinksKeepTheTargetOfEachThroughReplacementsRemovalsUndoRedoAndAReading)
{
    host::History history;
    QORDocument& part = NewDocument();
    Feature* targets[] = {&AddFeature(part, "t0"), &AddFeature(part, "t1"), &AddFeature(part, "t2")};
    QORDocument& assembly = NewDocument("QORProduct");
    Feature& joint = AddFeature(assembly, "joint");
    std::vector<std::string> names = AttributeNames();
    // The empty name is left out, which makes 39 attributes.
    std::erase(names, "");
    const auto targetsOf = [&](const Feature& feature) {
        std::string aliases;
        for (const std::string& attribute : names) {
            Feature* const target = Follow(feature, attribute.c_str());
            // The targets all stay alive, so a link without a target, or a target without a link,
            // would be an error.
            EXPECT_EQ(target != nullptr, feature.GetLink(QORUnicodeString(attribute.c_str())) != nullptr) << attribute;
            aliases += target ? target->GetAlias().ConvertToUTF8() : "-";
        }
        return aliases;
    };

    // Each name is linked in an order of its own, then linked again to another target and, one in three, taken out.
    std::mt19937 random(7);
    std::vector<std::string> order = names;
    std::ranges::shuffle(order, random);
    std::vector<std::pair<std::string, int>> steps;  // the attribute, its target or -1
    for (std::size_t i = 0; i < order.size(); ++i)
        steps.emplace_back(order[i], static_cast<int>(i % 3));
    // Shuffled again, so the second round meets the attributes in a different order from the
    // first. Together the rounds make 78 commands.
    std::ranges::shuffle(order, random);
    for (std::size_t i = 0; i < order.size(); ++i)
        steps.emplace_back(order[i], i % 3 == 0 ? -1 : static_cast<int>((i + 1) % 3));

    std::vector<std::string> after;
    for (const auto& [attribute, target] : steps) {
        SCOPED_TRACE(attribute);
        ASSERT_EQ(history.Begin("link"), S_OK);
        const QORUnicodeString name(attribute.c_str());
        ASSERT_EQ(target < 0 ? joint.RemoveLink(name) : joint.SetLink(name, targets[target]), S_OK);
        after.push_back(targetsOf(joint));
    }
    // The second round removes the link at every index divisible by 3: 0, 3 and so on to 36, which
    // is 13 of 39. Adding 2 before the division rounds up, (39 + 2) / 3 = 13. No alias contains
    // "-", so the count is exact.
    EXPECT_EQ(std::ranges::count(after.back(), '-'), static_cast<std::ptrdiff_t>((names.size() + 2) / 3));
    // Undoing step i leads back to the state after step i - 1, and undoing step 0 to no links at
    // all. The decrement in the condition lets the unsigned index reach 0 without wrapping.
    for (std::size_t i = steps.size(); i-- > 0;) {
        ASSERT_EQ(history.Undo(), S_OK);
        EXPECT_EQ(targetsOf(joint), i == 0 ? std::string(names.size(), '-') : after[i - 1]) << i;
    }
    for (std::size_t i = 0; i < steps.size(); ++i) {
        ASSERT_EQ(history.Redo(), S_OK);
        EXPECT_EQ(targetsOf(joint), after[i]) << i;
    }

    SaveAs(part, "part.QORPart");
    SaveAs(assembly, "assembly.QORProduct");
    RestartSession();
    Open("part.QORPart");
    EXPECT_EQ(targetsOf(GetFeature(Open("assembly.QORProduct"), "joint")), after.back());
}

// A link made without meta data has the default ones, and one made with the meta data of a relation has those, through
// a replacement by a link of other meta data and its undo, and in either order of the two.
TEST_F(Features, GiveEachLinkTheMetaDataItWasMadeWithOrTheDefaultOnes)
{
    // Looks up the relation by its names and returns the link meta data that belong to it. They
    // are compared by address later on, so the same request has to lead to the same object.
    const auto relation = [](const char* role) {
        const QORTyxRelationMetaData* found = nullptr;
        Require(QORTyxRelationMetaData::GetRelationMetaData({"", role, "Reference"}, found), "relation");
        return QORTyxLinkMetaData::GetLinkMetaData({}, *found);
    };
    const QORTyxLinkMetaData* const kInput = relation("Input");
    const QORTyxLinkMetaData* const kDefault = &QORTyxLinkMetaData::GetDefaultLinkMetaData();
    // Gives null if the attribute has no link, so a lost link fails the comparison instead of
    // crashing.
    const auto metaDataOf = [](const Feature& feature, const char* attribute) -> const QORTyxLinkMetaData* {
        const QORTyxLink* const link = feature.GetLink(attribute);
        return link ? &link->GetLinkInterface().GetPrivateLinkMetaData() : nullptr;
    };
    // A null pointer stands for a link made without meta data, for which the default ones are
    // expected.
    const std::pair<const QORTyxLinkMetaData*, const QORTyxLinkMetaData*> kOrders[] = {{nullptr, kInput},
                                                                                       {kInput, nullptr}};
    for (const auto& [first, second] : kOrders) {
        SCOPED_TRACE(first ? "the relation's first" : "the default first");
        // The meta data were fetched before this restart and are compared after it, so they have
        // to outlive a session.
        RestartSession();
        host::History history;
        QORDocument& part = NewDocument();
        Feature& target = AddFeature(part, "target");
        QORDocument& assembly = NewDocument();
        Feature& pointing = AddFeature(assembly, "pointing");
        ASSERT_EQ(pointing.SetLink("to", &target, first), S_OK);
        EXPECT_EQ(metaDataOf(pointing, "to"), first ? first : kDefault);
        EXPECT_EQ(&pointing.GetLink("to")->GetLinkInterface().GetRelationMetaData(),
                  (first ? first : kDefault)->GetRelationMetaData());

        ASSERT_EQ(history.Begin("replace"), S_OK);
        // The target stays the same, so the meta data are all that changes. A replacement that
        // compared targets alone would wrongly keep the old link.
        ASSERT_EQ(pointing.SetLink("to", &target, second), S_OK);
        EXPECT_EQ(metaDataOf(pointing, "to"), second ? second : kDefault);
        ASSERT_EQ(history.Undo(), S_OK);
        EXPECT_EQ(metaDataOf(pointing, "to"), first ? first : kDefault);
        EXPECT_EQ(Follow(pointing, "to"), &target);
    }
}

TEST_F(Features, LieInTheComponentOfTheirDocumentThroughOneFaceThatCountsForTheFeature)
{
    QORDocument& part = NewDocument();
    Feature& feature = AddFeature(part, "f");
    const QORITyxComponentObject_var face(&feature);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->GetImpl(), &feature);
    // A second query has to give the same face, since callers may compare faces by their
    // addresses.
    EXPECT_EQ(QORITyxComponentObject_var(&feature).Get(), face.Get()) << "asked again";

    // After this the feature has count references, and the next line adds one through the face,
    // making count + 1. The release returns count only if both share a counter; with counters of
    // their own it would return count - 1.
    const std::uint32_t count = feature.AddRef();
    face->AddRef();
    EXPECT_EQ(feature.Release(), count) << "the face's reference is the feature's";
    // Gives back the last of the two references added here, again through the face.
    face->Release();
    EXPECT_EQ(QORILinkableObject_var(&feature).Get(), &feature) << "its own linkable face";

    const QORITyxComponentObject_var document(&part);
    ASSERT_TRUE(document);
    QORIComponent_var ofFeature;
    QORIComponent_var ofDocument;
    // Feature and document have to answer alike, with the same return code and the same component.
    EXPECT_EQ(face->GetComponent(ofFeature), document->GetComponent(ofDocument));
    EXPECT_EQ(ofFeature.Get(), ofDocument.Get());
    EXPECT_EQ(face->LoadGlobally(), document->LoadGlobally());
}

TEST_F(Features, KeepTheirNumbersAndOrderWhenANewOneComesFarBeyondTheFewLeft)
{
    QORDocument& part = NewDocument();
    FeatureContainer& features = *FeatureContainer::Of(part);
    std::vector<Feature*> made;
    // The feature at index i gets the number i + 1, so these have the numbers 1 to 200.
    for (int i = 0; i < 200; ++i)
        made.push_back(&AddFeature(part, ("f" + std::to_string(i)).c_str()));
    // Removes the numbers 1 to 190, so that ten features remain at the far end of the range of
    // numbers.
    for (int i = 0; i < 190; ++i)
        ASSERT_EQ(made[i]->Delete(), S_OK);
    // The newcomer gets 201, as freed numbers are not given out again. Position and number are now
    // far apart: it is the eleventh feature of the container.
    Feature& newcomer = AddFeature(part, "newcomer");
    ASSERT_EQ(newcomer.GetNumber(), 201u);

    const auto names = [](const FeatureContainer& container) {
        std::vector<std::string> found;
        for (Feature* feature : container.GetFeatures())
            found.push_back(feature->GetAlias().ConvertToUTF8());
        return found;
    };
    std::vector<std::string> expected;
    for (int i = 190; i < 200; ++i)
        expected.push_back("f" + std::to_string(i));
    expected.push_back("newcomer");
    EXPECT_EQ(names(features), expected);
    // The lookup by number is tried on both sides of the gap: 191 is the first survivor and 190
    // the last that was removed.
    EXPECT_EQ(features.FindFeature(201u), &newcomer);
    EXPECT_EQ(features.FindFeature(191u), made[190]);
    EXPECT_EQ(features.FindFeature(190u), nullptr);
    // Index 195 has the number 196. The expected names begin with "f190", so "f195" stands at
    // position 5.
    ASSERT_EQ(made[195]->Delete(), S_OK);
    EXPECT_EQ(features.FindFeature(196u), nullptr);
    expected.erase(expected.begin() + 5);
    EXPECT_EQ(names(features), expected);

    SaveAs(part, "part.QORPart");
    RestartSession();
    FeatureContainer& read = *FeatureContainer::Of(Open("part.QORPart"));
    EXPECT_EQ(names(read), expected);
    ASSERT_NE(read.FindFeature(201u), nullptr);
    EXPECT_EQ(read.FindFeature(201u)->GetAlias(), "newcomer");
    // Numbering goes on after the highest number in the file, not after the count of the features
    // in it.
    EXPECT_EQ(AddFeature(*read.GetDocument(), "later").GetNumber(), 202u);
    expected.push_back("later");
    EXPECT_EQ(names(read), expected);
}

TEST_F(Features, ThatNoMementoKeepsGoWithTheirRemovalChildrenFirst)
{
    // Outside a command nothing keeps a memento: each removal runs in place, and the last thing it does is let the
    // feature go, after its children, which hold their parents.
    QORDocument& document = NewDocument();
    FeatureContainer& features = *FeatureContainer::Of(document);
    Feature& body = AddFeature(document, "body");
    Feature& hole = AddFeature(document, "hole", 1, &body);
    Feature& thread = AddFeature(document, "thread", 2, &hole);
    AddFeature(document, "chamfer", 3, &hole);
    // Renames and new values are changes that a memento would record. "chamfer" is left as it was,
    // so both kinds of feature go with the removal.
    for (Feature* feature : {&body, &hole, &thread}) {
        feature->SetAlias(feature->GetAlias() + "+");
        ASSERT_EQ(feature->SetValue(feature->GetValue() + 10), S_OK);
    }

    ASSERT_EQ(body.Delete(), S_OK);
    EXPECT_TRUE(features.GetFeatures().empty());
    // The new aliases have to be gone too, which shows that the search by name was told of each
    // removal.
    for (const char* name : {"body+", "hole+", "thread+", "chamfer"})
        EXPECT_EQ(features.FindFeature(QORUnicodeString(name)), nullptr);
    // Takes up the alias of a removed feature. It gets the number 5, as the numbers 1 to 4 are
    // used up, and a value of its own.
    Feature& again = AddFeature(document, "body+", 4);
    EXPECT_EQ(again.GetNumber(), 5u);
    EXPECT_EQ(features.FindFeature(QORUnicodeString("body+")), &again);
    EXPECT_EQ(again.GetValue(), 4);
}

TEST_F(Features, WithLinksGoForGoodOnceNothingCanBringThemBackAndUntilThenComeBackLinked)
{
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the leak checker tells what nothing reaches any more";
#else
    // A feature holds its links, and each link its feature: memory that nothing reaches once the session has ended
    // is that loop left.
    const auto leaves = [] { return __lsan_do_recoverable_leak_check() != 0; };
    // A leak left by an earlier test of the same process would otherwise be blamed on this one.
    ASSERT_FALSE(leaves()) << "before the test";
    // Builds loops on purpose: parent and child link to each other, and both link to a target that
    // stays. Counting references alone would never free the pair.
    const auto build = [&](QORDocument& part, Feature& target) {
        Feature& parent = AddFeature(part, "parent");
        Feature& child = AddFeature(part, "child", 1, &parent);
        EXPECT_EQ(parent.SetLink("a", &target), S_OK);
        EXPECT_EQ(parent.SetLink("b", &child), S_OK);
        EXPECT_EQ(child.SetLink("a", &target), S_OK);
        EXPECT_EQ(child.SetLink("up", &parent), S_OK);
        return &parent;
    };

    // Outside a command the container is the last to hold the removed features.
    {
        QORDocument& part = NewDocument();
        Feature& target = AddFeature(part, "target");
        ASSERT_EQ(build(part, target)->Delete(), S_OK);
        Feature& later = AddFeature(part, "later");
        ASSERT_EQ(later.SetLink("a", &target), S_OK);
        EXPECT_EQ(Follow(later, "a"), &target) << "the target after the features that pointed at it went";
        // The check comes after the session has ended, because until then the session still
        // reaches the document and its features.
        RestartSession();
        EXPECT_FALSE(leaves()) << "a removal that no memento keeps";
    }

    // Inside one, the memento keeps them with their links, through undo and redo, until it goes with the session.
    {
        host::History history;
        QORDocument& part = NewDocument();
        Feature& target = AddFeature(part, "target");
        Feature* parent = build(part, target);
        ASSERT_EQ(history.Begin("delete"), S_OK);
        ASSERT_EQ(parent->Delete(), S_OK);
        ASSERT_EQ(history.Undo(), S_OK);
        // Looked up after the undo, which must bring back the child together with its links in
        // both directions.
        Feature& child = GetFeature(part, "child");
        EXPECT_EQ(Follow(*parent, "a"), &target);
        EXPECT_EQ(Follow(*parent, "b"), &child);
        EXPECT_EQ(Follow(child, "a"), &target);
        EXPECT_EQ(Follow(child, "up"), parent);
        ASSERT_EQ(history.Redo(), S_OK);
        EXPECT_EQ(FeatureContainer::Of(part)->FindFeature(QORUnicodeString("parent")), nullptr);
        ASSERT_EQ(history.Undo(), S_OK);
        EXPECT_EQ(Follow(child, "up"), parent) << "a second undo";
        // Ends with the deletion in force, so that the memento is what holds the features when the
        // session ends.
        ASSERT_EQ(history.Redo(), S_OK);
        RestartSession();
        EXPECT_FALSE(leaves()) << "a removal whose memento went with the session";
    }
#endif
}

TEST_F(Features, ThatAnUndoBringsBackAreTargetsOfNewLinksFromAnyDocumentThroughRedoAndAReading)
{
    host::History history;
    // As an editor shows it, so that the part stays while nothing points at it.
    QORDocument& part = NewDocument();
    part.IncreaseEditorMeter(1);
    Feature& body = AddFeature(part, "body");
    Feature& hole = AddFeature(part, "hole", 0, &body);
    Feature& thread = AddFeature(part, "thread", 0, &hole);
    AddFeature(part, "kept");
    QORDocument& assembly = NewDocument("QORProduct");
    Feature& joint = AddFeature(assembly, "joint");
    QORDocument& fixture = NewDocument("QORProduct");
    Feature& clamp = AddFeature(fixture, "clamp");
    ASSERT_EQ(history.Begin("link"), S_OK);
    ASSERT_EQ(joint.SetLink("a", &hole), S_OK);
    // A target in a third document, so that the deleted features have a link going out as well as
    // links coming in.
    Feature& bar = AddFeature(NewDocument(), "bar");
    ASSERT_EQ(hole.SetLink("out", &bar), S_OK);

    // Lists the targets of five links in a fixed order, each followed by a blank, with "-" where
    // nothing is reached. Comparing two such texts compares all five links.
    const auto linked = [&] {
        std::string names;
        for (const auto& [feature, attribute] : {std::pair(&joint, "a"), std::pair(&joint, "b"), std::pair(&clamp, "a"),
                                                 std::pair(&thread, "up"), std::pair(&hole, "out")}) {
            Feature* target = Follow(*feature, attribute);
            names += (target ? target->GetAlias().ConvertToUTF8() : "-") + " ";
        }
        return names;
    };
    // A lone target, then a feature with those inside it.
    for (Feature* deleted : {&thread, &body}) {
        SCOPED_TRACE(deleted->GetAlias().ConvertToUTF8());
        const std::string before = linked();
        ASSERT_EQ(history.Begin("delete"), S_OK);
        ASSERT_EQ(deleted->Delete(), S_OK);
        ASSERT_EQ(history.Undo(), S_OK);
        // The undo has to bring back the links that lead into the deleted features and also those
        // that lead out of them.
        EXPECT_EQ(linked(), before);

        ASSERT_EQ(history.Begin("link to what came back"), S_OK);
        ASSERT_EQ(joint.SetLink("b", deleted), S_OK);
        ASSERT_EQ(clamp.SetLink("a", &hole), S_OK) << "from another document";
        // "thread" points at a feature that encloses it: at the body in the first round, and at
        // the hole in the second, where the whole family has just come back.
        ASSERT_EQ(thread.SetLink("up", deleted == &thread ? &body : &hole), S_OK) << "from inside";
        EXPECT_NE(FeatureContainer::Of(part)->AddFeature("added"), nullptr);
        EXPECT_NE(FeatureContainer::Of(assembly)->AddFeature("added"), nullptr);
        const std::string after = linked();

        ASSERT_EQ(history.Begin("delete again"), S_OK);
        ASSERT_EQ(deleted->Delete(), S_OK);
        // The pointer can still be asked for its number because the memento of the deletion holds
        // the feature.
        EXPECT_EQ(FeatureContainer::Of(part)->FindFeature(deleted->GetNumber()), nullptr);
        ASSERT_EQ(history.Undo(), S_OK);
        ASSERT_EQ(history.Redo(), S_OK);
        EXPECT_EQ(Follow(joint, "b"), nullptr) << "deleted by the redo";
        ASSERT_EQ(history.Undo(), S_OK);
        EXPECT_EQ(linked(), after);
        // After an undo, a change outside a new command would no longer fit the steps that can be
        // redone, so the container refuses it and gives null.
        EXPECT_EQ(FeatureContainer::Of(part)->AddFeature("refused"), nullptr) << "a change needs a new command";
        ASSERT_EQ(history.Begin("add"), S_OK);
        EXPECT_NE(FeatureContainer::Of(part)->AddFeature("added after"), nullptr);
    }
    // After the second round "b" of the joint leads to the body and "up" of the thread to the
    // hole; the other links are as they were first made.
    EXPECT_EQ(linked(), "hole body hole hole bar ");

    SaveAs(*bar.GetDocument(), "stock.QORPart");
    SaveAs(part, "part.QORPart");
    SaveAs(assembly, "assembly.QORProduct");
    SaveAs(fixture, "fixture.QORProduct");
    RestartSession();
    // The documents that hold the targets are opened before the ones that point at them, so
    // following the links finds them in the session.
    Open("stock.QORPart");
    Open("part.QORPart");
    Feature& read = GetFeature(Open("assembly.QORProduct"), "joint");
    EXPECT_EQ(Follow(read, "a")->GetAlias(), "hole");
    EXPECT_EQ(Follow(read, "b")->GetAlias(), "body");
    EXPECT_EQ(Follow(GetFeature(Open("fixture.QORProduct"), "clamp"), "a")->GetAlias(), "hole");
    // Follows two links in a row, from the assembly into the part and from there into the stock.
    EXPECT_EQ(Follow(*Follow(read, "a"), "out")->GetAlias(), "bar");
}

TEST_F(Features, WhoseDeletionLeavesTheLastLinkIntoTheirUnheldDocumentWithoutTargetKeepTheDocumentAndTheUndo)
{
    // The last link that keeps a document that nothing else holds loses its target in the middle of the deletion: the
    // document, new or changed by the deletion itself, holds unsaved work, and stays with its other features. The
    // deletion is undone and redone as any change, in a command or by a redo.
    enum class Deleted { Outside, InCommand, ByRedo };
    // The rows combine how the deletion happens, whether the target is deleted itself or along
    // with its parent, and whether the part has a file already.
    const struct {
        const char* name;
        Deleted when;
        bool withSiblings;  ///< the target is one of several features inside the deleted one
        bool saved;         ///< the part was saved before
    } cases[] = {
        {"a target", Deleted::Outside, false, false},
        {"a target in a command", Deleted::InCommand, false, false},
        {"a target by a redo", Deleted::ByRedo, false, false},
        {"a parent of the target", Deleted::Outside, true, false},
        {"a parent of the target in a command", Deleted::InCommand, true, false},
        {"a parent of the target by a redo", Deleted::ByRedo, true, false},
        {"a target of a saved part", Deleted::Outside, false, true},
        {"a target of a saved part in a command", Deleted::InCommand, false, true},
        {"a parent of the target of a saved part by a redo", Deleted::ByRedo, true, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        host::History history;
        QORDocument& part = NewDocument();
        Feature& body = AddFeature(part, "body");
        // Without siblings the target is the deleted feature itself, so body and target are then
        // the same object.
        Feature& target = row.withSiblings ? AddFeature(part, "hole", 0, &body) : body;
        if (row.withSiblings) {
            AddFeature(part, "slot", 0, &body);
            AddFeature(part, "groove", 0, &body);
        }
        Feature& kept = AddFeature(part, "kept", 6);
        const QORRef<Feature> heldBody(&body), heldTarget(&target);  // to ask them after a deletion that frees them
        if (row.saved)
            SaveAs(part, "part.QORPart");
        QORDocument& assembly = NewDocument("QORProduct");
        Feature& joint = AddFeature(assembly, "joint");
        ASSERT_EQ(joint.SetLink("a", &target), S_OK);
        ASSERT_EQ(Follow(joint, "a"), &target);
        // Without Begin the deletion belongs to no command and nothing is there to undo it, so the
        // undo further down is skipped for these rows.
        if (row.when != Deleted::Outside) {
            ASSERT_EQ(history.Begin("delete"), S_OK);
        }

        ASSERT_EQ(body.Delete(), S_OK);
        // The deletion is taken back and done again, so that the link loses its target during the
        // redo and not during Delete.
        if (row.when == Deleted::ByRedo) {
            ASSERT_EQ(history.Undo(), S_OK);
            ASSERT_EQ(Follow(joint, "a"), &target);
            EXPECT_EQ(history.Redo(), S_OK);
        }
        // The link of the joint was what kept the part, and it has no target now. The part must
        // still be alive, so two documents are counted.
        EXPECT_FALSE(part.IsNull());
        EXPECT_EQ(DocumentCount(), 2);
        EXPECT_TRUE(body.IsNull());
        EXPECT_TRUE(target.IsNull());
        EXPECT_EQ(Follow(joint, "a"), nullptr);
        EXPECT_EQ(kept.GetValue(), 6);
        // A part that was never saved counts as unsaved work even if it is not marked as changed;
        // a saved one has to be marked by the deletion.
        EXPECT_TRUE(part.Dirty() || !part.IsSaved());
        if (row.when != Deleted::Outside) {
            EXPECT_EQ(history.Undo(), S_OK) << "the deletion undoes";
            EXPECT_FALSE(target.IsNull());
            EXPECT_EQ(Follow(joint, "a"), &target);
        }
        // Whatever the deletion did, the session has to accept new commands, features and links
        // afterwards.
        ASSERT_EQ(history.Begin("go on"), S_OK);
        EXPECT_NE(FeatureContainer::Of(assembly)->AddFeature("added"), nullptr);
        Feature& elsewhere = AddFeature(NewDocument(), "elsewhere");
        ASSERT_EQ(joint.SetLink("b", &elsewhere), S_OK);
        EXPECT_EQ(Follow(joint, "b"), &elsewhere);
        // Each row starts from an empty session, otherwise the documents of this one would add to
        // the next count.
        RestartSession();
    }
}

TEST_F(Features, OfARemovedDocumentThatACallerHoldsAreDeadAndUnlinkedHoweverDeepTheyLay)
{
    // Removing a document lets go of each feature once, with its links: those that a caller still holds are dead and
    // link nowhere, whether they linked to themselves or to each other, and a long chain of features inside one
    // another goes without a chain of releases.
    for (const bool endSession : {false, true}) {
        SCOPED_TRACE(endSession ? "the session ends" : "the document alone goes");
        QORDocument& part = NewDocument();
        Feature& body = AddFeature(part, "body");
        Feature* deepest = &body;
        // Each feature becomes the parent of the next, so the last one lies 20,000 levels below
        // the body. Releasing them by recursion would need as many nested calls.
        for (int depth = 0; depth < 20'000; ++depth)
            deepest = &AddFeature(part, "inner", depth, deepest);
        Feature& hole = AddFeature(part, "hole");
        // The links form loops: body and hole point at each other, the hole at itself, and the
        // deepest feature back at the top.
        ASSERT_EQ(body.SetLink("next", &hole), S_OK);
        ASSERT_EQ(hole.SetLink("back", &body), S_OK);
        ASSERT_EQ(hole.SetLink("self", &hole), S_OK);
        ASSERT_EQ(deepest->SetLink("top", &body), S_OK);
        // These references keep the memory of the two features beyond the removal, so that they
        // can be asked afterwards.
        const QORRef<Feature> heldHole(&hole), heldDeepest(deepest);

        if (endSession) {
            RestartSession();
        } else {
            ASSERT_EQ(QORDocumentServices::Remove(part), S_OK);
            EXPECT_EQ(DocumentCount(), 0);
        }
        for (Feature* held : {heldHole.Get(), heldDeepest.Get()}) {
            EXPECT_TRUE(held->IsNull());
            for (const char* attribute : {"next", "back", "self", "top"})
                EXPECT_EQ(held->GetLink(attribute), nullptr) << attribute;
            QORBaseUnknown_var target;
            // A removed feature answers as if the link did not exist, and the target stays null.
            // The hole never had a "top" link, so both features give the same answer.
            EXPECT_EQ(held->FollowLink("top", target), HR_LINKSOLVE_InvalidLink);
            EXPECT_EQ(target, nullptr);
        }
        RestartSession();
    }
}

TEST(FeatureIdentifiers, ReadBothForms)
{
    using host::FeatureIdentifier;
    using host::ParseFeatureIdentifier;
    // The older form is a first octet of 9 and then the number in four octets, the lowest first:
    // 7, 0, 0, 0 reads as 7. It has no generation, which is read as 0.
    const _SEQUENCE_octet older{9, 7, 0, 0, 0};
    ASSERT_TRUE(ParseFeatureIdentifier(older));
    EXPECT_EQ(ParseFeatureIdentifier(older)->number, 7u);
    EXPECT_EQ(ParseFeatureIdentifier(older)->generation, 0u);
    // A key with generation 0 is written in the older form, so an identifier that is read and
    // written again keeps its octets.
    EXPECT_EQ(FeatureIdentifier({7, 0}), older);
    const _SEQUENCE_octet current = FeatureIdentifier({7, 0x01020304});
    // The generation follows the number, also with its lowest octet first, so 0x01020304 ends up
    // as 4, 3, 2, 1 and the whole takes nine octets.
    EXPECT_EQ(current, (_SEQUENCE_octet{9, 7, 0, 0, 0, 4, 3, 2, 1}));
    EXPECT_EQ(ParseFeatureIdentifier(current)->generation, 0x01020304u);
    // The wrong ones have another first octet, a number cut short, and a generation cut short.
    // Five and nine octets are the lengths accepted.
    for (const _SEQUENCE_octet& wrong :
         {_SEQUENCE_octet{3, 7, 0, 0, 0}, _SEQUENCE_octet{9, 7, 0, 0}, _SEQUENCE_octet{9, 7, 0, 0, 0, 1}})
        EXPECT_FALSE(ParseFeatureIdentifier(wrong));

    // Written in place, the same octets, or none in a room too small for them.
    for (const host::FeatureKey key : {host::FeatureKey{7, 0}, host::FeatureKey{7, 0x01020304}}) {
        const _SEQUENCE_octet expected = FeatureIdentifier(key);
        // The sizes run from nothing to more than the longer form needs, so each key meets rooms
        // too small, just right and too large.
        for (std::size_t size = 0; size <= 12; ++size) {
            SCOPED_TRACE(size);
            // Filled with 0xEE, which appears in neither identifier, so an octet written past the
            // reported length would show.
            std::vector<std::uint8_t> room(size, 0xEE);
            const std::size_t written = host::WriteFeatureIdentifier(room, key);
            // It is all or nothing: a key of nine octets gives 0 for the sizes 0 to 8 and 9 from
            // there on, while the short form fits from size 5.
            EXPECT_EQ(written, size >= expected.size() ? expected.size() : 0);
            EXPECT_TRUE(
                std::ranges::equal(std::span(room).first(written), expected.Items() | std::views::take(written)));
            EXPECT_TRUE(std::ranges::all_of(std::span(room).subspan(written),
                                            [](std::uint8_t octet) { return octet == 0xEE; }));
        }
    }
}

}  // namespace
}  // namespace varnholt::test
