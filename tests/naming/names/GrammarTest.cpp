#include "support/LinkNames.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/names/QORRnParser.h"

#include <array>

using namespace std::literals;

namespace varnholt::test {
namespace {

using Parts = std::array<std::string_view, 4>;
using Views = std::array<_SHAREDSEQUENCE_octet, 4>;

Parts Texts(const Views& views)
{
    return {AsChars(views[0]), AsChars(views[1]), AsChars(views[2]), AsChars(views[3])};
}

TEST(NameGrammar, NamesEndAfterTheirLastPart)
{
    const std::pair<Parts, std::string_view> forms[] = {
        {{"A", "", "", ""}, "\1A"sv},
        {{"A", "rn", "", ""}, "\1A\2\0\0\0rn"sv},
        {{"A", "", "ZYREX", ""}, "\1A\0\0\0\0\5ZYREX"sv},
        {{"A", "", "", "hint"}, "\1A\0\0\0\0\0\4\0\0\0hint"sv},
    };
    for (const auto& [p, octets] : forms) {
        EXPECT_EQ(QORAssembleName_B(AsOctets(p[0]), AsOctets(p[1]), AsOctets(p[2]), AsOctets(p[3])), Octets(octets));
        Views v;
        EXPECT_TRUE(QORSplitName_B(AsOctets(octets), v[0], v[1], v[2], v[3]));
        EXPECT_EQ(Texts(v), p);
    }
}

TEST(NameGrammar, HintsEndAfterTheirLastPart)
{
    const std::pair<Parts, std::string_view> forms[] = {
        {{"", "", "", ""}, ""sv},
        {{"t", "", "", ""}, "\1t"sv},
        {{"t", "file", "", ""}, "\1t\4\0file"sv},
        {{"", "", "more", ""}, "\0\0\0\4\0\0\0more"sv},
        {{"t", "", "", "ts"}, "\1t\0\0\0\0\0\0\2ts"sv},
    };
    for (const auto& [p, octets] : forms) {
        EXPECT_EQ(QORAssembleHint_B(AsOctets(p[0]), AsOctets(p[1]), AsOctets(p[2]), AsOctets(p[3])), Octets(octets));
        Views v;
        EXPECT_TRUE(QORSplitHint_B(AsOctets(octets), v[0], v[1], v[2], v[3]));
        EXPECT_EQ(Texts(v), p);
    }
}

TEST(NameGrammar, MalformedSequencesDoNotSplit)
{
    Views v;
    for (const auto name : {""sv, "\0"sv, "\2A"sv, "\1Ax"sv, "\1A\0\0\0\x80"sv, "\1A\0\0\0\0\1"sv,
                            "\1A\0\0\0\0\0\0\0\0\0x"sv, "\1A\0\0\0\0\0\xFF\xFF\xFF\xFFx"sv})
        EXPECT_FALSE(QORSplitName_B(AsOctets(name), v[0], v[1], v[2], v[3])) << name.size();
    for (const auto hint : {"\0"sv, "\1tx"sv, "\0\0\0\0"sv, "\0\0\0\xFF\xFF\xFF\xFFx"sv, "\0\0\0\0\0\0\0\0x"sv})
        EXPECT_FALSE(QORSplitHint_B(AsOctets(hint), v[0], v[1], v[2], v[3])) << hint.size();
    for (const auto document : {"\1"sv, "\1\2en"sv, "\1\1e\1t\2\0i"sv, "\1\1e\1t\1\0ix"sv, "\1\1e\1t\1"sv})
        EXPECT_EQ(QORSplitDocIdSequence(AsOctets(document), v[0], v[1], v[2], v[3]), E_FAIL) << document.size();
}

TEST(NameGrammar, APartThatItsLengthFieldCannotHoldIsRefused)
{
    const _SEQUENCE_octet one = Octets("x"), long8 = Octets(std::string(256, 'x')),
                          long16 = Octets(std::string(65536, 'x'));
    _SEQUENCE_octet out = one;
    EXPECT_EQ(QORAssembleName_B(out, {}, one, one, one), E_FAIL);
    EXPECT_EQ(QORAssembleName_B(out, long8, {}, {}, {}), E_FAIL);
    EXPECT_EQ(QORAssembleName_B(out, one, {}, long8, {}), E_FAIL);
    EXPECT_EQ(QORAssembleHint_B(out, one, long16, {}, {}), E_FAIL);
    EXPECT_EQ(QORAssembleDocIdSequence(out, one, one, long8, one), E_FAIL);
    EXPECT_EQ(QORAssembleDocIdSequence(out, one, one, one, long16), E_FAIL);
    EXPECT_EQ(QORLinkPrivateServices::ComputeNewRnFromFather({}, long16, out), E_FAIL);
    EXPECT_EQ(out, one);
}

TEST(NameGrammar, BothFormsOfHintTellTheirDocument)
{
    EXPECT_EQ(DocIdSequence("File", "", ""), Octets("\1\4File"));
    const std::pair<std::string_view, Parts> hints[] = {
        {"\5DocId\x0C\0\1\3Env\2ty\2\0id"sv, {"Env", "ty", "id"}},
        {"\3xyz\x08\0w:\\x.xyz"sv, {"File", "xyz", "w:\\x.xyz"}},
    };
    QORUnicodeString environment, type, identifier;
    for (const auto& [hint, expected] : hints) {
        EXPECT_EQ(QORGetPtdDocInfosFromHint(environment, type, identifier, AsOctets(hint)), S_OK);
        EXPECT_EQ((Parts{environment, type, identifier}), expected);
    }
    EXPECT_EQ(QORGetPtdDocInfosFromHint(environment, type, identifier, {}), E_FAIL);
    EXPECT_EQ(QORGetPtdDocInfosFromHint(environment, type, identifier, AsOctets("\5DocId\2\0no"sv)), E_FAIL);
}

TEST(NameGrammar, TheTextFormSplitsAtUnescapedBrackets)
{
    EXPECT_STREQ(QORAssembleName("a", "b", "", "").get(), "<a>b");
    EXPECT_STREQ(QORAssembleName("a", "b", "", "d").get(), "<a>b<>d");
    EXPECT_FALSE(QORAssembleName("", "b", "c", "d"));

    const std::pair<std::string, std::string> cases[] = {
        {"<a>b<c>d", "a,b,c,d,"}, {"<a\\>x>b", "a\\>x,b,-,-,"}, {"<a", ",-,-,-,"},
        {"<a>b<c", "a,b,,-,"},    {"<a>b\\", "a,b\\,-,-,"},     {"<a>b>c", "refused"},
        {"a<b>", "refused"},      {"<a>b<c>d<", "refused"},     {"<" + std::string(1024, 'x'), "refused"},
    };
    for (const auto& [text, expected] : cases) {
        const char* p[4];
        const bool isSplit = QORSplitName(text.c_str(), p[0], p[1], p[2], p[3]);
        std::string found;
        for (const char* part : p)
            found += (part ? part : "-") + ","s;
        EXPECT_EQ(isSplit ? found : "refused", expected) << text;
    }
}

TEST(NameGrammar, PrintableUuidsReadBackAndRefuseShortText)
{
    std::uint8_t octets[] = {0x0A, 0xFF};
    char text[5];
    BinaryToPrintableUUID(octets, text, 2);
    EXPECT_STREQ(text, "0AFF");
    EXPECT_EQ(PrintableToBinaryUUID("12abcd", octets, 2), 1);
    EXPECT_EQ(octets[1], 0xAB);
    EXPECT_EQ(PrintableToBinaryUUID("12", octets, 2), 0);
    EXPECT_EQ(PrintableToBinaryUUID("12xy", octets, 2), 0);
}

TEST(NameGrammar, TheHashOfASequenceContinuesFromItsSeed)
{
    constexpr auto Hash = QORLinkPrivateServices::ComputeHashKeyFromSequence;
    EXPECT_EQ(Hash({}, 7), 7u);
    EXPECT_EQ(Hash(AsOctets("A"), 0x0F000000), 0xB1u);
    EXPECT_EQ(Hash(AsOctets("second part"), Hash(AsOctets("first part"), 0)),
              Hash(AsOctets("first partsecond part"), 0));
}

std::vector<std::string_view> StepsOf(std::string_view relativeName)
{
    std::vector<std::string_view> steps;
    QORRnParser parser(AsOctets(relativeName));
    parser.GoToFirst();
    do {
        _SHAREDSEQUENCE_octet step;
        parser.GetSliceSequence(step);
        steps.push_back(AsChars(step));
    } while (parser++);
    return steps;
}

TEST(RelativeName, StepsAreWalkedAndNeverPastTheEnd)
{
    using Steps = std::vector<std::string_view>;
    EXPECT_EQ(StepsOf("\1\0x\2\0yz\1\0w"sv), (Steps{"x", "yz", "w"}));
    EXPECT_EQ(StepsOf("\1\0x\xFF\xFFyz"sv), (Steps{"x", "yz"}));
    EXPECT_EQ(StepsOf("\1\0x\7"sv), (Steps{"x", ""}));
}

TEST(RelativeName, PrefixesShrinkFromTheWholeName)
{
    QORRnParser parser(AsOctets("\1\0x\1\0y"sv));
    _SHAREDSEQUENCE_octet prefix;
    parser.GetDebSequence(prefix);
    EXPECT_EQ(prefix.size(), 6u);
    EXPECT_TRUE(parser--);
    EXPECT_TRUE(parser.IsTheLast());
    parser.GetDebSequence(prefix);
    EXPECT_EQ(AsChars(prefix), "\1\0x"sv);
    EXPECT_FALSE(parser--);
}

}  // namespace
}  // namespace varnholt::test
