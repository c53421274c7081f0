#include "support/LinkNames.h"
#include "support/SessionTest.h"
#include "support/Tripwire.h"
#include "support/platform/FailingAllocations.h"
#include "support/platform/Reports.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/object/QORDocumentPrivateData.h"
#include "varnholt/document/services/QORTYXPrivateServices.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/naming/link_table/QORDocIdTable.h"
#include "varnholt/naming/link_table/QORDocumentEntity.h"
#include "varnholt/naming/link_table/QORDocumentId.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/link_table/QORSymbolProperty.h"
#include "varnholt/naming/linkables/QORExtensionAdapter.h"
#include "varnholt/naming/names/QORDocIdSequence.h"
#include "varnholt/naming/names/QORLinkCreationError.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/names/QORLinkSequenceName.h"
#include "varnholt/naming/names/QORRnParser.h"
#include "varnholt/naming/services/QORTyxFilterOnInverseLink.h"
#include "varnholt/naming/solvers/QORLinkResolutionSpace.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"
#include "varnholt/naming/solvers/QORLinkSolverListener.h"
#include "varnholt/naming/solvers/QORLinkStaticSolver.h"
#include "varnholt/naming/symbolic_links/QORLinkHandler.h"
#include "varnholt/naming/symbolic_links/QORLinkRoom.h"
#include "varnholt/naming/symbolic_links/QORSymbolPHashTable.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/platform/identifiers/QORPLMIdentificationAccessToolbox.h"
#include "varnholt/platform/object/LifeCycleObject.h"
#include "varnholt/platform/object/Registration.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <utility>
#include <vector>

using namespace std::literals;

namespace {

/// When set, the next allocation of an array fails, as it would when memory runs out.
bool g_failNextArray = false;

}  // namespace

void* operator new[](std::size_t size)
{
    if (std::exchange(g_failNextArray, false))
        throw std::bad_alloc();
    return ::operator new(size);
}

void operator delete[](void* block) noexcept
{
    ::operator delete(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    ::operator delete(block);
}

namespace varnholt::test {
namespace {

/// A linkable object whose name and life the test decides.
struct Node : QORLinkableObjectAdapter {
    Node(QORDocument* document, std::string_view identifier, Node* father)
        : document(document)
        , identifier(identifier)
        , father(father)
    {
    }

    QORBaseUnknown_var GetNamingContext(const char*) override { return father; }
    void GetIdentifier(_SEQUENCE_octet& octets, bool& hasUuid) override
    {
        octets = Octets(identifier);
        hasUuid = !father;
        if (whileNamed)
            std::exchange(whileNamed, nullptr)();
    }
    QORDocument* GetDocument() override { return document; }
    _SEQUENCE_octet GetLocatorType() override { return Octets(locator); }
    _SEQUENCE_octet GetAdditionalInfos() override { return Octets(additionalInfos); }
    bool IsNull() const override { return isDead; }

    QORDocument* document;
    std::string identifier;
    Node* father;
    std::string locator = "ZYREX";
    std::string additionalInfos;
    bool isDead = false;
    /// Run once, the next time the object tells its identifier.
    std::function<void()> whileNamed;
};

/// The identifier of a document as its environment gives it, which nothing keeps.
_SEQUENCE_octet NameInItsEnvironment(QORDocument& document)
{
    QORRef<QORIDocId> id;
    _SEQUENCE_octet name;
    if (SUCCEEDED(QORTYXPrivateServices::GetDocIdFromDoc(document, id.Out()))) {
        EXPECT_EQ(QORCreateSequenceFromDocId(name, id.Get()), S_OK);
    }
    return name;
}

class SymbolicLink : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        m_document = &NewDocument();
    }

    Node* Add(std::string_view identifier, Node* father = nullptr) { return AddIn(m_document, identifier, father); }

    Node* AddIn(QORDocument* document, std::string_view identifier, Node* father = nullptr)
    {
        m_nodes.push_back(QORMakeRef<Node>(document, identifier, father));
        return m_nodes.back().Get();
    }

    /// Puts the node under a new root in another document, and names it anew there.
    void MoveInto(QORDocument* document, Node* node)
    {
        node->father = AddIn(document, "other");
        node->document = document;
        ASSERT_EQ(QORSymbolicLink::UpdateSymbolName(node, nullptr), S_OK);
    }

    static QORSymbolicLinkTable& Table()
    {
        return QORLinkResolutionSpace::GetLinkResolutionSpace()->GetSymbolicLinkTable();
    }

    /// A new document with that many roots of other objects.
    QORDocument* NewDocumentWithRoots(int roots)
    {
        QORDocument* document = &NewDocument();
        for (int r = 0; r < roots; ++r)
            QORSymbolicLink::create(AddIn(document, "other" + std::to_string(r)));
        return document;
    }

    /// How many links of that document a visit reaches.
    static std::size_t LinksOf(QORDocument* document)
    {
        std::size_t visited = 0;
        static_cast<void>(Table().VisitOnDocLinks(document, [&](QORSymbolicLink&) { ++visited; }));  // S_FALSE for none
        return visited;
    }

    /// What finds the links of that document by name.
    static _SEQUENCE_octet HintOf(QORDocument& document)
    {
        const _SEQUENCE_octet name = NameOf(document);
        _SEQUENCE_octet hint;
        EXPECT_EQ(QORLinkSequenceName(name).GetHint(hint), S_OK);
        return hint;
    }

    QORSymbolicLink* ByName(std::string_view uuid) const
    {
        const _SEQUENCE_octet name = NameOf(*m_document);
        _SEQUENCE_octet hint;
        EXPECT_EQ(QORLinkSequenceName(name).GetHint(hint), S_OK);
        return Table().Locate(AsOctets(uuid), hint);
    }

    QORDocument* m_document = nullptr;
    std::vector<QORRef<Node>> m_nodes;
};

/// Another interface of a container, made beside it.
class Beside : public QORExtensionAdapter {
    QOR_CLASS(Beside, QORExtensionAdapter);
};
QOR_DEFINE_EXTENSION(Beside, "QORContainer", QORExtensionKind::Data);

// The table by pointed object files each link once, as a new element, and finds it from whichever interface of its
// object a caller holds.
TEST_F(SymbolicLink, TheTableByObjectFindsALinkFromAnyInterfaceOfItsObject)
{
    DataContainer& container = AddData(*m_document, "Geometry", "x");
    const QORHandle<Beside> beside(&container);
    ASSERT_NE(static_cast<QORBaseUnknown*>(beside.Get()), static_cast<QORBaseUnknown*>(&container));
    Node* const node = Add("root");
    QORSymbolicLink* const ofContainer = QORSymbolicLink::create(&container);
    QORSymbolicLink* const ofNode = QORSymbolicLink::create(node);
    ASSERT_TRUE(ofContainer && ofNode);

    QORSymbolPHashTable table(700);
    EXPECT_EQ(table.Insert(*ofContainer->GetPointedObject(), *ofContainer), 1);
    EXPECT_EQ(table.Insert(*ofNode->GetPointedObject(), *ofNode), 1);
    EXPECT_EQ(table.Size(), 2);
    EXPECT_EQ(table.Locate(beside.Get()), ofContainer);
    EXPECT_EQ(table.Locate(&container), ofContainer);
    EXPECT_EQ(table.Locate(node), ofNode);
    EXPECT_EQ(table.Locate(nullptr), nullptr);

    EXPECT_TRUE(table.Remove(*ofContainer));
    EXPECT_FALSE(table.Remove(*ofContainer));
    EXPECT_EQ(table.Locate(beside.Get()), nullptr);
    EXPECT_EQ(table.Size(), 1);
}

/// An object that is no linkable one itself: its linkable face is another object, which only the answers hold.
struct FacedObject : QORBaseUnknown {
    explicit FacedObject(QORRef<Node> face)
        : face(std::move(face))
    {
    }

    HRESULT QueryInterface(const IID& interfaceId, void** answer) override
    {
        if (answer && interfaceId == QORILinkableObject::ClassId()) {
            *answer = QORAddRefed(face.Get());
            return S_OK;
        }
        return QORBaseUnknown::QueryInterface(interfaceId, answer);
    }

    QORRef<Node> face;
};

// A link keeps the linkable face of its object for as long as it lives, whether the face is the object, a part of it
// or an object of its own that nothing else holds.
TEST_F(SymbolicLink, KeepsTheLinkableFaceOfItsObject)
{
    const auto object = QORMakeRef<FacedObject>(QORMakeRef<Node>(m_document, "apart", nullptr));
    QORSymbolicLink* const apart = QORSymbolicLink::create(object.Get());
    ASSERT_NE(apart, nullptr);
    EXPECT_EQ(apart->GetLinkable(), object->face.Get());
    EXPECT_EQ(apart->GetPointedObject().Get(), object.Get());
    object->face.Reset();
    EXPECT_EQ(apart->GetName_B(QORNameKind::Identifier), Octets("apart"));

    DataContainer& container = AddData(*m_document, "Geometry", "x");
    const QORHandle<Beside> beside(&container);
    QORSymbolicLink* const ofPart = QORSymbolicLink::create(beside.Get());
    ASSERT_NE(ofPart, nullptr);
    EXPECT_EQ(ofPart->GetPointedObject().Get(), &container);
    Node* const node = Add("itself");
    QORSymbolicLink* const itself = QORSymbolicLink::create(node);
    ASSERT_NE(itself, nullptr);
    EXPECT_EQ(itself->GetLinkable(), node);
    EXPECT_EQ(itself->GetName_B(QORNameKind::Identifier), Octets("itself"));
}

TEST_F(SymbolicLink, AChildIsNamedFromItsRoot)
{
    Node* root = Add("root");
    Node* leaf = Add("t", Add("s", root));
    QORSymbolicLink* link = QORSymbolicLink::create(leaf);

    EXPECT_EQ(link->GetRootFather(), ByName("root"));
    EXPECT_EQ(link->GetName_B(QORNameKind::Short), Octets("\4root\6\0\0\0\1\0s\1\0t"sv));
    EXPECT_EQ(link->GetName_B(QORNameKind::Identifier), Octets("t"));
    EXPECT_EQ(link->GetPointedDocument(), m_document);
    EXPECT_EQ(link->GetPointedObject(LifeCycleObject::ClassId()), nullptr);
    EXPECT_FALSE(QORSymbolicLink::create(Add(std::string(65534, 'x'), root))->IsValid());
}

TEST_F(SymbolicLink, AChildsRelativeNameIsItsFathersWithItsStepAndOnlyOneThatFitsIsValid)
{
    // The father's relative name is 2 + 65527 octets long: a step of up to 4 octets fits in 65535.
    const std::string fatherStep(65527, 'f'), longestStep(65535, 's');
    const std::string fatherName = "\xF7\xFF"s + fatherStep;
    struct Case {
        bool underLongFather;
        std::string step, additionalInfos;
        std::string relativeName;
        bool isValid;
    };
    const Case cases[] = {
        {false, "t", "", "\1\0t"s, true},
        {false, "t", "infos", "\1\0t"s, true},  // both in the link's own room
        {false, "twelve-octet", "more infos", "\x0C\0twelve-octet"s, true},
        {false, longestStep, "i", "\xFF\xFF"s + longestStep, false},  // 65537 octets: built, and told
        {false, longestStep + "s", "i", "", false},                   // no length field of two octets holds it
        {true, "four", "i", fatherName + "\4\0four"s, true},
        {true, "fives", "", fatherName + "\5\0fives"s, false},
    };
    Node* root = Add("root");
    Node* father = Add(fatherStep, root);
    ASSERT_TRUE(QORSymbolicLink::create(father)->IsValid());
    const QORILinkCreationError_var session = QORSession::GetPtrSession();
    for (const Case& row : cases) {
        SCOPED_TRACE(&row - cases);
        session->SetLinkCreationError(nullptr);
        Node* child = Add(row.step, row.underLongFather ? father : root);
        child->additionalInfos = row.additionalInfos;
        const QORSymbolicLink* link = QORSymbolicLink::create(child);
        EXPECT_EQ(link->GetRn(), AsOctets(row.relativeName));
        EXPECT_EQ(link->GetAdd(), AsOctets(row.additionalInfos));
        EXPECT_EQ(link->IsValid(), row.isValid);
        EXPECT_EQ(session->GetLinkCreationError() != nullptr, !row.isValid);
        // A child under it follows it in validity.
        EXPECT_EQ(QORSymbolicLink::create(Add("u", child))->IsValid(), row.isValid && row.relativeName.size() < 65532);
    }
}

TEST_F(SymbolicLink, ALinkIsKeyedByTheHashOfItsRootsUuidOrOfItsRelativeName)
{
    Node* root = Add("root");
    Node* leaf = Add("t", Add("s", root));
    const QORSymbolicLink* link = QORSymbolicLink::create(leaf);

    // Shift each octet in by four bits, folding the top four back: "root", then 01 00 's' 01 00 't'.
    EXPECT_EQ(ByName("root")->GetHk(), 0x79664u);
    EXPECT_EQ(link->GetHk(), 0x173174u);
    EXPECT_EQ(QORSymbolicLink::Locate(leaf->father)->GetHk(), 0x173u);
}

TEST_F(SymbolicLink, AChildKeepsTheKeyOfItsNameWhenItsRootTakesANewUuidAndTakesThatOfItsNewName)
{
    Node* root = Add("root");
    Node* child = Add("s", root);
    QORSymbolicLink::create(child);

    root->identifier = "renamed";
    ASSERT_EQ(QORSymbolicLink::ResetOnUUID(root), S_OK);
    EXPECT_EQ(QORSymbolicLink::Locate(root)->GetHk(),
              QORLinkPrivateServices::ComputeHashKeyFromSequence(AsOctets("renamed"), 0));
    EXPECT_EQ(QORSymbolicLink::Locate(child)->GetHk(), 0x173u);

    child->identifier = "t";
    ASSERT_EQ(QORSymbolicLink::UpdateSymbolName(child, nullptr), S_OK);
    const QORRef<QORSymbolicLink> renamed = QORSymbolicLink::Locate(child);
    EXPECT_EQ(renamed->GetHk(), 0x174u);
    // Its root's child table finds it under that name to take it out.
    LifeCycleObject_var(renamed)->remove();
    renamed->remove();
    EXPECT_EQ(QORSymbolicLink::Locate(child), nullptr);
    EXPECT_EQ(ByName("renamed"), QORSymbolicLink::Locate(root));
}

/// Counts what each solver is told.
struct Hearing final : QORLinkSolverListener {
    ListnerType GetListenerType() const override { return ListnerType::Other; }
    void OnEvent(QORLinkSolver& solver, const QORLinkSolverEvent& event) override
    {
        if (event.kind == QORLinkSolverEvent::Kind::Unload && event.when == QORLinkSolverEvent::When::After)
            ++unloads[&solver];
        if (event.kind == QORLinkSolverEvent::Kind::Rename)
            ++renames[&solver];
    }

    std::map<QORLinkSolver*, int> unloads;
    std::map<QORLinkSolver*, int> renames;
};

TEST_F(SymbolicLink, AnObjectNamedWhileAnotherIsBeingNamedLeavesBothNamesWhole)
{
    Node* root = Add("root");
    Node* outer = Add("outer", root);
    Node* inner = Add("inner", root);
    QORSymbolicLink* innerLink = nullptr;
    outer->whileNamed = [&] { innerLink = QORSymbolicLink::create(inner); };

    const QORSymbolicLink* outerLink = QORSymbolicLink::create(outer);
    ASSERT_NE(innerLink, nullptr);
    EXPECT_EQ(outerLink->GetRn(), AsOctets("\5\0outer"sv));
    EXPECT_EQ(innerLink->GetRn(), AsOctets("\5\0inner"sv));
    EXPECT_EQ(QORSymbolicLink::create(Add("next", root))->GetRn(), AsOctets("\4\0next"sv));
}

TEST_F(SymbolicLink, AChildGoesAloneAndARootWithItsFamily)
{
    Node* root = Add("root");
    Node *first = Add("s", root), *second = Add("t", root);
    const QORLinkSolver_var solver = QORLinkSolver::CreateBinder(*QORSymbolicLink::create(second), true, false);
    const QORRef<QORSymbolicLink> child = QORSymbolicLink::create(first);

    EXPECT_EQ(QORSymbolicLink::RemoveAssociatedSymbol(first), S_FALSE);
    LifeCycleObject_var(child)->remove();
    child->remove();
    EXPECT_EQ(QORSymbolicLink::Locate(first), nullptr);
    EXPECT_EQ(solver->GetStatus(), QORLinkSolver::Status::Bound);

    EXPECT_EQ(QORSymbolicLink::RemoveAssociatedSymbol(root), S_OK);
    EXPECT_EQ(QORSymbolicLink::Locate(second), nullptr);
    EXPECT_EQ(solver->GetStatus(), QORLinkSolver::Status::NotBound);
}

// A child is named from the link that its naming context has when the child is made, whatever became of the link that
// the context had for the child before: gone alone, with its family or with its document, built anew under a new name
// or under another root, or left alone while children of other contexts were made.
TEST_F(SymbolicLink, AChildIsMadeUnderTheLinkThatItsNamingContextHasNow)
{
    struct Case {
        const char* change;
        std::function<void(Node& father, Node& root)> apply;
        std::string_view fatherRn;
    };
    const auto rename = [](Node& node, std::string_view identifier) {
        node.identifier = identifier;
        EXPECT_EQ(QORSymbolicLink::UpdateSymbolName(&node, nullptr), S_OK);
    };
    const Case cases[] = {
        {"none", [](Node&, Node&) {}, "\1\0f"sv},
        {"the context's link removed", [](Node& father, Node&) { QORSymbolicLink::Locate(&father)->remove(); },
         "\1\0f"sv},
        {"the family removed",
         [](Node&, Node& root) { EXPECT_EQ(QORSymbolicLink::RemoveAssociatedSymbol(&root), S_OK); }, "\1\0f"sv},
        {"the document's links removed", [&](Node&, Node&) { QORSymbolicLink::RemoveLinksOnDoc(m_document); },
         "\1\0f"sv},
        {"the context named anew", [&](Node& father, Node&) { rename(father, "g"); }, "\1\0g"sv},
        {"the context moved under another root",
         [&](Node& father, Node&) {
             father.father = Add("elsewhere");
             EXPECT_EQ(QORSymbolicLink::UpdateSymbolName(&father, nullptr), S_OK);
         },
         "\1\0f"sv},
        {"the root named anew",
         [](Node&, Node& root) {
             root.identifier = "renamed";
             EXPECT_EQ(QORSymbolicLink::ResetOnUUID(&root), S_OK);
         },
         "\1\0f"sv},
        {"children of other contexts made",
         [&](Node&, Node& root) {
             Node* other = Add("o", &root);
             for (int i = 0; i < 3; ++i)
                 QORSymbolicLink::create(Add("c" + std::to_string(i), i == 1 ? &root : other));
         },
         "\1\0f"sv},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.change);
        Node* root = Add("root");
        Node* father = Add("f", root);
        for (const char* step : {"b", "c"}) {
            const QORSymbolicLink* earlier = QORSymbolicLink::create(Add(step, father));
            ASSERT_NE(earlier, nullptr);
            ASSERT_EQ(earlier->GetRn(), AsOctets("\1\0f\1\0"s + step));
        }

        row.apply(*father, *root);
        QORSymbolicLink* const second = QORSymbolicLink::create(Add("d", father));
        QORSymbolicLink* const context = QORSymbolicLink::Locate(father);
        ASSERT_TRUE(second && context);
        EXPECT_EQ(second->GetRootFather(), context->GetRootFather());
        EXPECT_EQ(second->GetRootFather(), QORSymbolicLink::Locate(father->father));
        EXPECT_EQ(context->GetRn(), AsOctets(row.fatherRn));
        EXPECT_EQ(second->GetRn(), Octets(std::string(row.fatherRn) + "\1\0d"s));
        EXPECT_EQ(QORSymbolicLink::Locate(second->GetPointedObject().Get()), second);
        QORSymbolicLink::RemoveLinksOnDoc(m_document);
    }

    // Inside a visit the context's link is found, and the child is refused; it is made after.
    Node* father = Add("f", Add("root"));
    for (const char* step : {"b", "c"})
        QORSymbolicLink::create(Add(step, father));
    Node* late = Add("late", father);
    EXPECT_EQ(Table().VisitOnDocLinks(m_document,
                                      [&](QORSymbolicLink&) { EXPECT_EQ(QORSymbolicLink::create(late), nullptr); }),
              S_OK);
    QORSymbolicLink* const made = QORSymbolicLink::create(late);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetRn(), AsOctets("\1\0f\4\0late"sv));
}

