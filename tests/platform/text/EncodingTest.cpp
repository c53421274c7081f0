/*
 * Holds the encoders and decoders for UTF-8, hexadecimal, Base64, MD5 and JSON to known examples,
 * mostly from the RFCs named in the tests. Where a format can be read back, the same table serves
 * both directions. Other tests feed malformed input and check that it is refused, or that its
 * bytes survive.
 */
#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/text/Hex.h"
#include "varnholt/platform/text/Json.h"
#include "varnholt/platform/text/QORMD5.h"
#include "varnholt/platform/text/QORRuzBase64Converter.h"
#include "varnholt/platform/text/QORSysBuildFromUTF8.h"
#include "varnholt/platform/text/QORUnicodeString.h"
#include "varnholt/platform/text/Utf8.h"

#include <gtest/gtest.h>

namespace varnholt {
namespace {

using Pair = std::pair<std::string_view, std::string_view>;

TEST(Utf8, AgreesWithTheExamplesOfRfc3629)
{
    // The third example begins with a byte order mark, which is kept as a character, and ends with
    // one that takes two UTF-16 units but four bytes.
    const std::pair<std::u16string_view, std::string_view> examples[] = {
        {u"A\u2262\u0391.", "\x41\xE2\x89\xA2\xCE\x91\x2E"},
        {u"\uD55C\uAD6D\uC5B4", "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4"},
        {u"\uFEFF\U000233B4", "\xEF\xBB\xBF\xF0\xA3\x8E\xB4"},
        {u"bracket 2.dat", "bracket 2.dat"},
        {u"", ""},
    };
    for (const auto& [wide, narrow] : examples) {
        EXPECT_TRUE(IsValidUtf8(narrow));
        EXPECT_EQ(Utf16ToUtf8(wide), narrow);
        EXPECT_TRUE(Utf8ToUtf16(narrow) == wide);
    }
}

TEST(Utf8, MalformedBytesAreToldAndNotLost)
{
    // In order: an overlong zero, a high and a low surrogate, a value above U+10FFFF, a sequence
    // cut short, a Latin-1 letter, a lone continuation byte and a byte that UTF-8 never uses.
    for (const std::string_view bytes :
         {"\xC0\x80", "\xED\xA1\x8C", "\xED\xB2\x80", "\xF4\x90\x80\x80", "\xE2\x82", "caf\xE9", "\x80", "\xFF"}) {
        EXPECT_FALSE(IsValidUtf8(bytes));
        // Decoding must mark a bad byte so that encoding can restore it; a common replacement
        // character would lose which byte it was.
        EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(bytes)), bytes);
    }
}

TEST(Utf8, StoredOctetsFallBackToLatin1)
{
    // "caf\xE9" is not valid UTF-8, so its octets are taken as Latin-1, E9 becomes "é" and the
    // flag is set. The second text is valid and passes with the flag clear.
    for (const std::string_view bytes : {"caf\xE9", "café"}) {
        QORUnicodeString text;
        bool converted = false;
        EXPECT_EQ(QORSysBuildFromUTF8(AsOctets(bytes), text, converted), S_OK);
        EXPECT_EQ(text, "café");
        EXPECT_EQ(converted, bytes != "café");
    }
}

TEST(Hex, WritesUpperCaseAndReadsBoth)
{
    const std::vector<std::uint8_t> octets = {0x00, 0xAB, 0xF9};
    EXPECT_EQ(QORQuv::BytesToHex(octets), "00ABF9");
    EXPECT_EQ(QORQuv::HexToBytes("00aBf9"), octets);
    // An odd count of digits is refused, and so are the sign, blank and "0x" prefix that the C
    // library's number parsers would accept.
    for (const char* digits : {"0", "0g", "-1", "+1", " 1", "0x"})
        EXPECT_FALSE(QORQuv::HexToBytes(digits)) << digits;
}

