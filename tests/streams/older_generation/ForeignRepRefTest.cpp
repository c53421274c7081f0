/*
 * Checks how a foreign file, here a scan, becomes the main stream of a representation and which
 * inputs are refused. The fixture writes an extension definition and points QORInstallPath at it;
 * the tests then write small files, turn them into URLs and pass them to the initialisation
 * service through Init. PathOf asks the sheet-metal service for the file path and reports both the
 * result code and the text left in the output string. A refused initialisation gives E_INVALIDARG
 * when the arguments describe no foreign file, and E_FAIL when they contradict the stream that is
 * already there.
 */
#include "support/StreamsTest.h"
#include "varnholt/platform/system/Resources.h"
#include "varnholt/platform/vault/QORHovUrl.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"
#include "varnholt/streams/older_generation/ForeignRepRefServices.h"

namespace varnholt::test {
namespace {

/// An installation that declares scans as foreign files.
class ForeignRepRef : public StreamsTest {
protected:
    ForeignRepRef()
    {
        m_folder.WriteFile("install/code/NonZYREXStreamDescriptor/Scans.ExtDefinition",
                           "Extensions[scan] RegisteredAs[scan] Inherits[NonZYREXDocument]\n");
        // The colon joins two folders, so the ordinary resources stay reachable beside the
        // definition written above. The last argument makes setenv replace a value that is already
        // set.
        setenv("QORInstallPath", (m_folder.Path("install") + ":" + varnholt::ResourceFolder()).c_str(), 1);
    }

    QORHovUrl Scan(const char* name, const char* content)
    {
        QORHovUrl url;
        Require(QORHovUrlUtils::FromNativeFilePathToUrl(m_folder.WriteFile(name, content), url),
                "FromNativeFilePathToUrl");
        return url;
    }

    static HRESULT Init(const QORComponentId& component, const Key& key, const char* lateType,
                        const char* persistencyType, const QORHovUrl& url)
    {
        return QORTyxSdsInitialisationServicesForOlvix().InitComponentFromNonZYREXUrl(
            *component.GetObjectInSession(), key, lateType, persistencyType, url);
    }

    static HRESULT PathOf(const QORComponentId& component, std::string& path)
    {
        // The preset text shows that the service empties its output on failure: both tests expect
        // an empty path along with an error code.
        QORUnicodeString text = "not cleared";
        const HRESULT result = QORTyxSpecificRepRefServicesForSheetMetal().RetrievePathOfNonZYREXStream(
            *component.GetObjectInSession(), text);
        path = text.ToStdString();
        return result;
    }
};

TEST_F(ForeignRepRef, AForeignFileBecomesTheMainStream)
{
    const QORComponentId scanned = Keep(Product().CreateRepresentation("scanned"));
    const Key key = Key::Authoring();
    ASSERT_EQ(Init(scanned, key, "QORNonZYREXDocument", "scan", Scan("first.scan", "points")), S_OK);
    EXPECT_EQ(ModeOf(scanned), "AuthoringFullEdit_Mode");
    const SD* const main = Access(scanned).GetGlobalMasterSD();
    ASSERT_TRUE(main);
    EXPECT_EQ(main->GetPersistencyType(), "scan");
    ASSERT_TRUE(main->GetDocument());
    // A representation that the repository saves has no file of its own to give.
    std::string path;
    EXPECT_EQ(PathOf(scanned, path), E_INVALIDARG);
    EXPECT_EQ(path, "");

    // Another key or persistency type is refused.
    EXPECT_EQ(Init(scanned, Authoring("", "other.scan"), "QORNonZYREXDocument", "scan", Scan("x.scan", "x")), E_FAIL);
    // The key is the right one this time, so the persistency type alone causes the refusal.
    EXPECT_EQ(Init(scanned, key, "QORNonZYREXDocument", "other", Scan("x.scan", "x")), E_FAIL);
    EXPECT_EQ(Access(scanned).GetSDs().size(), 1u);
}

TEST_F(ForeignRepRef, RefusesWhatIsNoForeignFileAndGivesNoPathForAPart)
{
    const QORComponentId refused = Keep(Product().CreateRepresentation("refused"));
    const QORHovUrl url = Scan("a.scan", "points");
    // Each call spoils one argument and keeps the others: the late type, the key, the persistency
    // type, then the URL.
    EXPECT_EQ(Init(refused, Authoring("", "a.scan"), "QORPart", "scan", url), E_INVALIDARG);
    EXPECT_EQ(Init(refused, Authoring("Other", "a.scan"), "QORNonZYREXDocument", "scan", url), E_INVALIDARG);
    EXPECT_EQ(Init(refused, Authoring("", "a.scan"), "QORNonZYREXDocument", "", url), E_INVALIDARG);
    EXPECT_EQ(Init(refused, Authoring("", "a.scan"), "QORNonZYREXDocument", "scan", QORHovUrl()), E_INVALIDARG);
    // All four refusals hit the same representation, so none of them may leave it half
    // initialised.
    EXPECT_FALSE(Access(refused).IsUsable());

    std::string path;
    EXPECT_EQ(PathOf(NewRepresentation("part"), path), E_FAIL);
    EXPECT_EQ(path, "");
}

}  // namespace
}  // namespace varnholt::test