// The children of a family leave in one pass over their table, holes and twins of one name included.
TEST_F(SymbolicLink, EveryChildOfALargeFamilyLeavesWithItsDocumentOrItsRootAndItsBinderHears)
{
    for (const bool byDocument : {true, false}) {
        SCOPED_TRACE(byDocument);
        Node* root = Add("root");
        std::vector<Node*> nodes;
        std::vector<QORRef<QORSymbolicLink>> links;
        for (int i = 0; i < 200; ++i) {
            nodes.push_back(Add("c" + std::to_string(i % 150), root));
            links.push_back(QORSymbolicLink::create(nodes.back()));
        }
        for (int i = 0; i < 200; i += 7)
            links[i]->remove();
        std::vector<QORLinkSolver_var> binders;
        for (int i = 1; i < 200; i += 7)
            binders.push_back(QORLinkSolver::CreateBinder(*links[i], true, false));

        EXPECT_EQ(byDocument ? (QORSymbolicLink::RemoveLinksOnDoc(m_document), S_OK)
                             : QORSymbolicLink::RemoveAssociatedSymbol(root),
                  S_OK);
        for (int i = 0; i < 200; ++i)
            EXPECT_EQ(QORSymbolicLink::Locate(nodes[i]), nullptr) << i;
        for (const QORLinkSolver_var& binder : binders)
            EXPECT_EQ(binder->GetStatus(), QORLinkSolver::Status::NotBound);
        EXPECT_EQ(Table().VisitOnDocLinks(m_document, [](QORSymbolicLink&) {}), S_FALSE);
    }
}