TEST(Base64, AgreesWithTheVectorsOfRfc4648)
{
    // One, two or three octets in the last group give two, one or no padding characters. The last
    // row brings in '+', which the plain texts do not reach.
    for (const auto& [plain, coded] : std::initializer_list<Pair>{{"", ""},
                                                                  {"f", "Zg=="},
                                                                  {"fo", "Zm8="},
                                                                  {"foo", "Zm9v"},
                                                                  {"foob", "Zm9vYg=="},
                                                                  {"fooba", "Zm9vYmE="},
                                                                  {"foobar", "Zm9vYmFy"},
                                                                  {"\x14\xFB\x9C\x03\xD9\x7E", "FPucA9l+"}}) {
        QORUnicodeString text;
        EXPECT_EQ(S_OK, QORRuzBase64Converter::SequenceToBase64String(AsOctets(plain), text));
        EXPECT_EQ(text, coded);
        std::vector<std::uint8_t> octets;
        EXPECT_EQ(QORRuzBase64Converter::Base64StringToSequence(coded, text.GetLengthInByte(), octets), S_OK);
        EXPECT_EQ(AsChars(octets), plain);
    }
    std::vector<std::uint8_t> octets;
    // Refused are a text shorter than the length passed with it, too much padding, padding before
    // a digit, and a blank inside.
    for (const char* text : {"Zg", "Z===", "Z=g=", "Zm 9"})
        EXPECT_EQ(QORRuzBase64Converter::Base64StringToSequence(text, 4, octets), E_INVALIDARG) << text;
}

TEST(MD5, AgreesWithTheSuiteOfRfc1321WholeAndInPieces)
{
    // The text of 62 characters leaves no room in its 64-byte block for the padding and length, so
    // a second block is needed. The text of 80 characters fills one block and starts another.
    const Pair suite[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const auto& [text, digest] : suite) {
        EXPECT_EQ(QORMD5::Compute(AsOctets(text)).ConvertToHexaString(), digest);
        QORMD5::Builder builder;
        // Pieces of 7 do not divide a block of 64: in the longest text the piece from 63 to 69
        // crosses the boundary. For the empty text the loop does not run, and Finish works on an
        // untouched builder.
        for (std::size_t start = 0; start < text.size(); start += 7)
            builder.Update(AsOctets(text.substr(start, 7)));
        EXPECT_EQ(builder.Finish().ConvertToHexaString(), digest);
    }
}

TEST(Json, ReadsAndWritesTheFormsOfRfc8259)
{
    // Writing drops whitespace but keeps the order of members and the spelling of a number, as in
    // "-122.3959e+2". A repeated key keeps its first place and takes its last value. Escapes are
    // written only where needed, so "\/" becomes "/" and the surrogate pair one character.
    const Pair forms[] = {
        {R"({ "Width": 800, "Title": "View from 15th Floor", "Animated" : false, "IDs": [116, 943] })",
         R"({"Width":800,"Title":"View from 15th Floor","Animated":false,"IDs":[116,943]})"},
        {R"("\uD834\uDD1E \u005C \/ \n\u0001")", R"("𝄞 \\ / \n\u0001")"},
        {" [ -122.3959e+2 , null, { }, [ ] ]\n", "[-122.3959e+2,null,{},[]]"},
        {R"({"b":1,"a":2,"b":3})", R"({"b":3,"a":2})"},
    };
    for (const auto& [read, written] : forms) {
        JsonValue value;
        EXPECT_EQ(JsonValue::Parse(read, value), S_OK) << read;
        EXPECT_EQ(value.Write(), written);
    }
}

TEST(Json, RefusesMalformedOrBottomlessTextAndKeepsTheOutput)
{
    // Brackets nested 100000 deep must give a syntax error and not exhaust the stack.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    for (const char* text : {"", "[1,]", "[1 2]", "{\"a\"}", "{a:1}", "01", "1.", "1e", "-", "\"a", "\"\n\"", "\"\\x\"",
                             "\"\\u12\"", "\"\xFF\"", "nul", "[] []", deep.c_str()}) {
        // The output starts with a value so that a parser that stored partial results before
        // failing would be noticed.
        JsonValue value = JsonValue::MakeText("kept");
        EXPECT_EQ(JsonValue::Parse(text, value), kJsonSyntaxError) << text;
        EXPECT_EQ(value.GetText(), "kept");
    }
}

}  // namespace
}  // namespace varnholt
