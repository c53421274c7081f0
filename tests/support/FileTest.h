/*
 * Writes a sample document to a file, starts a new session, and looks at what comes back from the
 * file. SaveSample gives the path, from which FileId makes the identifier, while SampleData and
 * LoadedCount examine a document through its containers.
 */
#pragma once

#include "support/SessionTest.h"
#include "support/StoredFiles.h"
#include "support/platform/Reports.h"
#include "varnholt/document/containers/QORWTyxContainer.h"
#include "varnholt/document/identity/QORDocIdServices.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/host/modeler/DataContainer.h"

#include <string>
#include <vector>

namespace varnholt::test {

/// A session for tests of opening and saving.
class FileTest : public SessionTest {
protected:
    /// Saves a document with the containers "A", "B" and "C", which hold "a", "b" and "c", and starts a new session.
    std::string SaveSample(std::string_view relativePath, const char* type = "QORPart")
    {
        QORDocument& document = NewDocument(type);
        for (const auto& [userId, bytes] : {std::pair{"A", "a"}, {"B", "b"}, {"C", "c"}})
            AddData(document, userId, bytes);
        const std::string path = SaveAs(document, relativePath);
        // The document belongs to the session that ends here, so only the path leaves this
        // function.
        RestartSession();
        return path;
    }

    static std::string SampleData(QORDocument& document)
    {
        // Joined in the order of the ids, so an unchanged sample gives "abc".
        return GetData(document, "A") + GetData(document, "B") + GetData(document, "C");
    }

    static QORWTyxContainer ContainerOf(QORDocument& document, const char* userId)
    {
        return QORWTyxContainer().BindToApplicativeContainer(&document, userId);
    }

    static int LoadedCount(QORDocument& document)
    {
        int count = 0;
        // Only S_OK counts as loaded: S_FALSE, though a success code too, adds nothing.
        for (const QORWTyxContainer& container : QORWTyxContainer::GetApplicativeContainers(&document))
            count += container.IsLoaded() == S_OK;
        return count;
    }

    static QORRef<QORIDocId> FileId(const std::string& path, const char* type = "QORPart")
    {
        QORRef<QORIDocId> id;
        // A failure marks the test as failed without stopping it, and the caller still gets the
        // id, which starts out null.
        EXPECT_EQ(QORTyxDocIdFinder::RecoverDocId("File", path, type, &id.Out()), S_OK);
        return id;
    }
};

}  // namespace varnholt::test