// The links of many documents share the tables by object and by document: as documents leave in any order, and some
// take links again, every link left is still found by its object and its document by name, and no link that left is.
TEST_F(SymbolicLink, EveryLinkLeftIsFoundWhileTheDocumentsOfOthersLeaveAndComeBack)
{
    constexpr int kDocuments = 40, kChildren = 10;
    struct Part {
        QORDocument* document;
        std::vector<Node*> nodes;  ///< the root first
        bool linked = false;
    };
    std::vector<Part> parts;
    const auto link = [&](Part& part) {
        for (Node* node : part.nodes)
            QORSymbolicLink::create(node);
        part.linked = true;
    };
    for (int d = 0; d < kDocuments; ++d) {
        Part& part = parts.emplace_back(Part{d == 0 ? m_document : &NewDocument(), {}});
        part.nodes.push_back(AddIn(part.document, "root"));
        for (int c = 0; c < kChildren; ++c)
            part.nodes.push_back(AddIn(part.document, "c" + std::to_string(c), part.nodes.front()));
        link(part);
    }
    const auto expectWhole = [&](std::string_view step) {
        SCOPED_TRACE(step);
        for (std::size_t d = 0; d < parts.size(); ++d) {
            const Part& part = parts[d];
            for (Node* node : part.nodes) {
                QORSymbolicLink* found = QORSymbolicLink::Locate(node);
                ASSERT_EQ(found != nullptr, part.linked) << d << " " << node->identifier;
                if (found) {
                    EXPECT_EQ(found->GetPointedObject().Get(), node->GetImpl()) << d;
                }
            }
            std::size_t visited = 0;
            // S_FALSE for a document without links: the count is what is checked.
            static_cast<void>(Table().VisitOnDocLinks(part.document, [&](QORSymbolicLink& link) {
                visited += std::ranges::count_if(
                    part.nodes, [&](Node* node) { return link.GetPointedObject().Get() == node->GetImpl(); });
            }));
            EXPECT_EQ(visited, part.linked ? part.nodes.size() : 0) << d;
            // The document's own name is a link of the document too, made here if it had none.
            const _SEQUENCE_octet name = NameOf(*part.document);
            _SEQUENCE_octet hint;
            EXPECT_EQ(QORLinkSequenceName(name).GetHint(hint), S_OK);
            QORSymbolicLink* root = Table().Locate(AsOctets("root"), hint);
            EXPECT_EQ(root, part.linked ? QORSymbolicLink::Locate(part.nodes.front()) : nullptr) << d;
        }
    };

    for (int d = 0; d < kDocuments; d += 3) {
        QORSymbolicLink::RemoveLinksOnDoc(parts[d].document);
        parts[d].linked = false;
    }
    expectWhole("every third document gone");
    for (int d = 0; d < kDocuments; d += 6)
        link(parts[d]);
    for (int d = kDocuments - 1; d > 0; d -= 2) {
        QORSymbolicLink::RemoveLinksOnDoc(parts[d].document);
        parts[d].linked = false;
    }
    expectWhole("half of the rest gone, some back");
    for (Part& part : parts) {
        QORSymbolicLink::RemoveLinksOnDoc(part.document);
        part.linked = false;
    }
    expectWhole("all gone");
}

// Taking links out lists them first: whichever allocation fails on the way, the table stays as it was, every link is
// still found and takes children, and a removal after that takes them out. A list too long to be kept from one removal
// to the next, as a document's here, leaves none for the next removal to take.
TEST_F(SymbolicLink, ARemovalWhoseListCouldNotGrowLeavesTheTableWhole)
{
    enum class Removal { OfFamily, OfDocument, OfChild };
    std::map<Removal, int> failures;
    for (int failing = 1; failing <= 12; ++failing) {
        SCOPED_TRACE(failing);
        for (const Removal removal : {Removal::OfFamily, Removal::OfDocument, Removal::OfChild}) {
            SCOPED_TRACE(static_cast<int>(removal));
            QORDocument* document = &NewDocument();
            std::vector<Node*> roots, nodes;
            for (const char* name : {"first", "second"}) {
                roots.push_back(AddIn(document, name));
                nodes.push_back(roots.back());
                for (int i = 0; i < 150; ++i)
                    nodes.push_back(AddIn(document, name + std::to_string(i), roots.back()));
            }
            for (Node* node : nodes)
                ASSERT_NE(QORSymbolicLink::create(node), nullptr);
            const auto count = [&] { return LinksOf(document); };
            const std::size_t filed = count();  // the document's own links among them
            const auto remove = [&] {
                if (removal == Removal::OfDocument)
                    QORSymbolicLink::RemoveLinksOnDoc(document);
                else if (removal == Removal::OfFamily)
                    EXPECT_EQ(QORSymbolicLink::RemoveAssociatedSymbol(roots.front()), S_OK);
                else
                    QORSymbolicLink::Locate(nodes[1])->remove();
            };

            bool failed = false;
            try {
                const FailingAllocations failure(failing);
                remove();
            } catch (const std::bad_alloc&) {
                failed = true;
                ++failures[removal];
            }
            if (failed) {
                for (Node* node : nodes)
                    EXPECT_NE(QORSymbolicLink::Locate(node), nullptr) << node->identifier;
                EXPECT_EQ(count(), filed);
                for (Node* root : roots) {
                    nodes.push_back(AddIn(document, "late", root));
                    EXPECT_EQ(QORSymbolicLink::create(nodes.back())->GetRootFather(), QORSymbolicLink::Locate(root));
                }
                remove();
            }
            QORSymbolicLink::RemoveLinksOnDoc(document);
            for (Node* node : nodes)
                EXPECT_EQ(QORSymbolicLink::Locate(node), nullptr) << node->identifier;
        }
    }
    EXPECT_EQ(failures.size(), 3u);
}

// While the session ends, links that a listener makes may leave too, more of them than the session made room for
// as the end began. Whichever allocation fails while they are removed with their document, the table stays whole;
// the removal that memory lets through takes them all out.
TEST_F(SymbolicLink, LinksMadeAndRemovedWhileTheSessionEndsLeaveTheTableWholeWhenMemoryRunsOut)
{
    QORSymbolicLink::create(Add("kept"));
    QORDocument* later = &NewDocument();
    std::vector<Node*> nodes = {AddIn(later, "root")};
    for (int i = 0; i < 12; ++i)
        nodes.push_back(AddIn(later, "child" + std::to_string(i), nodes.front()));
    AddTripwire(*m_document, [&] {
        for (Node* node : nodes)
            ASSERT_NE(QORSymbolicLink::create(node), nullptr);
        const auto count = [&] { return LinksOf(later); };
        const std::size_t filed = count();
        RetriedUntilMemoryLasts([&] { QORSymbolicLink::RemoveLinksOnDoc(later); },
                                [&](int failing) {
                                    for (Node* node : nodes)
                                        EXPECT_NE(QORSymbolicLink::Locate(node), nullptr) << failing;
                                    EXPECT_EQ(count(), filed) << failing;
                                });
        for (Node* node : nodes)
            EXPECT_EQ(QORSymbolicLink::Locate(node), nullptr) << node->identifier;
        EXPECT_EQ(count(), 0u);
    });
    RestartSession();
    m_nodes.clear();
}

// While the session ends, the links that leave are listed before they leave the table by object: a child made after
// the link of its naming context left, and before anything was looked up, is named under a new link of the context.
TEST_F(SymbolicLink, AChildMadeWhileTheSessionEndsAfterTheLinkOfItsContextLeftIsNamedUnderANewOne)
{
    for (int i = 0; i < 20; ++i)
        QORSymbolicLink::create(Add("filler" + std::to_string(i)));
    QORDocument* later = &NewDocument();
    Node* root = AddIn(later, "root");
    Node* father = AddIn(later, "f", root);
    AddTripwire(*m_document, [&] {
        for (const char* step : {"b", "c"})
            ASSERT_NE(QORSymbolicLink::create(AddIn(later, step, father)), nullptr);
        EXPECT_EQ(QORSymbolicLink::RemoveAssociatedSymbol(root), S_OK);
        QORSymbolicLink* const child = QORSymbolicLink::create(AddIn(later, "d", father));
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->GetRootFather(), QORSymbolicLink::Locate(root));
        EXPECT_EQ(child->GetRn(), AsOctets("\1\0f\1\0d"sv));
        QORSymbolicLink::RemoveLinksOnDoc(later);
    });
    RestartSession();
    m_nodes.clear();
}

// Whichever allocation fails while a link is made, the link is either filed in every table or in none: the links
// made are found by object and by name, and all leave with their document.
TEST_F(SymbolicLink, ALinkWhoseFilingFailedIsInNoTable)
{
    std::vector<Node*> roots, children;
    std::vector<QORSymbolicLink*> made;
    const auto make = [&](Node* node) {
        made.reserve(made.size() + 1);
        for (int failing = 1;; ++failing) {
            try {
                const FailingAllocations failure(failing);
                made.push_back(QORSymbolicLink::create(node));
                return;
            } catch (const std::bad_alloc&) {
                ASSERT_EQ(QORSymbolicLink::Locate(node), nullptr) << node->identifier << " " << failing;
            }
        }
    };
    // More roots than a document's record compares in turn, so that the table of their UUIDs is made on the way.
    for (int r = 0; r < 7; ++r) {
        roots.push_back(Add("root" + std::to_string(r)));
        make(roots.back());
        for (int i = 0; i < 40; ++i) {
            children.push_back(Add("c" + std::to_string(i), roots.back()));
            make(children.back());
        }
    }

    std::vector<QORSymbolicLink*> visited;
    EXPECT_EQ(Table().VisitOnDocLinks(m_document,
                                      [&](QORSymbolicLink& link) {
                                          if (link.GetRootFather() != &link
                                              || std::ranges::find(made, &link) != made.end())
                                              visited.push_back(&link);
                                      }),
              S_OK);
    EXPECT_THAT(visited, testing::UnorderedElementsAreArray(made));
    for (Node* child : children) {
        QORRnParser parser(QORSymbolicLink::Locate(child)->GetRn());
        EXPECT_EQ(QORSymbolicLink::GetSymbolFromContext(*QORSymbolicLink::Locate(child->father), parser),
                  QORSymbolicLink::Locate(child));
    }
    QORSymbolicLink::RemoveLinksOnDoc(m_document);
    for (Node* node : children)
        EXPECT_EQ(QORSymbolicLink::Locate(node), nullptr);
    for (Node* root : roots)
        EXPECT_EQ(QORSymbolicLink::Locate(root), nullptr);
}

// The table of a family's children grows by making a larger one: when that fails, the child is not made and the
// table stays as it was, for the children that come after.
TEST_F(SymbolicLink, AFamilyWhoseTableOfChildrenCouldNotGrowTakesAndFindsTheChildrenAfter)
{
    Node* root = Add("root");
    std::vector<Node*> nodes;
    std::vector<QORRef<QORSymbolicLink>> links;
    const auto addChild = [&](int i) {
        Node* node = Add("c" + std::to_string(i), root);
        links.push_back(QORSymbolicLink::create(node));
        nodes.push_back(node);
    };
    for (int i = 0; i < 4; ++i)
        addChild(i);
    g_failNextArray = true;  // the fifth child takes the table past half full
    EXPECT_THROW(addChild(4), std::bad_alloc);
    g_failNextArray = false;

    for (int i = 5; i < 40; ++i)
        addChild(i);
    QORSymbolicLink& father = *links.front()->GetRootFather();
    for (const QORRef<QORSymbolicLink>& link : links) {
        QORRnParser parser(link->GetRn());
        EXPECT_EQ(QORSymbolicLink::GetSymbolFromContext(father, parser), link.Get());
    }
    EXPECT_EQ(QORSymbolicLink::RemoveAssociatedSymbol(root), S_OK);
    for (Node* node : nodes)
        EXPECT_EQ(QORSymbolicLink::Locate(node), nullptr);
}

TEST_F(SymbolicLink, TheLongestLivingPrefixIsFound)
{
    Node* root = Add("root");
    Node* first = Add("s", root);
    Node* second = Add("t", first);
    QORSymbolicLink* link = QORSymbolicLink::create(second);
    QORSymbolicLink& father = *link->GetRootFather();
    const auto find = [&](std::string_view relativeName, std::string_view stepLeft) {
        QORRnParser parser(AsOctets(relativeName));
        QORSymbolicLink* found = QORSymbolicLink::GetSymbolFromContext(father, parser);
        _SHAREDSEQUENCE_octet step;
        if (!parser.IsEnded())
            parser.GetSliceSequence(step);
        EXPECT_EQ(AsChars(step), stepLeft);
        return found;
    };
    EXPECT_EQ(find("\1\0s\1\0t"sv, ""), link);
    EXPECT_EQ(find("\1\0s\1\0t\1\0u"sv, "u"), link);
    EXPECT_EQ(find("\1\0x\1\0t"sv, "x"), nullptr);

    second->isDead = true;
    EXPECT_EQ(
        Table().VisitOnDocLinks(m_document, [&](QORSymbolicLink&) { EXPECT_EQ(find("\1\0s\1\0t"sv, "s"), nullptr); }),
        S_OK);
    EXPECT_EQ(find("\1\0s\1\0t"sv, "t"), QORSymbolicLink::Locate(first));
    EXPECT_EQ(QORSymbolicLink::Locate(second), nullptr);
}

