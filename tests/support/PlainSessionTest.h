/*
 * Runs each test in a named session and checks afterwards that no document object is left. The
 * census hears of constructions and destructions through the tracker's hooks. As a member of the
 * fixture it is in place before SetUp creates the session, and it is still there when TearDown
 * asks for the count.
 */
#pragma once

#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/platform/system/QORQuvMlkTracker.h"

#include <gtest/gtest.h>
#include <string_view>
#include <unordered_set>

namespace varnholt::test {

/// Knows which document objects made during its life have not been destroyed yet.
class DocumentCensus : private QORQuvMlkTracker::Hooks {
public:
    DocumentCensus() { QORQuvMlkTracker::InstallHooks(this); }
    // Puts back null, not the hooks that were there before, so the lives of two censuses must not
    // overlap.
    ~DocumentCensus() override { QORQuvMlkTracker::InstallHooks(nullptr); }

    std::size_t Count() const { return m_documents.size(); }
    bool Has(const QORDocument* document) const { return m_documents.contains(document); }

private:
    void OnConstruction(const QORQuvMlkTracker& tracker, const void* object, std::uint64_t) override
    {
        if (std::string_view(tracker.GetClassName()) == "QORDocument")
            m_documents.insert(object);
    }
    // Needs no look at the class: erasing an address that was never entered does nothing.
    void OnDestruction(const QORQuvMlkTracker&, const void* object) override { m_documents.erase(object); }
    void OnAddRef(const QORQuvMlkTracker&, const void*, unsigned long) override {}
    void OnRelease(const QORQuvMlkTracker&, const void*, unsigned long) override {}

    std::unordered_set<const void*> m_documents;
};

/// A session without a modeler: its documents have no containers. None may outlive it.
class PlainSessionTest : public testing::Test {
protected:
    static constexpr const char* kName = "plain";

    void SetUp() override { session = QORSession::Create_Session(kName); }

    void TearDown() override
    {
        QORSession::Delete_Session(kName);
        // Counted after the deletion, so that documents which go with the session are not
        // reported.
        EXPECT_EQ(census.Count(), 0u);
    }

    static QORDocument* Make(const QORUnicodeString& storageName, const char* type = "T")
    {
        return QORDocument::CreateDocument(type, storageName);
    }

    DocumentCensus census;
    QORSession* session = nullptr;
};

}  // namespace varnholt::test
