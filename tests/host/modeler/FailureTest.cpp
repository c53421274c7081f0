/*
 * Checks how a failed call's messages are collected and shown. A document service fails and leaves
 * sentences with keys; TakeFailure hands them over and empties the store, so it must be called
 * once after each failure. Shown then picks one sentence, preferring one that names a given path.
 */
#include "varnholt/host/modeler/Failure.h"
#include "support/SessionTest.h"
#include "varnholt/document/session/SessionServices.h"

namespace varnholt::test {
namespace {

using Failures = SessionTest;
using testing::ElementsAre;
using testing::HasSubstr;

std::vector<std::string> KeysOf(const host::Failure& failure)
{
    std::vector<std::string> keys;
    for (const host::Failure::Sentence& sentence : failure.sentences)
        keys.push_back(sentence.key);
    return keys;
}

TEST_F(Failures, AreTakenOnceEachWithItsKeyAndShowTheSentenceThatNamesThePath)
{
    const std::string path = m_folder.Path("missing.QORPart");
    QORDocument* document = nullptr;
    ASSERT_TRUE(FAILED(QORDocumentServices::Open(path, document)));

    const host::Failure failure = host::TakeFailure();
    // The order counts: Shown without a path takes the first sentence, which here names no file.
    EXPECT_THAT(KeysOf(failure), ElementsAre("ERR_TYX_1004", "ERR_TYX_PathNotOpened"));
    EXPECT_TRUE(failure.Has("ERR_TYX_1004"));
    EXPECT_FALSE(failure.Has("ERR_TYX_0054"));
    EXPECT_EQ(failure.Shown().ToStdString(), "The QORPart file was not found.") << "the first, which names no path";
    EXPECT_EQ(failure.Shown(path).ToStdString(),
              "The document could not be opened from \"" + path + "\": there is no such file.");
    // A path that no sentence mentions falls back to the first sentence.
    EXPECT_EQ(failure.Shown("elsewhere.QORPart"), failure.Shown());
    EXPECT_TRUE(host::TakeFailure().sentences.empty()) << "the next failure's sentences stand alone";

    ASSERT_TRUE(FAILED(QORDocumentServices::Open(m_folder.Path("none/a.QORPart"), document)));
    EXPECT_THAT(host::TakeFailure().Shown(m_folder.Path("none/a.QORPart")).ToStdString(),
                HasSubstr("the folder " + m_folder.Path("none") + " does not exist"));

    // Taking a failure must work without a session too, and then gives no sentences and an empty
    // text.
    EXPECT_EQ(Delete_Session(kSessionName), S_OK);
    EXPECT_TRUE(host::TakeFailure().sentences.empty());
    EXPECT_TRUE(host::TakeFailure().Shown(path).IsEmpty());
}

}  // namespace
}  // namespace varnholt::test