TEST_F(SymbolicLink, ManyChildrenOfOneRootAreFoundByNameWhileOthersComeAndGo)
{
    Node* root = Add("root");
    std::vector<QORRef<QORSymbolicLink>> children;
    for (int i = 0; i < 300; ++i)
        children.push_back(QORSymbolicLink::create(Add("c" + std::to_string(i), root)));
    QORSymbolicLink& father = *children.front()->GetRootFather();
    const auto find = [&](int i) {
        const std::string identifier = "c" + std::to_string(i);
        const std::string relativeName = std::string{static_cast<char>(identifier.size()), '\0'} + identifier;
        QORRnParser parser(AsOctets(relativeName));
        return QORSymbolicLink::GetSymbolFromContext(father, parser);
    };
    for (int i = 0; i < 300; i += 3)
        children[i]->remove();
    for (int i = 300; i < 400; ++i)
        children.push_back(QORSymbolicLink::create(Add("c" + std::to_string(i), root)));

    int visited = 0;
    EXPECT_EQ(
        Table().VisitOnDocLinks(
            m_document, [&](QORSymbolicLink& link) { visited += link.GetRootFather() == &father && &link != &father; }),
        S_OK);
    EXPECT_EQ(visited, 300);
    for (int i = 0; i < 400; ++i)
        EXPECT_EQ(find(i), i < 300 && i % 3 == 0 ? nullptr : children[i].Get()) << i;

    // Two objects of one name: the later one is found while it lives, then the earlier one again.
    QORSymbolicLink* twin = QORSymbolicLink::create(Add("c7", root));
    EXPECT_EQ(find(7), twin);
    twin->remove();
    EXPECT_EQ(find(7), children[7].Get());
}

// Children are filed by a hash of their relative names read a word at a time: names that share their first and last
// octets, whose words overlap, or of which one is a prefix of another are still told apart, and equal ones still
// answer the child filed last.
TEST_F(SymbolicLink, ChildrenWhoseNamesShareTheirEndsAreToldApart)
{
    const std::vector<std::string> identifiers = {"a",
                                                  "b",
                                                  "ab",
                                                  "ba",
                                                  "abc",
                                                  "acb",
                                                  "abcd",
                                                  "abdc",
                                                  "abcde",
                                                  "abxde",
                                                  "abcdef",
                                                  "abcxef",
                                                  "abcdefg",
                                                  "abcxefg",
                                                  "abcdefgh",
                                                  "abcdxfgh",
                                                  "abcdefghi",
                                                  "abcdefghj",
                                                  "abcdefgh-abcdefgh",
                                                  "abcdefgh+abcdefgh",
                                                  "abcdefgh-abcdefgh-abcdefgh",
                                                  "abcdefgh-abcdefgh+abcdefgh",
                                                  std::string("x\0y", 3),
                                                  std::string("x\0z", 3),
                                                  "\x80\xff\x7f",
                                                  "\x80\xff\x7e",
                                                  std::string(40, 'q'),
                                                  std::string(39, 'q'),
                                                  std::string(41, 'q')};
    Node* root = Add("root");
    std::vector<QORSymbolicLink*> children;
    for (const std::string& identifier : identifiers)
        children.push_back(QORSymbolicLink::create(Add(identifier, root)));
    QORSymbolicLink& father = *children.front()->GetRootFather();
    const auto find = [&](const std::string& identifier) {
        const std::string relativeName = std::string{static_cast<char>(identifier.size()), '\0'} + identifier;
        QORRnParser parser(AsOctets(relativeName));
        QORSymbolicLink* found = QORSymbolicLink::GetSymbolFromContext(father, parser);
        return parser.IsEnded() ? found : nullptr;
    };
    for (std::size_t i = 0; i < identifiers.size(); ++i)
        EXPECT_EQ(find(identifiers[i]), children[i]) << i;

    // Every other one goes; those left are found, those gone are not, and a twin answers until it goes in turn.
    for (std::size_t i = 0; i < identifiers.size(); i += 2)
        children[i]->remove();
    for (std::size_t i = 0; i < identifiers.size(); ++i)
        EXPECT_EQ(find(identifiers[i]), i % 2 ? children[i] : nullptr) << i;
    for (std::size_t i = 1; i < identifiers.size(); i += 2) {
        QORSymbolicLink* twin = QORSymbolicLink::create(Add(identifiers[i], root));
        EXPECT_EQ(find(identifiers[i]), twin) << i;
        twin->remove();
        EXPECT_EQ(find(identifiers[i]), children[i]) << i;
    }
}

TEST_F(SymbolicLink, ADeadRootGivesWayToANewOneAndIsNotFoundByName)
{
    Node *former = Add("root"), *latter = Add("root");
    Node* child = Add("s", former);
    QORSymbolicLink::create(child);
    former->isDead = true;

    QORSymbolicLink* link = QORSymbolicLink::create(latter);
    EXPECT_EQ(ByName("root"), link);
    EXPECT_EQ(QORSymbolicLink::Locate(child), nullptr);

    latter->isDead = true;
    EXPECT_EQ(ByName("root"), nullptr);
    EXPECT_EQ(QORSymbolicLink::Locate(latter), nullptr);
}

TEST_F(SymbolicLink, ASecondLiveRootOfOneNameIsReportedAndHarmsNothing)
{
    Node *older = Add("root"), *twin = Add("root"), *triplet = Add("root");
    Node* child = Add("s", older);
    QORSymbolicLink::create(child);
    const LogCapture log;
    QORSymbolicLink::create(twin)->remove();
    QORSymbolicLink::create(triplet);
    EXPECT_TRUE(log.Contains("Two SymbolicLinks with the same name"));
    EXPECT_EQ(ByName("root"), QORSymbolicLink::Locate(older));
    EXPECT_NE(QORSymbolicLink::Locate(child), nullptr);

    QORSymbolicLink::RemoveLinksOnDoc(m_document);
    EXPECT_EQ(QORSymbolicLink::Locate(triplet), nullptr);
    EXPECT_EQ(Table().VisitOnDocLinks(m_document, [](QORSymbolicLink&) {}), S_FALSE);
}

// An object has one link: filing a link by an object that has one already is a broken contract, which stops the
// process rather than leave the tables telling two stories.
TEST_F(SymbolicLink, ALinkFiledAgainByItsObjectStopsTheProcess)
{
    QORSymbolicLink* const link = QORSymbolicLink::create(Add("root"));
    EXPECT_DEATH(static_cast<void>(Table().Insert(*link)), "AssertionFailed:New==1");
}

// A document's roots are found by their UUIDs however many it has: as roots come, go, give way and come back, each
// live one is found by name, a twin is refused, the document's links are visited root by root in the order in which
// the roots came, and the document's removal takes them all.
TEST_F(SymbolicLink, ManyRootsOfOneDocumentAreFoundByNameAndVisitedInTheOrderInWhichTheyCame)
{
    std::vector<Node*> roots;
    for (int r = 0; r < 12; ++r)
        roots.push_back(Add("root" + std::to_string(r)));
    std::vector<Node*> filed;  // in the order in which they came
    const auto file = [&](Node* root) {
        ASSERT_NE(QORSymbolicLink::create(root), nullptr) << root->identifier;
        filed.push_back(root);
    };
    const auto unfile = [&](Node* root) {
        EXPECT_EQ(QORSymbolicLink::RemoveAssociatedSymbol(root), S_OK) << root->identifier;
        std::erase(filed, root);
    };
    const auto expectFiled = [&](std::string_view step) {
        SCOPED_TRACE(step);
        for (Node* root : roots) {
            const bool isFiled = std::ranges::find(filed, root) != filed.end();
            EXPECT_EQ(ByName(root->identifier), isFiled ? QORSymbolicLink::Locate(root) : nullptr) << root->identifier;
            EXPECT_EQ(QORSymbolicLink::Locate(root) != nullptr, isFiled) << root->identifier;
        }
        std::vector<Node*> visited;
        EXPECT_EQ(Table().VisitOnDocLinks(m_document,
                                          [&](QORSymbolicLink& link) {
                                              for (Node* root : roots) {
                                                  if (link.GetPointedObject().Get() == root->GetImpl())
                                                      visited.push_back(root);
                                              }
                                          }),
                  S_OK);
        EXPECT_EQ(visited, filed);
    };

    // A new document has roots of its own already: with two more, a few are filed.
    for (int r = 0; r < 2; ++r)
        file(roots[r]);
    expectFiled("a few");
    for (int r = 2; r < 12; ++r)
        file(roots[r]);
    expectFiled("many");
    for (int r : {1, 5, 9, 0})
        unfile(roots[r]);
    expectFiled("some gone");
    for (int r : {5, 0})
        file(roots[r]);
    expectFiled("some back");

    Node* dead = std::exchange(roots[7], Add("root7"));
    dead->isDead = true;
    file(roots[7]);
    std::erase(filed, dead);
    EXPECT_EQ(QORSymbolicLink::Locate(dead), nullptr);
    expectFiled("a dead one replaced");

    Node* twin = Add("root3");
    const LogCapture log;
    QORSymbolicLink::create(twin);
    EXPECT_TRUE(log.Contains("Two SymbolicLinks with the same name"));
    EXPECT_EQ(ByName("root3"), QORSymbolicLink::Locate(roots[3]));
    EXPECT_EQ(QORSymbolicLink::RemoveAssociatedSymbol(twin), S_OK);
    expectFiled("a twin refused");

    QORSymbolicLink::RemoveLinksOnDoc(m_document);
    EXPECT_EQ(Table().VisitOnDocLinks(m_document, [](QORSymbolicLink&) {}), S_FALSE);
    filed.clear();
    expectFiled("all gone");
}

// UUIDs of every length up to a few words, and each of them with any one of its octets changed: among a few roots of a
// document and among many, each finds its own root and no other UUID finds any, by the document's name and through
// the document itself. The UUID looked up ends where its block of memory ends, so that reading past it is caught.
TEST_F(SymbolicLink, RootsWhoseUuidsDifferInOneOctetAreToldApartAmongFewAndMany)
{
    const std::string octets = "abcdefghijklmnopqrstuvwx";
    std::vector<std::string> uuids;
    for (const std::size_t length : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 24})
        uuids.push_back(octets.substr(0, length));
    std::vector<std::string> strangers = {""};
    for (const std::string& uuid : uuids) {
        for (std::size_t at = 0; at < uuid.size(); ++at)
            strangers.push_back(std::string(uuid).replace(at, 1, "#"));
    }
    const auto locate = [&](std::string_view uuid) {
        const auto block = std::make_unique<std::uint8_t[]>(uuid.size());
        std::ranges::copy(AsOctets(uuid), block.get());
        const std::span<const std::uint8_t> key(block.get(), uuid.size());
        QORSymbolicLink* byName = ByName(AsChars(key));
        EXPECT_EQ(Table().Locate(key, *m_document->GetPrivateData()), byName) << uuid;
        return byName;
    };
    std::vector<Node*> roots;
    const auto expectFound = [&](std::string_view step) {
        SCOPED_TRACE(step);
        for (Node* root : roots) {
            ASSERT_NE(QORSymbolicLink::Locate(root), nullptr) << root->identifier;
            EXPECT_EQ(locate(root->identifier), QORSymbolicLink::Locate(root)) << root->identifier;
        }
        for (const std::string& uuid : strangers)
            EXPECT_EQ(locate(uuid), nullptr) << uuid;
    };
    // Two at a time, each pair in a document of its own beside the roots that a new document has already, and then
    // all of them in one document.
    for (std::size_t group = 0; group < uuids.size(); group += 2) {
        m_document = &NewDocument();
        roots.clear();
        for (std::size_t u = group; u < std::min(group + 2, uuids.size()); ++u)
            ASSERT_NE(QORSymbolicLink::create(roots.emplace_back(Add(uuids[u]))), nullptr) << uuids[u];
        expectFound("a few, from " + uuids[group]);
    }
    m_document = &NewDocument();
    roots.clear();
    for (const std::string& uuid : uuids)
        ASSERT_NE(QORSymbolicLink::create(roots.emplace_back(Add(uuid))), nullptr) << uuid;
    expectFound("many");
}

