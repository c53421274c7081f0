/*
 * Checks that a root UUID given to an open document reaches its file with the next save and can be
 * read back by path in a new session.
 */
#include "support/SessionTest.h"
#include "varnholt/document/files/DocumentLookup.h"
#include "varnholt/document/identity/QORTyxUuidServices.h"
#include "varnholt/platform/collections/QORUuid.h"

using namespace varnholt::test;

namespace {

using UuidServices = SessionTest;

TEST_F(UuidServices, RecordTheNewRootUuidOfADocumentInItsNextSave)
{
    QORDocument& document = NewDocument();
    const QORUuid uuid;
    QORTyxUuidServices services;
    EXPECT_EQ(services.ChangeDocumentUUID(document, nullptr), E_FAIL);
    ASSERT_EQ(services.ChangeDocumentUUID(document, &uuid), S_OK);

    const std::string path = SaveAs(document, "p");
    RestartSession();
    // Starts as null, so that an equal value can only have come from the file.
    QORUuid stored = QORUuid::Null();
    EXPECT_EQ(QORGetIdentifierFromPath(path, stored), S_OK);
    EXPECT_EQ(stored, uuid);
}

}  // namespace
