// What callers see of link tables when their documents leave: the whole session at once, or one assembly alone.

#include "support/LifeEventLog.h"
#include "support/SessionTest.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/host/modeler/Feature.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/link_table/QORSymbolProperty.h"
#include "varnholt/naming/solvers/QORLinkBinder.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"
#include "varnholt/naming/solvers/QORLinkSolverTable.h"

#include <string>
#include <vector>

namespace varnholt::test {
namespace {

using Lines = LifeEventLog::Lines;

/// Three parts and two assemblies: the first points at parts 1 and 2, the second at parts 2 and 3.
class TableEnd : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        for (const char* name : {"p1", "p2", "p3"}) {
            QORDocument& part = NewDocument();
            AddFeature(part, "bolt", 1);
            AddFeature(part, "nut", 2);
            SaveAs(part, std::string(name) + ".QORPart");
            m_parts.push_back(&part);
        }
        m_first = &Assemble("a1", {m_parts[0], m_parts[1]});
        m_second = &Assemble("a2", {m_parts[1], m_parts[2]});
    }

    QORDocument& Assemble(const char* name, std::initializer_list<QORDocument*> parts)
    {
        QORDocument& assembly = NewDocument();
        int joints = 0;
        for (QORDocument* part : parts) {
            Feature& joint = AddFeature(assembly, ("joint" + std::to_string(++joints)).c_str());
            Require(joint.SetLink("bolt", &GetFeature(*part, "bolt")), "SetLink");
            Require(joint.SetLink("nut", &GetFeature(*part, "nut")), "SetLink");
        }
        SaveAs(assembly, std::string(name) + ".QORPart");
        return assembly;
    }

    std::vector<QORDocument*> m_parts;
    QORDocument* m_first = nullptr;
    QORDocument* m_second = nullptr;
};

Lines Removals(std::initializer_list<const QORDocument*> documents)
{
    Lines lines;
    for (const QORDocument* document : documents)
        lines.push_back("Remove " + document->storageName());
    return lines;
}

// Each assembly goes before the parts that it alone points at, and a part that two point at goes after both.
TEST_F(TableEnd, TheSessionEndsItsDocumentsEachOnceAssembliesBeforeTheirParts)
{
    const std::vector<QORRef<QORDocument>> parts(m_parts.begin(), m_parts.end());
    const QORRef<QORDocument> first = m_first, second = m_second;
    LifeEventLog log;
    Require(Delete_Session(kSessionName), "Delete_Session");
    EXPECT_EQ(log.Take(), Removals({first.Get(), parts[0].Get(), second.Get(), parts[1].Get(), parts[2].Get()}));
}

// The removal of one assembly takes what it points at, and what points at that, in an order of its own.
TEST_F(TableEnd, RemovingOneAssemblyTakesItsPartsAndWhatElsePointsAtThem)
{
    const std::vector<QORRef<QORDocument>> parts(m_parts.begin(), m_parts.end());
    const QORRef<QORDocument> first = m_first, second = m_second;
    const QORRef<QORDocumentProperty> shared = m_parts[1]->GetDocumentProperty(true);
    LifeEventLog log;
    Require(QORDocumentServices::Remove(*m_first), "Remove");
    EXPECT_EQ(log.Take(), Removals({first.Get(), parts[0].Get(), parts[1].Get(), second.Get(), parts[2].Get()}));
    EXPECT_EQ(DocumentCount(), 0);
    EXPECT_TRUE(shared->IsRemoved());
    EXPECT_TRUE(shared->GetPointingDocuments().IsEmpty());
}

/// Notes, as each document is removed, which documents its table still points at and is pointed by.
class RelationsAtRemoval : public QOREventSubscriber {
public:
    RelationsAtRemoval()
    {
        const QORIDocLifeEvents_var events = QORSession::GetPtrSession();
        AddSubscription(
            events.Get(), events->EvtRemoveDocumentNotification(),
            [this](auto, auto, QORNotification* notification, auto) {
                const auto* removal = dynamic_cast<QORDocumentNotification*>(notification);
                QORDocument* document = removal ? removal->GiveDocument() : nullptr;
                const QORDocumentProperty* table = document ? document->GetDocumentProperty(false) : nullptr;
                if (table)
                    m_lines.push_back(document->storageName() + " points at" + Names(table->GetPointedDocuments())
                                      + ", pointed by" + Names(table->GetPointingDocuments()));
            },
            QORIDocLifeEvents::ClassName());
    }