// Whichever allocation fails while a root takes the new UUID of its object, it is still found by name under the UUID
// it has, with its children, in a document with few roots and in one with many.
TEST_F(SymbolicLink, ARootThatCouldNotTakeItsNewUuidIsStillFoundByName)
{
    for (const int others : {0, 6}) {
        SCOPED_TRACE(others);
        QORDocument* document = NewDocumentWithRoots(others);
        const _SEQUENCE_octet hint = HintOf(*document);
        int failures = 0;
        for (bool taken = false; !taken;) {
            const std::string suffix = std::to_string(failures);
            Node* root = AddIn(document, "root" + suffix);
            Node* child = AddIn(document, "s", root);
            ASSERT_NE(QORSymbolicLink::create(child), nullptr);
            root->identifier = "renamed" + suffix;
            try {
                const FailingAllocations failure(failures + 1);
                taken = QORSymbolicLink::ResetOnUUID(root) == S_OK;
            } catch (const std::bad_alloc&) {
                ++failures;
            }
            QORSymbolicLink* link = QORSymbolicLink::Locate(root);
            ASSERT_NE(link, nullptr);
            EXPECT_EQ(Table().Locate(link->GetUUID(), hint), link) << AsChars(link->GetUUID());
            QORSymbolicLink* childLink = QORSymbolicLink::Locate(child);
            QORRnParser parser(childLink->GetRn());
            EXPECT_EQ(QORSymbolicLink::GetSymbolFromContext(*link, parser), childLink);
        }
        EXPECT_GT(failures, 0);
    }
}

// A root that takes the UUID of a dead one is found by it in the dead one's place, and one that takes the UUID of a
// live one is reported and leaves it found, in a document with few roots and in one with many.
TEST_F(SymbolicLink, ARootRenamedOverADeadOneTakesItsPlaceAndOverALiveOneIsReported)
{
    for (const int others : {0, 6}) {
        SCOPED_TRACE(others);
        QORDocument* document = NewDocumentWithRoots(others);
        const _SEQUENCE_octet hint = HintOf(*document);
        const auto byName = [&](std::string_view uuid) { return Table().Locate(AsOctets(uuid), hint); };
        Node *dead = AddIn(document, "dead"), *live = AddIn(document, "live"), *renamed = AddIn(document, "renamed");
        for (Node* root : {dead, live, renamed})
            ASSERT_NE(QORSymbolicLink::create(root), nullptr);
        QORSymbolicLink* link = QORSymbolicLink::Locate(renamed);
        QORSymbolicLink* deadLink = QORSymbolicLink::Locate(dead);
        dead->isDead = true;

        renamed->identifier = "dead";
        ASSERT_EQ(QORSymbolicLink::ResetOnUUID(renamed), S_OK);
        EXPECT_EQ(byName("dead"), link);
        EXPECT_EQ(byName("renamed"), nullptr);
        // The dead one leaves, and the one in its place stays found.
        dead->isDead = false;
        EXPECT_EQ(QORSymbolicLink::Locate(dead), deadLink);
        EXPECT_EQ(QORSymbolicLink::RemoveAssociatedSymbol(dead), S_OK);
        EXPECT_EQ(byName("dead"), link);

        renamed->identifier = "live";
        const LogCapture log;
        ASSERT_EQ(QORSymbolicLink::ResetOnUUID(renamed), S_OK);
        EXPECT_TRUE(log.Contains("Two SymbolicLinks with the same name"));
        EXPECT_EQ(byName("live"), QORSymbolicLink::Locate(live));
        EXPECT_EQ(byName("dead"), nullptr);
        // Back under a free UUID, it is found by it again.
        renamed->identifier = "free";
        ASSERT_EQ(QORSymbolicLink::ResetOnUUID(renamed), S_OK);
        EXPECT_EQ(byName("free"), link);
        EXPECT_EQ(byName("live"), QORSymbolicLink::Locate(live));
        QORSymbolicLink::RemoveLinksOnDoc(document);
        EXPECT_EQ(byName("free"), nullptr);
    }
}

TEST_F(SymbolicLink, AVisitAllowsLookupsOnly)
{
    Node *root = Add("root"), *late = Add("late");
    QORSymbolicLink* link = QORSymbolicLink::create(root);
    EXPECT_EQ(Table().VisitOnDocLinks(m_document,
                                      [&](QORSymbolicLink&) {
                                          EXPECT_EQ(QORSymbolicLink::Locate(root), link);
                                          EXPECT_EQ(QORSymbolicLink::create(late), nullptr);
                                          EXPECT_EQ(QORSymbolicLink::RemoveAssociatedSymbol(root), S_FALSE);
                                          EXPECT_EQ(QORSymbolicLink::ResetOnDoc(m_document), E_FAIL);
                                          EXPECT_EQ(QORSymbolicLink::ResetOnUUID(root), E_FAIL);
                                          EXPECT_EQ(Table().VisitOnDocLinks(m_document, [](QORSymbolicLink&) {}),
                                                    E_FAIL);
                                      }),
              S_OK);
    EXPECT_EQ(ByName("root"), link);
}

TEST_F(SymbolicLink, ARenamedObjectKeepsItsBinders)
{
    Node* root = Add("root");
    Node* child = Add("s", root);
    EXPECT_EQ(QORSymbolicLink::UpdateSymbolName(child, nullptr), S_FALSE);
    const QORLinkSolver_var solver = QORLinkSolver::CreateBinder(*QORSymbolicLink::Locate(child), true, false);

    child->identifier = "t";
    EXPECT_EQ(QORSymbolicLink::UpdateSymbolName(child, nullptr), S_OK);
    EXPECT_EQ(solver->GetSymbolicLink(), QORSymbolicLink::Locate(child));
    EXPECT_EQ(solver->GetRn(), AsOctets("\1\0t"sv));

    root->identifier = "renamed";
    EXPECT_EQ(QORSymbolicLink::ResetOnUUID(child), E_FAIL);
    EXPECT_EQ(QORSymbolicLink::ResetOnUUID(root), S_OK);
    EXPECT_EQ(ByName("root"), nullptr);
    EXPECT_EQ(ByName("renamed"), QORSymbolicLink::Locate(root));
    EXPECT_EQ(solver->GetUUID(), AsOctets("renamed"));
}

TEST_F(SymbolicLink, ABinderFollowsAnObjectThroughRenamesUntilItsLastLinkGoes)
{
    Node* root = Add("root");
    Node* child = Add("s", root);
    const QORLinkSolver_var solver = QORLinkSolver::CreateBinder(*QORSymbolicLink::create(child), true, false);
    Hearing hearing;
    EXPECT_EQ(solver->AddListener(&hearing), S_OK);

    for (const char* identifier : {"t", "u"}) {
        child->identifier = identifier;
        EXPECT_EQ(QORSymbolicLink::UpdateSymbolName(child, nullptr), S_OK);
        EXPECT_EQ(solver->GetSymbolicLink(), QORSymbolicLink::Locate(child));
        EXPECT_EQ(solver->GetSymbolicLink()->GetHandler()->GetSymbolicLink(), solver->GetSymbolicLink());
    }
    EXPECT_EQ(solver->GetRn(), AsOctets("\1\0u"sv));
    EXPECT_TRUE(hearing.unloads.empty());

    QORSymbolicLink::Locate(child)->remove();
    EXPECT_EQ(hearing.unloads, (std::map<QORLinkSolver*, int>{{solver.Get(), 1}}));
    EXPECT_EQ(solver->GetStatus(), QORLinkSolver::Status::NotBound);
    EXPECT_EQ(solver->RemoveListener(&hearing), S_OK);
}

TEST_F(SymbolicLink, ARenamedDocumentIsFoundUnderItsNewName)
{
    QORSymbolicLink* link = QORSymbolicLink::create(Add("root"));
    const _SEQUENCE_octet formerName = link->GetName_B(QORNameKind::Complete);
    SaveAs(*m_document, "renamed.QORPart");

    _SEQUENCE_octet formerHint;
    EXPECT_EQ(QORLinkSequenceName(formerName).GetHint(formerHint), S_OK);
    EXPECT_EQ(Table().Locate(AsOctets("root"), formerHint), nullptr);
    EXPECT_EQ(ByName("root"), link);
}

// Documents saved under one name in different folders are found by that name: the one filed by it last answers, one
// saved again under the same name keeps its place, and when one leaves the other answers.
TEST_F(SymbolicLink, OfDocumentsOfOneNameTheOneFiledByItLastAnswers)
{
    QORDocument* other = &NewDocument();
    QORSymbolicLink* mine = QORSymbolicLink::create(Add("root"));
    QORSymbolicLink* theirs = QORSymbolicLink::create(AddIn(other, "root"));
    SaveAs(*m_document, "a/same.QORPart");
    SaveAs(*other, "b/same.QORPart");
    EXPECT_EQ(ByName("root"), theirs);

    SaveAs(*m_document, "c/same.QORPart");
    EXPECT_EQ(ByName("root"), theirs);
    SaveAs(*m_document, "c/renamed.QORPart");
    SaveAs(*m_document, "d/same.QORPart");
    EXPECT_EQ(ByName("root"), mine);

    QORSymbolicLink::RemoveLinksOnDoc(m_document);
    EXPECT_EQ(ByName("root"), theirs);
    QORSymbolicLink::RemoveLinksOnDoc(other);
    EXPECT_EQ(ByName("root"), nullptr);
}

// Documents whose names differ in one octet, at the start, in the middle or at the end of a name of a few words, or in
// their lengths, are told apart by name. A name is compared as its identifier gives it: one that differs only in
// letter case is the same name, and the document filed by it last answers for it.
TEST_F(SymbolicLink, DocumentsAreToldApartByEveryOctetOfTheirNames)
{
    const std::vector<std::string> files = {"a.QORPart",
                                            "b.QORPart",
                                            "ab.QORPart",
                                            "plate-of-steel-1.QORPart",
                                            "plate-of-steel-2.QORPart",
                                            "plate-of-steel-12.QORPart",
                                            "slate-of-steel-1.QORPart"};
    std::vector<std::pair<std::string, QORSymbolicLink*>> filed;  // the file of each document, and its root
    for (std::size_t f = 0; f < files.size(); ++f) {
        QORDocument& document = f == 0 ? *m_document : NewDocument();
        const std::string path = SaveAs(document, std::to_string(f) + "/" + files[f]);
        filed.emplace_back(path, QORSymbolicLink::create(AddIn(&document, "native")));
    }
    const auto locate = [&](const std::string& path) {
        QORDocumentId identity(AsOctets("File"), AsOctets("QORPart"), AsOctets(path));
        return Table().Locate(AsOctets("native"), identity);
    };
    for (const auto& [path, root] : filed)
        EXPECT_EQ(locate(path), root) << path;

    QORDocument& document = NewDocument();
    const std::string path = SaveAs(document, "upper/PLATE-OF-STEEL-2.QORPART");
    QORSymbolicLink* const root = QORSymbolicLink::create(AddIn(&document, "native"));
    EXPECT_EQ(locate(path), root);
    EXPECT_EQ(locate(filed[4].first), root);
    EXPECT_EQ(locate(filed[3].first), filed[3].second);
}

