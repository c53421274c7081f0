/*
 * Follows a foreign file, held as the extended stream of a part, from its creation to its removal
 * from the repository. The fixture declares the scan type in a definition file, puts that file on
 * the install path and builds a part with such a stream. The test compares two views, the streams
 * in the session and those in the stored record, because a deletion reaches the second only at the
 * next save.
 */
#include "support/StreamsTest.h"
#include "varnholt/host/repository/Record.h"
#include "varnholt/platform/components/QORPLMStreamDefinition.h"
#include "varnholt/platform/system/Resources.h"
#include "varnholt/streams/access/QORTyxNonZYREXStreamsManager.h"
#include "varnholt/streams/representations/QORTyxRepRefLoadingServices.h"

#include <filesystem>

using namespace varnholt::test;
using testing::ElementsAre;

namespace {

/// A part that carries a scan, a foreign file, as its extended stream.
class ForeignFile : public StreamsTest {
protected:
    ForeignFile()
    {
        // The declaration must be on disk and its folder on the install path before a scan stream
        // is created, so the constructor does both.
        m_folder.WriteFile("install/code/NonZYREXStreamDescriptor/Scans.ExtDefinition",
                           "Extensions[scan] RegisteredAs[scan] Inherits[NonZYREXDocument]\n");
        // The test's own folder comes first and the ordinary resources stay reachable behind the
        // colon.
        setenv("QORInstallPath", (m_folder.Path("install") + ":" + varnholt::ResourceFolder()).c_str(), 1);
    }

    // The key of the new stream is returned through m_key, which is therefore meaningful only
    // after this call.
    QORComponentId NewHolder()
    {
        const QORComponentId part = NewRepresentation("part", 3);
        QORHovUrl url;
        EXPECT_EQ(S_OK, QORHovUrlUtils::FromNativeFilePathToUrl(m_folder.WriteFile("a.scan", "points"), url));
        Require(QORTyxRepRefLoadingServices::AddDynamicExtendedSD(part.GetObjectInSession(), "scan", "a", url, false,
                                                                  m_key),
                "AddDynamicExtendedSD");
        return part;
    }

    // Reads the stored record and not the session, so changes that are not saved do not show.
    // Formats are left out: the authoring and visualisation streams both appear as "+", and the
    // scan as "EXTENDED+a".
    std::vector<std::string> StoredStreams(const QORComponentId& part)
    {
        varnholt::host::Record record;
        Require(m_repository.GetRecords().Read(part.GetPLMID().GetPhysicalId(), record), "Read");
        std::vector<std::string> names;
        for (const QORPLMStreamDefinition& stream : record.streams) {
            QORQuvKeyString format;
            QORUnicodeString role, name;
            EXPECT_EQ(S_OK, stream.GetPrimaryDefinition(format, role, name));
            names.push_back(role.ToStdString() + "+" + name.ToStdString());
        }
        return names;
    }

    Key m_key;
};

TEST_F(ForeignFile, ADeletedStreamTakesItsWorkingFileAndLeavesTheRepositoryAtTheNextSave)
{
    const QORComponentId part = NewHolder();
    EXPECT_EQ(ModeOf(part), "AuthoringFullExtended_Mode");
    const Access access(part);
    EXPECT_EQ(access.DeleteSD(m_key), E_UNEXPECTED);  // its content is not saved yet
    SaveProduct(part);
    ASSERT_THAT(StoredStreams(part), ElementsAre("+", "EXTENDED+a", "+"));

    QORUnicodeString projected;
    // A working file must exist before the deletion, or the check that it disappears would prove
    // nothing.
    ASSERT_EQ(QORTyxNonZYREXStreamsManager(part).ProjectFile(m_key, nullptr, projected), S_OK);
    ASSERT_TRUE(std::filesystem::exists(projected.ToStdString()));
    ASSERT_EQ(QORTyxComponentStreamsManager(part).DeleteSD(m_key), S_OK);
    EXPECT_FALSE(std::filesystem::exists(projected.ToStdString()));
    // Without its extended stream the part falls back from the full extended mode to the full edit
    // mode.
    EXPECT_EQ(ModeOf(part), "AuthoringFullEdit_Mode");
    EXPECT_THAT(KeysOf(QORTyxGetSDsUnderDeletion(part)), ElementsAre(m_key.GetKeyAsString().ToStdString()));
    // The stream is only waiting for deletion: the session lists it as such while the record still
    // has all three.
    EXPECT_THAT(StoredStreams(part), ElementsAre("+", "EXTENDED+a", "+"));

    SaveProduct(part);
    EXPECT_THAT(StoredStreams(part), ElementsAre("+", "+"));
    // The save empties the waiting list as well, and reopening confirms that the two ordinary
    // streams survive.
    EXPECT_EQ(QORTyxGetSDsUnderDeletion(part).Size(), 0);
    EXPECT_THAT(KeysOf(Access(Reopen(part)).GetSDs()), ElementsAre("Authoring++", "AuthoringVisu++"));
}

}  // namespace
