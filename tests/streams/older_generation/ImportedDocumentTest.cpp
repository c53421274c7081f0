/*
 * Checks how a document saved by an older release becomes the data of a representation. The key
 * given at the import decides the path: under Authoring or AuthoringZYREXGubINZil the
 * representation goes straight to full edit, under AuthoringZYREXGub it waits in Migration_Mode
 * until CompleteMigrationAndSwitchAuthoring moves the document to a new main stream.
 * DemoteToZYREXGub leads from AuthoringZYREXGubINZil back to that waiting state, and the update
 * services fetch the stored older document again. The tests follow the mode, the document held
 * under a key and the summary properties, and check that a refused call leaves the representation
 * usable for the next one.
 */
#include "support/StreamsTest.h"
#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/document/containers/QORTyxWDoc.h"
#include "varnholt/platform/collections/CORBAAny.h"
#include "varnholt/platform/vault/QORHovURLConnection.h"
#include "varnholt/platform/vault/QORHovUrl.h"
#include "varnholt/storage/properties/QORIProperty.h"
#include "varnholt/storage/properties/QORTyxPropertyServices.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"
#include "varnholt/streams/older_generation/QORTyxSdsInitialisationServicesForNORBI.h"

namespace varnholt::test {
namespace {

using Services = QORTyxSdsInitialisationServicesForNORBI;

// No file of a real older release is needed: the helpers give a new document the summary
// properties of one, import it under a key and read the properties back as text.
class ImportedDocument : public StreamsTest {
protected:
    /// A document of that type that was last saved by an older release.
    static QORDocument& OlderDocument(const char* type, double value = 5)
    {
        QORDocument& document = NewDocument(type);
        AddFeature(document, "feature", value);
        const QORIProperty_var summary = QORTyxPropertyServices::RetrieveQORSummaryInformation(&document, false);
        // These two values serve as markers. By them the tests see whether an import rewrote the
        // summary or kept it as the older release left it.
        summary->define_property("LastSaveVersion", CORBAAny(QORUnicodeString("older release")));
        summary->define_property("ZilToGubDowngraded", CORBAAny(std::int32_t{1}));
        return document;
    }

    /// The same, read from its file.
    QORDocument& StoredOlderDocument(const char* type)
    {
        QORDocument& document = OlderDocument(type);
        const std::string file = std::string("older.") + type;
        SaveAs(document, file);
        // The document in memory goes away before the file is opened, so the one returned was read
        // from the file. The local reference must not be used after this line.
        Require(QORDocumentServices::Remove(document), "Remove");
        return Open(file);
    }

    QORComponentId Imported(const Key& key, QORDocument& document)
    {
        // For imports that must succeed. Tests of a refusal call the service directly, to compare
        // its exact result code.
        const QORComponentId representation = Keep(Product().CreateRepresentation("imported"));
        Require(Services::InitRepRefWithGubDocument(representation, key, document), "InitRepRefWithGubDocument");
        return representation;
    }

    /// The summary property as text, "-" when the document has none.
    static std::string Property(QORDocument& document, const char* name)
    {
        // Text comes back as it is and a 32-bit number in decimal, so the number 1 gives "1". A
        // value of another type gives "?", which keeps a wrong type apart from a missing property.
        const QORIProperty_var summary = QORTyxPropertyServices::RetrieveQORSummaryInformation(&document, true);
        if (!summary || !summary->is_property_defined(name))
            return "-";
        const CORBAAny value = summary->get_property_value(name);
        if (const QORUnicodeString* text = value.Get<QORUnicodeString>())
            return text->ToStdString();
        const std::int32_t* number = value.Get<std::int32_t>();
        return number ? std::to_string(*number) : "?";
    }