TEST_F(SymbolicLink, ARootIsRenamedInPlaceOrRebuiltAsTheSwitchSays)
{
    for (const bool inPlace : {true, false}) {
        SCOPED_TRACE(inPlace);
        QORPLMIdentificationAccessToolbox::OverrideActivation("MCXSupport_Step1", inPlace);
        Node *root = Add("root"), *child = Add("s", root);
        const QORRef<QORSymbolicLink> former = QORSymbolicLink::create(root);
        QORSymbolicLink* childLink = QORSymbolicLink::create(child);
        const QORLinkSolver_var solver = QORLinkSolver::CreateBinder(*former, true, false);

        root->identifier = "renamed";
        EXPECT_EQ(QORSymbolicLink::UpdateSymbolName(root, nullptr), S_OK);
        QORSymbolicLink* link = QORSymbolicLink::Locate(root);
        EXPECT_EQ(link == former, inPlace);
        EXPECT_EQ(ByName("renamed"), link);
        EXPECT_EQ(ByName("root"), nullptr);
        EXPECT_EQ(solver->GetSymbolicLink(), link);
        EXPECT_EQ(solver->GetStatus(), QORLinkSolver::Status::Bound);
        EXPECT_EQ(QORSymbolicLink::Locate(child), inPlace ? childLink : nullptr);
        QORSymbolicLink::RemoveLinksOnDoc(m_document);
    }
}

TEST_F(SymbolicLink, OnlyARootWithARealUuidTakesANewOne)
{
    struct Row {
        const char* identifier;
        QORDocument* document;
        bool isSwitchedOn;
        const char* uuidAfter;
    };
    for (const auto& [identifier, document, isSwitchedOn, uuidAfter] : {
             Row{"o", m_document, true, "o"},
             Row{"r", m_document, true, "r"},
             Row{"part", m_document, false, "renamed"},
             Row{"part", nullptr, true, "renamed"},
             Row{"part", nullptr, false, "part"},
         }) {
        SCOPED_TRACE(identifier);
        QORPLMIdentificationAccessToolbox::OverrideActivation("MCXSupport_Step1", isSwitchedOn);
        Node* root = AddIn(document, identifier);
        QORSymbolicLink* link = QORSymbolicLink::create(root);
        root->identifier = "renamed";
        EXPECT_EQ(QORSymbolicLink::ResetOnUUID(root), S_OK);
        EXPECT_EQ(link->GetUUID(), AsOctets(uuidAfter));
        EXPECT_EQ(QORSymbolicLink::RemoveAssociatedSymbol(root), S_OK);
    }
}

TEST_F(SymbolicLink, RootsWithoutDocumentShareOneRecord)
{
    Node *firstNode = AddIn(nullptr, "first"), *secondNode = AddIn(nullptr, "second");
    QORSymbolicLink* first = QORSymbolicLink::create(firstNode);
    QORSymbolicLink* second = QORSymbolicLink::create(secondNode);
    EXPECT_EQ(first->GetClassType(), QORSymbolicLink::ClassType::DocumentLessRoot);
    EXPECT_EQ(first->GetPointedDocument(), nullptr);

    std::vector<QORSymbolicLink*> visited;
    EXPECT_EQ(Table().VisitOnDocLinks(nullptr, [&](QORSymbolicLink& link) { visited.push_back(&link); }), S_OK);
    EXPECT_THAT(visited, testing::UnorderedElementsAre(first, second));

    QORSymbolicLink::RemoveLinksOnDoc(nullptr);
    EXPECT_EQ(QORSymbolicLink::Locate(firstNode), nullptr);
    EXPECT_EQ(QORSymbolicLink::Locate(secondNode), nullptr);
    EXPECT_EQ(Table().VisitOnDocLinks(nullptr, [](QORSymbolicLink&) {}), S_FALSE);
}

TEST_F(SymbolicLink, AGenericRootIsFoundOnlyFromItsOwnFile)
{
    SaveAs(*m_document, "a/plate.QORPart");
    const std::string other = SaveAs(NewDocument(), "b/plate.QORPart");
    Node *native = Add("native"), *generic = Add("generic");
    generic->locator = "GenericLocate";
    QORSymbolicLink::create(native);
    QORSymbolicLink::create(generic);

    const auto locate = [&](std::string_view uuid, const std::string& file) {
        QORDocumentId identity(AsOctets("File"), AsOctets("QORPart"), AsOctets(file));
        return Table().Locate(AsOctets(uuid), identity);
    };
    const std::string own = m_document->StorageName().ToStdString();
    EXPECT_EQ(locate("native", own), QORSymbolicLink::Locate(native));
    EXPECT_EQ(locate("native", other), QORSymbolicLink::Locate(native));
    EXPECT_EQ(locate("generic", own), QORSymbolicLink::Locate(generic));
    EXPECT_EQ(locate("generic", other), nullptr);
}

// Documents of one name are found in an order of their own: a document told of a change that leaves its name as it
// was keeps its place, and the same one answers for that name afterwards.
TEST_F(SymbolicLink, ADocumentThatKeepsItsNameKeepsItsPlaceAmongThoseOfThatName)
{
    QORDocument& other = NewDocument();
    const std::string own = SaveAs(*m_document, "a/plate.QORPart");
    SaveAs(other, "b/plate.QORPart");
    QORSymbolicLink* mine = QORSymbolicLink::create(Add("native"));
    QORSymbolicLink* theirs = QORSymbolicLink::create(AddIn(&other, "native"));
    const auto locate = [&] {
        QORDocumentId identity(AsOctets("File"), AsOctets("QORPart"), AsOctets(own));
        return Table().Locate(AsOctets("native"), identity);
    };
    QORSymbolicLink* answer = locate();
    ASSERT_THAT(answer, testing::AnyOf(mine, theirs));
    for (QORDocument* document : {m_document, &other, m_document}) {
        EXPECT_EQ(QORSymbolicLink::ResetOnDoc(document), S_OK);
        EXPECT_EQ(locate(), answer);
    }
}

TEST_F(SymbolicLink, EveryBinderOfALinkIsToldOnceOfItsRemoval)
{
    Node* root = Add("root");
    QORSymbolicLink* link = QORSymbolicLink::create(Add("s", root));
    const QORLinkSolver_var first = QORLinkSolver::CreateBinder(*link, true, false);
    const QORLinkSolver_var second = QORLinkSolver::CreateBinder(*link, true, false);
    Hearing hearing;
    EXPECT_EQ(first->AddListener(&hearing), S_OK);
    EXPECT_EQ(second->AddListener(&hearing), S_OK);
    const QORLinkHandler_var handler = link->GetHandler();

    link->remove();
    EXPECT_TRUE(handler->IsInvalidated());
    EXPECT_EQ(hearing.unloads, (std::map<QORLinkSolver*, int>{{first.Get(), 1}, {second.Get(), 1}}));
    EXPECT_EQ(first->GetStatus(), QORLinkSolver::Status::NotBound);
    EXPECT_EQ(second->GetStatus(), QORLinkSolver::Status::NotBound);
    EXPECT_EQ(first->RemoveListener(&hearing), S_OK);
    EXPECT_EQ(second->RemoveListener(&hearing), S_OK);
}

// A handler whose binders all left before its link goes, as those of the links of a closed assembly have, is
// invalidated all the same: it takes no follower afterwards, and a binder that a caller still holds is not told again.
TEST_F(SymbolicLink, AHandlerThatNoBinderListensToAnyMoreIsInvalidatedWithItsLink)
{
    for (const bool ofChild : {true, false}) {
        SCOPED_TRACE(ofChild ? "child" : "root");
        Node* root = Add(ofChild ? "root" : "alone");
        QORSymbolicLink* link = QORSymbolicLink::create(ofChild ? Add("s", root) : root);
        QORLinkSolver_var binder = QORLinkSolver::CreateBinder(*link, true, false);
        const QORLinkSolver_var follower = QORLinkSolver::CreateBinder(*link, false, false);
        Hearing hearing;
        EXPECT_EQ(follower->AddListener(&hearing), S_OK);
        binder.Reset();
        const QORLinkHandler_var handler = link->GetHandler();
        EXPECT_EQ(handler->RemoveFollower(follower.Get()), S_OK);
        EXPECT_FALSE(handler->IsInvalidated());

        link->remove();
        EXPECT_TRUE(handler->IsInvalidated());
        EXPECT_TRUE(hearing.unloads.empty());
        EXPECT_EQ(handler->AddFollower(follower.Get()), S_FALSE);
        EXPECT_EQ(handler->RemoveFollower(follower.Get()), S_FALSE);
        EXPECT_EQ(follower->RemoveListener(&hearing), S_OK);
    }
}

TEST_F(SymbolicLink, BindersThatComeAndGoOverOneLinkAreAllToldOfItsRemoval)
{
    // A child makes its handler and its first bound solver inside itself, a root makes them apart.
    for (const bool ofChild : {true, false}) {
        SCOPED_TRACE(ofChild ? "child" : "root");
        Node* root = Add(ofChild ? "root" : "alone");
        QORSymbolicLink* link = QORSymbolicLink::create(ofChild ? Add("s", root) : root);
        ASSERT_EQ(link->IsChild(), ofChild);
        QORLinkSolver_var first = QORLinkSolver::CreateBinder(*link, true, false);
        const QORLinkSolver_var second = QORLinkSolver::CreateBinder(*link, true, false);
        first.Reset();
        const QORLinkSolver_var third = QORLinkSolver::CreateBinder(*link, true, false);
        Hearing hearing;
        for (const QORLinkSolver_var& solver : {second, third}) {
            EXPECT_EQ(solver->GetSymbolicLink(), link);
            EXPECT_EQ(solver->AddListener(&hearing), S_OK);
        }

        link->remove();
        EXPECT_EQ(hearing.unloads, (std::map<QORLinkSolver*, int>{{second.Get(), 1}, {third.Get(), 1}}));
        for (const QORLinkSolver_var& solver : {second, third}) {
            EXPECT_EQ(solver->GetStatus(), QORLinkSolver::Status::NotBound);
            EXPECT_EQ(solver->RemoveListener(&hearing), S_OK);
        }
    }
}