    Lines Take() { return std::exchange(m_lines, {}); }

private:
    static std::string Names(const QORListPtr<QORDocument>& documents)
    {
        std::string names;
        for (const QORDocument* document : documents)
            names += ' ' + document->storageName();
        return names;
    }

    Lines m_lines;
};

// Whatever the end of the session skips, a document that goes later is no longer pointed at by those gone before.
TEST_F(TableEnd, AsTheSessionEndsEachDocumentIsPointedByThoseThatAreStillThere)
{
    RelationsAtRemoval relations;
    const auto name = [](const QORDocument* document) { return document->storageName(); };
    const std::string a1 = name(m_first), a2 = name(m_second), p1 = name(m_parts[0]), p2 = name(m_parts[1]),
                      p3 = name(m_parts[2]);
    Require(Delete_Session(kSessionName), "Delete_Session");
    EXPECT_EQ(relations.Take(),
              (Lines{a1 + " points at " + p1 + " " + p2 + ", pointed by", p1 + " points at, pointed by",
                     a2 + " points at " + p2 + " " + p3 + ", pointed by", p2 + " points at, pointed by",
                     p3 + " points at, pointed by"}));
}

// A caller may hold a table, its symbols and solvers across the end; each is left detached, as after a removal of
// its own, and what it still answers says so.
TEST_F(TableEnd, WhatACallerHoldsAcrossTheEndOfTheSessionIsLeftDetached)
{
    const QORRef<QORDocumentProperty> assembly = m_first->GetDocumentProperty(true);
    const QORRef<QORDocumentProperty> part = m_parts[1]->GetDocumentProperty(true);
    ASSERT_EQ(part->GetPointingDocuments().Size(), 2);
    ASSERT_EQ(assembly->GetPointedDocuments().Size(), 2);
    ASSERT_EQ(assembly->GetNbRoot(), 2);
    std::vector<QORRef<QORSymbolProperty>> symbols;
    std::vector<QORRef<QORLinkSolver>> solvers;
    for (QORSymbolProperty* symbol : assembly->GetSymbols()) {
        symbols.emplace_back(symbol);
        solvers.emplace_back(symbol->GetSolver());
    }
    const int filed = assembly->GetSolverTable().Size();
    EXPECT_EQ(filed, 2);

    Require(Delete_Session(kSessionName), "Delete_Session");
    for (const QORDocumentProperty* table : {assembly.Get(), part.Get()}) {
        EXPECT_TRUE(table->IsRemoved());
        EXPECT_EQ(table->GetDocument(), nullptr);
        EXPECT_EQ(table->GetNbRoot(), 0);
        EXPECT_TRUE(table->GetPointedDocuments().IsEmpty());
        EXPECT_TRUE(table->GetPointingDocuments().IsEmpty());
        EXPECT_TRUE(table->GetPointedDocumentsToSave().IsEmpty());
    }
    EXPECT_EQ(assembly->GetSolverTable().Size(), 0);
    for (const QORRef<QORSymbolProperty>& symbol : symbols) {
        EXPECT_TRUE(symbol->IsNull());
        EXPECT_EQ(symbol->GetDocProp(), nullptr);
        EXPECT_EQ(symbol->GetSolver(), nullptr);
    }
    for (const QORRef<QORLinkSolver>& solver : solvers) {
        const auto* binder = dynamic_cast<const QORLinkBinder*>(solver.Get());
        ASSERT_NE(binder, nullptr);
        EXPECT_TRUE(binder->GetListeners().empty());
    }
}

}  // namespace
}  // namespace varnholt::test