    // Null does not prove that the stream is gone: after a migration the older stream is still
    // there but holds no document.
    static QORDocument* DocumentAt(const QORComponentId& representation, const Key& key)
    {
        return Access(representation).GetDocumentByKey(key);
    }
};

TEST_F(ImportedDocument, APartWaitsInMigrationModeThenMovesToANewAuthoringStreamThatIsSaved)
{
    QORDocument& older = StoredOlderDocument("QORPart");
    const QORComponentId imported = Imported(Key::AuthoringZYREXGub(), older);
    EXPECT_EQ(ModeOf(imported), "Migration_Mode");
    EXPECT_EQ(DocumentAt(imported, Key::AuthoringZYREXGub()), &older);
    // These two marks change places in the migration: ZYREXGubINZil goes from 1 to 0, and
    // NORBIDocument, absent so far, becomes 1.
    EXPECT_EQ(Property(older, "ZYREXGubINZil"), "1");
    EXPECT_EQ(Property(older, "NORBIDocument"), "-");
    EXPECT_EQ(Services().IsRepRefMigrable(*imported.GetObjectInSession()), S_OK);
    // Saves the older stream while it still holds the document; the migration below takes the
    // document away from it.
    SaveProduct(imported);

    ASSERT_EQ(Services().CompleteMigrationAndSwitchAuthoring(*imported.GetObjectInSession()), S_OK);
    EXPECT_EQ(ModeOf(imported), "AuthoringFullEdit_Mode");
    // The addresses are compared, so this is the same document object under another key and not a
    // copy. The older stream survives the move, but empty.
    EXPECT_EQ(DocumentAt(imported, Key::Authoring()), &older);
    ASSERT_TRUE(Access(imported).GetSDByKey(Key::AuthoringZYREXGub()));
    EXPECT_EQ(DocumentAt(imported, Key::AuthoringZYREXGub()), nullptr);
    EXPECT_EQ(Property(older, "NORBIDocument"), "1");
    EXPECT_EQ(Property(older, "ZYREXGubINZil"), "0");
    // S_FALSE counts as a success code, so a caller that tests only for failure would take this
    // answer for a yes. The exact code must be compared.
    EXPECT_EQ(Services().IsRepRefMigrable(*imported.GetObjectInSession()), S_FALSE);
    EXPECT_EQ(Services().CompleteMigrationAndSwitchAuthoring(*imported.GetObjectInSession()), E_FAIL);

    QORUnicodeString lateType;
    EXPECT_EQ(Services().GetLateTypeFromSD(*imported.GetObjectInSession(), QORTyxStreamDescriptorFormat_Authoring, "",
                                           lateType),
              S_OK);
    EXPECT_EQ(lateType, "QORPart");
    // GetDocumentFromSD hands out a reference that belongs to the caller, which is why it is
    // released after the comparison.
    QORDocument* held = nullptr;
    ASSERT_EQ(
        Services().GetDocumentFromSD(*imported.GetObjectInSession(), QORTyxStreamDescriptorFormat_Authoring, "", held),
        S_OK);
    EXPECT_EQ(held, &older);
    held->Release();

    const QORComponentId again = Reopen(imported);
    SwitchTo(again);
    // The value 5 comes from OlderDocument and the mark from the migration. Finding both after the
    // reopening shows that the new main stream was stored with them.
    EXPECT_EQ(FeatureOf(again).GetValue(), 5);
    EXPECT_EQ(Property(DocumentOf(again), "NORBIDocument"), "1");
}

TEST_F(ImportedDocument, TheSummaryOfADocumentThatBecomesTheMainOneTellsThatItWasImported)
{
    QORDocument& part = OlderDocument("QORPart");
    Imported(Key::Authoring(), part);
    EXPECT_EQ(Property(part, "NORBIDocument"), "1");
    EXPECT_EQ(Property(part, "ZYREXGubINZil"), "0");
    // The import carries the old save version over to NORBIFromGubLevel. LastSaveVersion then no
    // longer says "older release", and the downgrade mark is removed.
    EXPECT_EQ(Property(part, "NORBIFromGubLevel"), "older release");
    EXPECT_NE(Property(part, "LastSaveVersion"), "older release");
    EXPECT_EQ(Property(part, "ZilToGubDowngraded"), "-");

    QORDocument& kept = OlderDocument("QORShape");
    const QORComponentId older = Imported(Key::AuthoringZYREXGubINZil(), kept);
    // The editing mode is the same as for a main stream, so the mode does not tell the two kinds
    // apart. The summary does: here the version and the downgrade mark stay as they were, and only
    // ZYREXGubINZil is added.
    EXPECT_EQ(ModeOf(older), "AuthoringFullEdit_Mode");
    EXPECT_EQ(Property(kept, "ZYREXGubINZil"), "1");
    EXPECT_EQ(Property(kept, "NORBIDocument"), "-");
    EXPECT_EQ(Property(kept, "LastSaveVersion"), "older release");
    EXPECT_EQ(Property(kept, "ZilToGubDowngraded"), "1");
}

TEST_F(ImportedDocument, RefusesAKeyOrTypeThatDoesNotFitAndASecondDocumentForOneKey)
{
    const QORComponentId representation = Keep(Product().CreateRepresentation("refused"));
    struct Case {
        Key key;
        const char* type;
    };
    // Key and type are judged as a pair. QORProduct is refused under Authoring but accepted under
    // AuthoringZYREXGub further down, and QORPart, which fits Authoring, is refused under the key
    // made with "Other".
    for (const Case& refused : {Case{Key::Authoring(), "QORProduct"}, Case{Key::AuthoringZYREXGub(), "vmz"},
                                Case{Authoring("Other"), "QORPart"}, Case{Key::AuthoringVisu(), "vmz"}}) {
        SCOPED_TRACE(refused.key.GetKeyAsString().ToStdString() + " " + refused.type);
        EXPECT_EQ(Services::InitRepRefWithGubDocument(representation, refused.key, NewDocument(refused.type)),
                  E_INVALIDARG);
        // The same representation goes through all four cases, so a refusal that left something
        // behind would show here.
        EXPECT_FALSE(Access(representation).IsUsable());
    }
    // An empty component id is answered with an error code too, so the caller need not check for
    // it first.
    EXPECT_EQ(Services::InitRepRefWithGubDocument(QORComponentId(), Key::Authoring(), NewDocument()), E_INVALIDARG);
    EXPECT_EQ(ModeOf(Imported(Key::AuthoringZYREXGub(), NewDocument("QORProduct"))), "Migration_Mode");

    QORDocument& first = OlderDocument("QORPart");
    const QORComponentId imported = Imported(Key::Authoring(), first);
    // The key is already taken. The refusal must not disturb the first document, which stays
    // attached and in full edit.
    EXPECT_EQ(Services::InitRepRefWithGubDocument(imported, Key::Authoring(), NewDocument()), E_INVALIDARG);
    EXPECT_EQ(DocumentAt(imported, Key::Authoring()), &first);
    EXPECT_EQ(ModeOf(imported), "AuthoringFullEdit_Mode");
}

// The keys take these types, but no stream descriptor can be made for them: the refusal leaves the rep-ref as it was,
// free to take a document that fits.
TEST_F(ImportedDocument, ATypeForWhichNoStreamCanBeMadeLeavesTheRepresentationAsItWas)
{
    struct Case {
        Key key;
        const char* type;
    };
    // E_FAIL instead of E_INVALIDARG shows that these pairs get past the check of the arguments
    // and fail later. For example, "vmz" under AuthoringZYREXGub stops at that check in the test
    // above, while under AuthoringZYREXGubINZil it gets through and fails here.
    const Case cases[] = {
        {Key::Authoring(), "txt"},
        {Key::Authoring(), "xls"},
        {Key::Authoring(), "xlsx"},
        {Key::Authoring(), "xlsm"},
        {Key::AuthoringZYREXGubINZil(), "vmz"},
        {Key::AuthoringZYREXGubINZil(), "model"},
        {Key::AuthoringZYREXGubINZil(), "QORMaterial"},
        {Key::AuthoringZYREXGubINZil(), "QORSwl"},
        {Key::AuthoringZYREXGub(), "QORSwl"},
    };
    for (const Case& refused : cases) {
        SCOPED_TRACE(refused.key.GetKeyAsString().ToStdString() + " " + refused.type);
        // A new representation for each row, so that the import that succeeds at the end of one
        // row cannot influence the refusal in the next.
        const QORComponentId representation = Keep(Product().CreateRepresentation("refused"));
        EXPECT_EQ(Services::InitRepRefWithGubDocument(representation, refused.key, NewDocument(refused.type)), E_FAIL);
        EXPECT_FALSE(Access(representation).IsUsable());

        QORDocument& part = OlderDocument("QORPart");
        // The second import uses the authoring key whichever key was refused before, so for the
        // first four rows it needs the very key that the failed attempt used.
        ASSERT_EQ(Services::InitRepRefWithGubDocument(representation, Key::Authoring(), part), S_OK);
        EXPECT_EQ(ModeOf(representation), "AuthoringFullEdit_Mode");
        EXPECT_EQ(DocumentAt(representation, Key::Authoring()), &part);
    }
}

// A document that was saved for another stream is refused once the stream for it is made: the refusal takes the
// stream back too, the document keeps its file, and the rep-ref may take a document that fits.
TEST_F(ImportedDocument, ADocumentOfAnotherStreamLeavesTheRepresentationAsItWas)
{
    const QORComponentId representation = Keep(Product().CreateRepresentation("refused"));
    QORDocument& other = OlderDocument("QORPart");
    SaveAs(other, "other.QORPart");
    // The mark is written after the save, so the document in memory carries it while its file does
    // not. It names a QORShape, whereas the document is a QORPart going into a stream of its own
    // type.
    QORTyxPropertyServices::RetrieveQORSummaryInformation(&other, false)
        ->define_property("CreationChecker", CORBAAny(QORUnicodeString("QORShape,12")));
    // Makes sure that there is a file connection to lose; without one, the same check after the
    // refusal would prove nothing.
    ASSERT_TRUE(QORTyxWDoc(other).GetURLConnection());
    EXPECT_EQ(Services::InitRepRefWithGubDocument(representation, Key::Authoring(), other), E_FAIL);
    EXPECT_FALSE(Access(representation).IsUsable());
    // The stream was made on the way to the refusal. Left behind, it would occupy the key that the
    // import below needs.
    EXPECT_FALSE(Access(representation).GetSDByKey(Key::Authoring()));
    EXPECT_TRUE(QORTyxWDoc(other).GetURLConnection()) << "the document keeps its file";

    QORDocument& part = OlderDocument("QORPart");
    ASSERT_EQ(Services::InitRepRefWithGubDocument(representation, Key::Authoring(), part), S_OK);
    EXPECT_EQ(ModeOf(representation), "AuthoringFullEdit_Mode");
    EXPECT_EQ(DocumentAt(representation, Key::Authoring()), &part);
}

TEST_F(ImportedDocument, TheMainStreamReadsAnotherFileOnceItsEditsAreSaved)
{
    // The part holds 3 and the file written next holds 4, so the feature value tells which of the
    // two the main stream has read.
    const QORComponentId part = NewRepresentation("part", 3);
    QORHovUrl url;
    QORDocument& other = OlderDocument("QORPart", 4);
    Require(QORHovUrlUtils::FromNativeFilePathToUrl(SaveAs(other, "other.QORPart"), url), "FromNativeFilePathToUrl");
    // Only the file is wanted from here on; the document that produced it leaves the session.
    Require(QORDocumentServices::Remove(other), "Remove");

    // The edits of the part keep it loaded, so the file cannot be read.
    EXPECT_EQ(Services().InitComponentFromUrl(*part.GetObjectInSession(), Key::Authoring(), "QORPart", url),
              E_INVALIDARG);
    // The refusal is also reported as an incident, and the value 3 shows that it did not cost the
    // user the unsaved edit.
    EXPECT_TRUE(FindIncident("ERR_TYX_0501"));
    EXPECT_EQ(FeatureOf(part).GetValue(), 3);

    SaveProduct(part);
    // The same call with the same arguments now succeeds, so the unsaved edits were the only
    // obstacle. The value changes from 3 to 4.
    ASSERT_EQ(Services().InitComponentFromUrl(*part.GetObjectInSession(), Key::Authoring(), "QORPart", url), S_OK);
    EXPECT_EQ(ModeOf(part), "AuthoringFullEdit_Mode");
    EXPECT_EQ(FeatureOf(part).GetValue(), 4);
    // The stream now exists as a QORPart under Authoring. Another type or another key contradicts
    // it and gives E_FAIL, while "vmz" does not fit the authoring key at all and gives
    // E_INVALIDARG.
    EXPECT_EQ(Services().InitComponentFromUrl(*part.GetObjectInSession(), Key::Authoring(), "QORShape", url), E_FAIL);
    EXPECT_EQ(
        Services().InitComponentFromUrl(*part.GetObjectInSession(), Key::AuthoringZYREXGubINZil(), "QORPart", url),
        E_FAIL);
    EXPECT_EQ(Services().InitComponentFromUrl(*part.GetObjectInSession(), Key::Authoring(), "vmz", url), E_INVALIDARG);
}

TEST_F(ImportedDocument, AnUpdateGivesTheMainStreamTheStoredOlderDocumentAgain)
{
    const QORComponentId imported = Imported(Key::AuthoringZYREXGub(), StoredOlderDocument("QORPart"));
    SaveProduct(imported);
    Require(Services().CompleteMigrationAndSwitchAuthoring(*imported.GetObjectInSession()),
            "CompleteMigrationAndSwitchAuthoring");
    // The main document is changed from 5 to 9 and saved, so when 5 comes back below it can only
    // stem from the older document, which was stored before the migration.
    EXPECT_EQ(S_OK, FeatureOf(imported).SetValue(9));
    SaveProduct(imported);

    // Only the plain update keeps the late type; the main stream holds no document meanwhile.
    EXPECT_EQ(Services().ReInitRepRefWithPhase1DocumentForUpdate(*imported.GetObjectInSession()), E_INVALIDARG);
    SwitchTo(imported, "PLM_Mode");
    EXPECT_EQ(Services().ReInitRepRefWithPhase1DocumentForUpdateAndTransform(*imported.GetObjectInSession(), false),
              E_INVALIDARG);
    // This is the call that was refused during editing, with the same argument; the switch to
    // "PLM_Mode" is what lets it through.
    ASSERT_EQ(Services().ReInitRepRefWithPhase1DocumentForUpdate(*imported.GetObjectInSession()), S_OK);
    EXPECT_EQ(ModeOf(imported), "AuthoringFullEdit_Mode");
    EXPECT_EQ(FeatureOf(imported).GetValue(), 5);
    // As after a migration, the older stream holds no document once the main stream has one.
    EXPECT_FALSE(DocumentAt(imported, Key::AuthoringZYREXGub()));

    // The stored older document can be replaced while the main one is edited.
    QORDocument& newer = OlderDocument("QORPart", 8);
    // Unlike the updates above, this call is made in full edit. It puts the document into the
    // older stream and leaves the main stream and its mode alone.
    ASSERT_EQ(QORTyxSdsPrivateInitServicesForNORBI().UpdateZYREXGubDocument(*imported.GetObjectInSession(), newer),
              S_OK);
    EXPECT_EQ(DocumentAt(imported, Key::AuthoringZYREXGub()), &newer);
    EXPECT_EQ(ModeOf(imported), "AuthoringFullEdit_Mode");
    // The replacement is checked for its type as at an import: "vmz" does not fit the older key
    // there either.
    EXPECT_EQ(QORTyxSdsPrivateInitServicesForNORBI().UpdateZYREXGubDocument(*imported.GetObjectInSession(),
                                                                            NewDocument("vmz")),
              E_INVALIDARG);
}

TEST_F(ImportedDocument, ADemotionPutsOlderDataBackIntoMigration)
{
    const QORComponentId kept = Imported(Key::AuthoringZYREXGubINZil(), StoredOlderDocument("QORPart"));
    // Taken before the demotion, so that the comparison below shows the same document object under
    // the new key and not one read anew.
    QORDocument& document = *DocumentAt(kept, Key::AuthoringZYREXGubINZil());
    ASSERT_EQ(Services::DemoteToZYREXGub(kept), S_OK);
    EXPECT_EQ(ModeOf(kept), "Migration_Mode");
    // The demotion leaves no stream under the former key; the data is found under
    // AuthoringZYREXGub instead.
    EXPECT_FALSE(Access(kept).GetSDByKey(Key::AuthoringZYREXGubINZil()));
    const SD* const older = Access(kept).GetSDByKey(Key::AuthoringZYREXGub());
    ASSERT_TRUE(older);
    EXPECT_EQ(older->GetDocument(), &document);
    EXPECT_TRUE(older->HasFlag(SD::NeverDeleted | SD::DocumentDetached));
    EXPECT_EQ(Services().IsRepRefMigrable(*kept.GetObjectInSession()), S_OK);
    // A demotion needs a stream under AuthoringZYREXGubINZil. The first call used it up, and a
    // representation imported as a main stream, tried next, does not have one.
    EXPECT_EQ(Services::DemoteToZYREXGub(kept), E_INVALIDARG);

    const QORComponentId main = Imported(Key::Authoring(), OlderDocument("QORPart"));
    EXPECT_EQ(Services::DemoteToZYREXGub(main), E_INVALIDARG);
    EXPECT_EQ(ModeOf(main), "AuthoringFullEdit_Mode");
}

/// A representation in "PLM_Mode" whose older-generation data is a stored part, and whose main stream, of another
/// type, was never stored. Without full access to such data, which is then worked on in "GubINZil_Mode".
class ImportedDocumentWithoutFullAccess : public ImportedDocument {
protected:
    // Builds the state in steps whose order counts: the older part is saved before the switch to
    // "PLM_Mode", and the main stream is added after it, so no save ever includes that stream.
    QORComponentId HolderWithAnotherMainStream()
    {
        const QORComponentId holder = Imported(Key::AuthoringZYREXGubINZil(), StoredOlderDocument("QORPart"));
        SaveProduct(holder);
        SwitchTo(holder, "PLM_Mode");
        Require(Add(Access(holder), {Key::Authoring(), "QORShape"}), "PrivAddStreamDescriptor");
        // Cleared last, so that the import above still runs under the former setting and only the
        // loads that follow are restricted.
        TYX_GubINZilFullAccess = 0;
        return holder;
    }
};

TEST_F(ImportedDocumentWithoutFullAccess, ATransformIntoOlderDataWithoutAnOlderDocumentDropsTheMainStreamAndLoadsIt)
{
    const QORComponentId holder = HolderWithAnotherMainStream();
    // There is no stream under AuthoringZYREXGub to read from, so the transform falls back on the
    // data already stored under AuthoringZYREXGubINZil.
    ASSERT_EQ(Services().ReInitRepRefWithPhase1DocumentForUpdateAndTransform(*holder.GetObjectInSession(), true), S_OK);
    EXPECT_EQ(ModeOf(holder), "GubINZil_Mode");
    EXPECT_FALSE(Access(holder).GetSDByKey(Key::Authoring()));
    // The match is exact: one key is loaded and no other. The value 5 in the next line then shows
    // that it holds the stored part.
    EXPECT_THAT(LoadedKeys(holder), testing::ElementsAre("Authoring+ZYREXGubINZil+"));
    EXPECT_EQ(GetFeature(*Access(holder).GetDocumentByKey(Key::AuthoringZYREXGubINZil()), "feature").GetValue(), 5);
}

}  // namespace
}  // namespace varnholt::test