// A binder that hears of a removal may remove other links meanwhile, those of another document or of a family there.
// Each removal takes its own links out, every binder hears once, and the removals after them find the table whole.
TEST_F(SymbolicLink, ARemovalStartedByABinderThatHearsOfOneTakesOutItsOwnLinks)
{
    struct Remover final : QORLinkSolverListener {
        ListnerType GetListenerType() const override { return ListnerType::Other; }
        void OnEvent(QORLinkSolver& solver, const QORLinkSolverEvent& event) override
        {
            if (event.kind != QORLinkSolverEvent::Kind::Unload || event.when != QORLinkSolverEvent::When::After)
                return;
            ++unloads[&solver];
            if (auto next = std::exchange(removal, nullptr))
                next();
        }

        std::map<QORLinkSolver*, int> unloads;
        std::function<void()> removal;
    };

    for (const bool byFamily : {false, true}) {
        SCOPED_TRACE(byFamily);
        QORDocument* other = &NewDocument();
        Remover remover;
        std::vector<Node*> nodes;
        std::vector<QORLinkSolver_var> binders;
        const auto family = [&](QORDocument* document, const std::string& name, int children) {
            Node* root = AddIn(document, name);
            for (int i = 0; i < children; ++i) {
                nodes.push_back(AddIn(document, name + std::to_string(i), root));
                binders.push_back(QORLinkSolver::CreateBinder(*QORSymbolicLink::create(nodes.back()), true, false));
                EXPECT_EQ(binders.back()->AddListener(&remover), S_OK);
            }
            return root;
        };
        family(m_document, "outer", 40);
        Node* inner = family(other, "inner", 300);
        remover.removal = [&] {
            if (byFamily)
                EXPECT_EQ(QORSymbolicLink::RemoveAssociatedSymbol(inner), S_OK);
            else
                QORSymbolicLink::RemoveLinksOnDoc(other);
        };

        QORSymbolicLink::RemoveLinksOnDoc(m_document);
        for (std::size_t i = 0; i < nodes.size(); ++i)
            EXPECT_EQ(QORSymbolicLink::Locate(nodes[i]), nullptr) << i;
        ASSERT_EQ(remover.unloads.size(), binders.size());
        for (const QORLinkSolver_var& binder : binders) {
            EXPECT_EQ(remover.unloads[binder.Get()], 1);
            EXPECT_EQ(binder->GetStatus(), QORLinkSolver::Status::NotBound);
        }

        family(m_document, "after", 3);
        QORSymbolicLink::RemoveLinksOnDoc(m_document);
        for (Node* node : std::span(nodes).last(3))
            EXPECT_EQ(QORSymbolicLink::Locate(node), nullptr);
        EXPECT_EQ(remover.unloads.size(), binders.size());
        for (const QORLinkSolver_var& binder : binders) {
            EXPECT_EQ(binder->RemoveListener(&remover), S_OK);
        }
    }
}

TEST_F(SymbolicLink, ARenameRefusedDuringAVisitIsAFailure)
{
    Node* root = Add("root");
    Node* child = Add("s", root);
    QORSymbolicLink* link = QORSymbolicLink::create(child);
    child->identifier = "t";
    EXPECT_EQ(Table().VisitOnDocLinks(
                  m_document,
                  [&](QORSymbolicLink&) { EXPECT_EQ(QORSymbolicLink::UpdateSymbolName(child, nullptr), E_FAIL); }),
              S_OK);
    EXPECT_EQ(QORSymbolicLink::Locate(child), link);
    EXPECT_EQ(QORSymbolicLink::UpdateSymbolName(child, nullptr), S_OK);
    EXPECT_EQ(QORSymbolicLink::Locate(child)->GetRn(), AsOctets("\1\0t"sv));
}

TEST_F(SymbolicLink, WhatARenamedObjectsFirstLinkHoldsMayOutliveTheLinkAndTheSession)
{
    Node* child = Add("s", Add("root"));
    QORLinkSolver_var told = QORLinkSolver::CreateBinder(*QORSymbolicLink::create(child), true, false);
    QORLinkSolver_var untold = QORLinkSolver::CreateBinder(*QORSymbolicLink::create(child), false, false);
    QORLinkHandler_var handler = QORSymbolicLink::Locate(child)->GetHandler();

    child->identifier = "t";
    EXPECT_EQ(QORSymbolicLink::UpdateSymbolName(child, nullptr), S_OK);
    QORSymbolicLink* renamed = QORSymbolicLink::Locate(child);
    EXPECT_EQ(handler->GetSymbolicLink(), renamed);
    for (const QORLinkSolver_var& solver : {told, untold}) {
        EXPECT_EQ(solver->GetSymbolicLink(), renamed);
        EXPECT_EQ(solver->GetRn(), AsOctets("\1\0t"sv));
    }

    QORSymbolicLink::RemoveLinksOnDoc(m_document);
    EXPECT_EQ(told->GetStatus(), QORLinkSolver::Status::NotBound);
    EXPECT_EQ(untold->GetSymbolicLink(), renamed);
    told.Reset();
    RestartSession();
    m_nodes.clear();
    // The binder that was never told goes first, and the handler then takes the first link with it.
    untold.Reset();
    EXPECT_EQ(handler->GetSymbolicLink()->GetRn(), AsOctets("\1\0t"sv));
    handler.Reset();
}

TEST_F(SymbolicLink, ABinderOfAnObjectRenamedIntoAnotherDocumentLetsGoWhenTheSessionEnds)
{
    QORDocument* other = &NewDocument();
    Node* child = Add("s", Add("root"));
    QORLinkSolver_var told = QORLinkSolver::CreateBinder(*QORSymbolicLink::create(child), true, false);

    MoveInto(other, child);
    EXPECT_EQ(told->GetSymbolicLink(), QORSymbolicLink::Locate(child));

    // The document that the binder was bound into goes first; the binder is told when the renamed link goes after.
    RestartSession();
    m_nodes.clear();
    EXPECT_EQ(told->GetStatus(), QORLinkSolver::Status::NotBound);
    EXPECT_EQ(told->GetSymbolicLink(), nullptr);
    told.Reset();
}

// Its document is part of an object's name: a binder that follows the object there answers as one made there does,
// whether it was heard before the move or only after it.
TEST_F(SymbolicLink, ABinderOfAnObjectRenamedIntoAnotherDocumentAnswersForThatDocument)
{
    QORDocument* other = &NewDocument();
    Node* child = Add("s", Add("root"));
    const QORLinkSolver_var renamed = QORLinkSolver::CreateBinder(*QORSymbolicLink::create(child), true, false);
    const QORLinkSolver_var unheard = QORLinkSolver::CreateBinder(*QORSymbolicLink::Locate(child), true, false);
    Hearing hearing;
    EXPECT_EQ(renamed->AddListener(&hearing), S_OK);

    MoveInto(other, child);
    const QORLinkSolver_var made = QORLinkSolver::CreateBinder(*QORSymbolicLink::Locate(child), true, false);
    const std::vector<QORLinkSolver*> binders = {renamed.Get(), unheard.Get(), made.Get()};
    EXPECT_EQ(unheard->AddListener(&hearing), S_OK);
    EXPECT_EQ(made->AddListener(&hearing), S_OK);
    ASSERT_NE(made->GetDocumentEntity(), nullptr);
    for (QORLinkSolver* binder : {renamed.Get(), unheard.Get()}) {
        EXPECT_EQ(binder->GetSymbolicLink(), made->GetSymbolicLink());
        EXPECT_EQ(binder->GetDocument(), other);
        EXPECT_EQ(binder->GetDocumentEntity(), made->GetDocumentEntity());
    }

    // Each hears when the document it points into takes another name, and not when the former one does.
    SaveAs(*m_document, "former.QORPart");
    EXPECT_TRUE(hearing.renames.empty());
    SaveAs(*other, "other.QORPart");
    EXPECT_EQ(hearing.renames, (std::map<QORLinkSolver*, int>{{binders[0], 2}, {binders[1], 2}, {binders[2], 2}}));

    // Unbound, each names the object by its document as it is now.
    QORSymbolicLink::Locate(child)->remove();
    ASSERT_EQ(hearing.unloads, (std::map<QORLinkSolver*, int>{{binders[0], 1}, {binders[1], 1}, {binders[2], 1}}));
    for (QORLinkSolver* binder : binders) {
        EXPECT_EQ(binder->GetDocId(), QORSymbolicLink::Locate(child->father)->GetDocId());
        EXPECT_EQ(binder->RemoveListener(&hearing), S_OK);
    }
}

// An asynchronous binder follows its object into another document at the move, before it is used again: the former
// document's renames no longer reach its listeners, also when that document is gone since. It still finds out by
// itself that its object is gone.
TEST_F(SymbolicLink, AnAsynchronousBinderOfAnObjectRenamedIntoAnotherDocumentFollowsItAtTheMove)
{
    for (const bool formerRemoved : {false, true}) {
        SCOPED_TRACE(formerRemoved ? "the former document removed" : "the former document kept");
        QORDocument* former = &NewDocument();
        QORDocument* other = &NewDocument();
        Node* child = AddIn(former, "s", AddIn(former, "root"));
        const QORLinkSolver_var binder = QORLinkSolver::CreateBinder(*QORSymbolicLink::create(child), false, false);
        Hearing hearing;
        EXPECT_EQ(binder->AddListener(&hearing), S_OK);
        const QORDocumentEntity* const left = binder->GetDocumentEntity();

        MoveInto(other, child);
        EXPECT_NE(binder->GetDocumentEntity(), left);
        if (formerRemoved) {
            ASSERT_EQ(QORDocumentServices::Remove(*former), S_OK);
        } else {
            SaveAs(*former, "former.QORPart");
            EXPECT_TRUE(hearing.renames.empty());
        }
        const QORLinkSolver_var made = QORLinkSolver::CreateBinder(*QORSymbolicLink::Locate(child), true, false);
        EXPECT_EQ(binder->GetDocumentEntity(), made->GetDocumentEntity());
        EXPECT_EQ(binder->GetDocument(), other);
        EXPECT_TRUE(binder->IsBound());
        SaveAs(*other, formerRemoved ? "other2.QORPart" : "other.QORPart");
        EXPECT_EQ(hearing.renames, (std::map<QORLinkSolver*, int>{{binder.Get(), 2}}));

        // Unbound, it names the object by its document as it is now.
        QORSymbolicLink::Locate(child)->remove();
        EXPECT_FALSE(binder->IsBound());
        EXPECT_EQ(hearing.unloads, (std::map<QORLinkSolver*, int>{{binder.Get(), 1}}));
        EXPECT_EQ(binder->GetDocId(), QORSymbolicLink::Locate(child->father)->GetDocId());
        EXPECT_EQ(binder->RemoveListener(&hearing), S_OK);
    }
}

// The solvers of a document's link table follow an object into another document: each takes the table's entity of that
// document, which tells it of that document's renames, and no longer hears those of the former one. A root that moves
// takes with it what the table counts: the table points into the new document in place of the former.
TEST_F(SymbolicLink, ALinkTablesSolversOfAnObjectRenamedIntoAnotherDocumentTakeTheTablesEntityOfThatDocument)
{
    QORPLMIdentificationAccessToolbox::OverrideActivation("MCXSupport_Step1", false);  // a root is rebuilt as well
    QORDocument* assembly = &NewDocument();
    QORDocument* other = &NewDocument();
    Node* root = Add("root");
    Node* child = Add("s", root);
    QORDocumentProperty& table = *assembly->GetDocumentProperty(true);
    const StoredLink toRoot = PointAtObject(*assembly, *root);
    ASSERT_EQ(table.AddRefForLink(toRoot.index, QORLinkRefMode::Session, false), S_OK);
    const QORLinkSolver_var full =
        QORLinkSolver::CreateBinder(*QORSymbolicLink::create(child), true, false, &table.GetDocIdTable());
    QORLinkSolver* const rootSolver = table.GetSymbolFromIndex(toRoot.index)->GetSolver();
    ASSERT_EQ(rootSolver->GetStatus(), QORLinkSolver::Status::Bound);
    ASSERT_EQ(full->GetDocumentEntity(), rootSolver->GetDocumentEntity());
    EXPECT_EQ(table.GetPointedDocuments(), QORListPtr<QORDocument>{m_document});
    Hearing hearing;
    EXPECT_EQ(full->AddListener(&hearing), S_OK);
    EXPECT_EQ(rootSolver->AddListener(&hearing), S_OK);

    MoveInto(other, child);
    QORDocumentEntity* const entity = full->GetDocumentEntity();
    ASSERT_NE(entity, rootSolver->GetDocumentEntity());
    EXPECT_TRUE(entity->IsInTable());
    EXPECT_EQ(entity->GetDocument(), other);
    SaveAs(*m_document, "former.QORPart");
    EXPECT_EQ(hearing.renames, (std::map<QORLinkSolver*, int>{{rootSolver, 2}}));
    SaveAs(*other, "other.QORPart");
    EXPECT_EQ(hearing.renames, (std::map<QORLinkSolver*, int>{{rootSolver, 2}, {full.Get(), 2}}));

    // The root follows into the same entity, with the table's count of its session link.
    root->document = other;
    ASSERT_EQ(QORSymbolicLink::UpdateSymbolName(root, nullptr), S_OK);
    EXPECT_EQ(rootSolver->GetDocumentEntity(), entity);
    EXPECT_EQ(entity->GetCount(QORLinkCountKind::Session), 1);
    EXPECT_EQ(table.GetPointedDocuments(), QORListPtr<QORDocument>{other});
    hearing.renames.clear();
    SaveAs(*m_document, "former2.QORPart");
    EXPECT_TRUE(hearing.renames.empty());

    EXPECT_EQ(full->RemoveListener(&hearing), S_OK);
    EXPECT_EQ(rootSolver->RemoveListener(&hearing), S_OK);
    ASSERT_EQ(table.ReleaseForLink(toRoot.index, QORLinkRefMode::Session, false), S_OK);
    EXPECT_EQ(table.GetPointedDocuments(), QORListPtr<QORDocument>{});
}

// When memory runs out while a root moves into another document, its link table's solver is left either where it was
// or in the table's entity of the new document, with the table's counts through it in the entity it is in.
TEST_F(SymbolicLink, ALinkTablesSolverThatRanOutOfMemoryAtTheMoveKeepsTheCountsWhereItIs)
{
    bool moved = false;
    for (int failing = 1; !moved; ++failing) {
        SCOPED_TRACE(failing);
        // Each attempt in a session of its own, whose end must find the link table whole.
        RestartSession();
        m_nodes.clear();
        QORPLMIdentificationAccessToolbox::OverrideActivation("MCXSupport_Step1", false);  // a root is rebuilt as well
        QORDocument* assembly = &NewDocument();
        QORDocument* former = &NewDocument();
        QORDocument* other = &NewDocument();
        Node* root = AddIn(former, "root");
        QORDocumentProperty& table = *assembly->GetDocumentProperty(true);
        const StoredLink toRoot = PointAtObject(*assembly, *root);
        ASSERT_EQ(table.AddRefForLink(toRoot.index, QORLinkRefMode::Session, false), S_OK);
        QORLinkSolver* const rootSolver = table.GetSymbolFromIndex(toRoot.index)->GetSolver();
        ASSERT_EQ(rootSolver->GetStatus(), QORLinkSolver::Status::Bound);

        root->document = other;
        try {
            const FailingAllocations failure(failing);
            moved = QORSymbolicLink::UpdateSymbolName(root, nullptr) == S_OK;
        } catch (const std::bad_alloc&) {
        }
        // The root has its former link or its new one, and the solver is bound to it.
        EXPECT_EQ(rootSolver->GetSymbolicLink(), QORSymbolicLink::Locate(root));
        EXPECT_EQ(rootSolver->GetStatus(), QORLinkSolver::Status::Bound);
        QORDocumentEntity* const entity = rootSolver->GetDocumentEntity();
        ASSERT_TRUE(entity && entity->IsInTable());
        EXPECT_EQ(entity->GetCount(QORLinkCountKind::Session), 1);
        EXPECT_EQ(entity->GetCount(QORLinkCountKind::Persistent), 1);
        ASSERT_TRUE(entity->GetDocument() == former || entity->GetDocument() == other);
        EXPECT_EQ(table.GetPointedDocuments(), QORListPtr<QORDocument>{entity->GetDocument()});
        // The document that the table no longer holds leaves the session; the entity keeps its name.
        const _SEQUENCE_octet name = NameInItsEnvironment(*entity->GetDocument());
        const LogCapture log;
        ASSERT_EQ(table.ReleaseForLink(toRoot.index, QORLinkRefMode::Session, false), S_OK);
        EXPECT_EQ(table.GetPointedDocuments(), QORListPtr<QORDocument>{});
        EXPECT_EQ(entity->GetDocIdSequence(), name);
        EXPECT_FALSE(log.Contains("!_IsNull")) << log.Text();
    }
}

// Whichever allocation fails while an object is named anew, the rename is done whole or not at all: the object keeps
// its former link, or takes the new one, and that link has all that pointed at the object, a link object and a binder,
// which follow it.
TEST_F(SymbolicLink, AnObjectNamedAnewWhenMemoryRunsOutKeepsItsFormerLinkOrTakesTheNewOneWhole)
{
    int failures = 0;
    for (int failing = 1;; ++failing) {
        SCOPED_TRACE(failing);
        QORDocument &part = NewDocument(), &drawing = NewDocument();
        Feature& hole = AddFeature(part, "hole");
        Feature& view = AddFeature(drawing, "view");
        ASSERT_EQ(view.SetLink("shows", &hole), S_OK);
        const QORRef<QORSymbolicLink> former = QORSymbolicLink::Locate(&hole);
        const QORLinkSolver_var binder = QORLinkSolver::CreateBinder(*former, true, false);
        Hearing hearing;
        EXPECT_EQ(binder->AddListener(&hearing), S_OK);

        HRESULT result = E_FAIL;
        try {
            const FailingAllocations failure(failing);
            result = QORSymbolicLink::UpdateSymbolName(&hole, nullptr);
        } catch (const std::bad_alloc&) {
            ++failures;
        }
        QORSymbolicLink* const link = QORSymbolicLink::Locate(&hole);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link == former.Get(), result != S_OK);
        QORListValQORBaseUnknown_var pointing;
        EXPECT_EQ(link->GetInverseLinks(pointing, {nullptr, QORTyxFilterOnInverseLink::LinkType::All, false}), S_OK);
        EXPECT_EQ(pointing.Items(), std::vector<QORBaseUnknown_var>{&view});
        EXPECT_EQ(binder->GetSymbolicLink(), link);
        EXPECT_EQ(binder->GetStatus(), QORLinkSolver::Status::Bound);
        EXPECT_EQ(link->GetHandler()->GetSymbolicLink(), link);
        EXPECT_TRUE(hearing.unloads.empty());
        EXPECT_EQ(Follow(view, "shows"), &hole);

        // Named anew once memory suffices, the object takes what pointed at it along.
        if (result != S_OK) {
            ASSERT_EQ(QORSymbolicLink::UpdateSymbolName(&hole, nullptr), S_OK);
            EXPECT_EQ(binder->GetSymbolicLink(), QORSymbolicLink::Locate(&hole));
            EXPECT_EQ(Follow(view, "shows"), &hole);
        }
        EXPECT_EQ(binder->RemoveListener(&hearing), S_OK);
        if (result == S_OK)
            break;
    }
    EXPECT_GT(failures, 0);
}

// A child named anew into a family whose table of children cannot grow goes back where it was, with its binder, which
// hears nothing, and is named anew once memory suffices.
TEST_F(SymbolicLink, AChildNamedAnewIntoAFamilyThatCannotGrowStaysWhereItWas)
{
    Node* first = Add("first");
    Node* child = Add("s", first);
    Node* second = Add("second");
    for (int i = 0; i < 4; ++i)
        QORSymbolicLink::create(Add("c" + std::to_string(i), second));
    const QORRef<QORSymbolicLink> former = QORSymbolicLink::create(child);
    const QORLinkSolver_var binder = QORLinkSolver::CreateBinder(*former, true, false);
    Hearing hearing;
    EXPECT_EQ(binder->AddListener(&hearing), S_OK);

    child->father = second;
    g_failNextArray = true;  // the child takes the table of the second family past half full
    EXPECT_THROW(static_cast<void>(QORSymbolicLink::UpdateSymbolName(child, nullptr)), std::bad_alloc);
    g_failNextArray = false;
    EXPECT_EQ(QORSymbolicLink::Locate(child), former.Get());
    EXPECT_EQ(former->GetRootFather(), QORSymbolicLink::Locate(first));
    EXPECT_EQ(binder->GetSymbolicLink(), former.Get());
    EXPECT_EQ(binder->GetStatus(), QORLinkSolver::Status::Bound);
    EXPECT_TRUE(hearing.unloads.empty());

    ASSERT_EQ(QORSymbolicLink::UpdateSymbolName(child, nullptr), S_OK);
    QORSymbolicLink* const link = QORSymbolicLink::Locate(child);
    EXPECT_EQ(link->GetRootFather(), QORSymbolicLink::Locate(second));
    EXPECT_EQ(binder->GetSymbolicLink(), link);
    EXPECT_TRUE(hearing.unloads.empty());
    EXPECT_EQ(binder->RemoveListener(&hearing), S_OK);
}

// The handler and the bound link in the rooms of a link keep it between them once it has left its table, whichever
// goes last, and the next link of the object takes rooms of its own.
TEST_F(SymbolicLink, ALinkOutOfItsTableLastsUntilTheLastObjectInItsRoomsGoes)
{
    Node* root = Add("root");
    for (const bool withBound : {false, true}) {
        Node* child = Add(withBound ? "bound" : "handler", root);
        QORSymbolicLink* link = QORSymbolicLink::create(child);
        QORLinkStaticSolver_var bound = withBound ? QORLinkStaticSolver::Create(*link) : nullptr;
        QORLinkHandler_var handler = link->GetHandler();
        link->remove();
        EXPECT_EQ(QORSymbolicLink::Locate(child), nullptr);
        const std::string relativeName =
            std::string{static_cast<char>(child->identifier.size()), '\0'} + child->identifier;
        if (bound) {
            handler.Reset();  // the bound link still holds it
            EXPECT_EQ(bound->GetRn(), AsOctets(relativeName));
            bound.Reset();
            continue;
        }
        QORSymbolicLink* next = QORSymbolicLink::create(child);
        EXPECT_NE(next, nullptr);
        EXPECT_NE(next->GetHandler(), handler.Get());
        EXPECT_EQ(handler->GetSymbolicLink()->GetRn(), AsOctets(relativeName));
        handler.Reset();
        EXPECT_EQ(next->GetRn(), AsOctets(relativeName));
    }
}

/// A counted object of the link code whose class has allocation functions of its own, as a pooled class has.
struct OwnAllocation : QORTyxUnknown {
    static void* operator new(std::size_t size)
    {
        ++taken;
        return ::operator new(size);
    }
    static void operator delete(void* block, std::size_t size)
    {
        ++givenBack;
        ::operator delete(block, size);
    }

    static inline int taken = 0;
    static inline int givenBack = 0;
};

TEST_F(SymbolicLink, AnObjectMadeInALinksRoomNeitherTakesFromNorGivesBackToItsClassAllocation)
{
    OwnAllocation::taken = OwnAllocation::givenBack = 0;  // counted from here, however often the program runs it
    QORSymbolicLink* link = QORSymbolicLink::create(Add("root"));
    QORLinkRoom<32> room;
    QORRef<OwnAllocation> made = QORInLinkRoom<OwnAllocation>::Make(*link, room);
    ASSERT_TRUE(made);
    EXPECT_FALSE(room.IsFree());
    EXPECT_FALSE(QORInLinkRoom<OwnAllocation>::Make(*link, room));
    made.Reset();
    EXPECT_TRUE(room.IsFree());
    EXPECT_EQ(std::pair(OwnAllocation::taken, OwnAllocation::givenBack), std::pair(0, 0));

    QORMakeRef<OwnAllocation>().Reset();
    EXPECT_EQ(std::pair(OwnAllocation::taken, OwnAllocation::givenBack), std::pair(1, 1));
}

}  // namespace
}  // namespace varnholt::test
