/*
 * Gives a small object type two link protocols, then checks how a document turns technological
 * paths into objects and objects into paths. A step reads protocol:name and steps are separated by
 * '!'; the document supplies the first one, DocRoot, and the extensions of Node supply the rest
 * through a pointer to the member that holds the child. The path tests run once for each of three
 * environment variables and expect the same answers each time. The last tests check the trace and
 * the functions that split a path.
 */
#include "support/SessionTest.h"
#include "varnholt/document/object/QORIDocRoots.h"
#include "varnholt/loading/technological/QORTechnoRootExt.h"
#include "varnholt/loading/technological/TechnoPath.h"
#include "varnholt/platform/object/QORObject.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/trace/QORTrace.h"

namespace varnholt::test {
namespace {

/// An object with one child in each protocol.
struct Node : QORObject {
    // This name must match the one in QOR_LATE_TYPE and in both QOR_DEFINE_EXTENSION lines, which
    // tie the extensions to a Node.
    Node()
        : QORObject("TechnoNode")
    {
    }

    QORRef<Node> part;
    QORRef<Node> face;
};

QOR_LATE_TYPE("TechnoNode", "QORObject");

// Serves both protocols: a subclass passes the protocol, the child's name and the member that
// holds it. Only the pointers to the texts are kept, so they must outlive the extension; the
// subclasses pass literals.
class NodeLinks : public QORTechnoRootExt {
public:
    NodeLinks(const char* protocol, const char* name, QORRef<Node> Node::*child)
        : m_protocol(protocol)
        , m_name(name)
        , m_child(child)
    {
    }

    HRESULT GetLinkProtocol(QORUnicodeString* protocol) override
    {
        *protocol = m_protocol;
        return S_OK;
    }

    // The name is written before the child is compared, so it is set on E_FAIL too and only the
    // result tells whether it applies.
    HRESULT GetChildName(const QORBaseUnknown* child, QORUnicodeString* name) override
    {
        *name = m_name;
        return QORComCmp(child, Child()) ? S_OK : E_FAIL;
    }

    // The child is tested before it is used, so a Node whose member is empty answers E_FAIL. On
    // success QueryInterface adds a reference that the caller must release.
    HRESULT GetNamedChild(std::string_view name, const IID& interfaceId, QORBaseUnknown** child) override
    {
        return name == m_name && Child() ? Child()->QueryInterface(interfaceId, reinterpret_cast<void**>(child))
                                         : E_FAIL;
    }

private:
    // The extension does not store its Node but reaches it by a cast from itself. The pointer
    // returned is borrowed from the member, which keeps the reference.
    Node* Child() const { return (QORSysDynamicCast<Node>(this)->*m_child).Get(); }

    const char* m_protocol;
    const char* m_name;
    QORRef<Node> Node::*m_child;
};

class NodeParts : public NodeLinks {
    QOR_CLASS(NodeParts, QORTechnoRootExt);

public:
    NodeParts()
        : NodeLinks("default", "Part", &Node::part)
    {
    }
};

class NodeFaces : public NodeLinks {
    QOR_CLASS(NodeFaces, QORTechnoRootExt);

public:
    NodeFaces()
        : NodeLinks("Geometry", "Face", &Node::face)
    {
    }
};

QOR_DEFINE_EXTENSION(NodeParts, "TechnoNode", QORExtensionKind::Data);
// The interface decides the protocol under which an extension is reached, so one Node can answer
// for its part and for its face.
QOR_ANSWERS(NodeParts, QORITechnoLinkable);
QOR_DEFINE_EXTENSION(NodeFaces, "TechnoNode", QORExtensionKind::Data);
QOR_ANSWERS(NodeFaces, QORITechnoLinkableGeometry);

/// The parameter is the variable that chooses the reader of paths.
class TechnoLinks : public SessionTest, public testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        // Set before the base SetUp so that the session runs with it from its start; the last
        // argument replaces a value already in the environment.
        setenv(GetParam(), "1", 1);
        SessionTest::SetUp();
        m_root->part = QORMakeRef<Node>();
        m_root->part->face = QORMakeRef<Node>();
        m_document = &NewDocument();
        QORIDocRoots_var(m_document)->FeedDocRoots(m_root);
    }

    /// Null after a failure.
    QORBaseUnknown* Resolve(std::string_view path) const
    {
        QORBaseUnknown_var found;
        const HRESULT result = QORITechnoLinkable_var(m_document)->GetObjectW(path, IID_IUnknown, &found.Out());
        EXPECT_EQ(SUCCEEDED(result), found != nullptr) << path;
        // The implementation pointer is returned so that it compares equal to the address of the
        // expected object. It is borrowed, since found drops its reference on return.
        return QORImplOf(found.Get());
    }

    QORDocument* m_document = nullptr;
    const QORRef<Node> m_root = QORMakeRef<Node>();
};

TEST_P(TechnoLinks, APathThroughTwoProtocolsLeadsBackToItsTarget)
{
    const QORITechnoLinkable_var document = m_document;
    const QORITechnoLinkable_var root = m_root;
    const QORITechnoLinkableGeometry_var part = m_root->part;
    Node* const face = m_root->part->face.Get();

    QORUnicodeString path;
    // The list holds the objects passed after the document. The document writes default:DocRoot,
    // Part needs no prefix because the protocol stays the same, and Face gets Geometry: because
    // its step changes protocol.
    ASSERT_EQ(document->GetPathName({root.Get(), part.Get()}, face, &path), S_OK);
    EXPECT_EQ(path, "default:DocRoot!Part!Geometry:Face!");

    QORListPtrQORITechnoLinkable steps;
    QORBaseUnknown_var found;
    ASSERT_EQ(document->GetPathObject(path, IID_IUnknown, &steps, &found.Out()), S_OK);
    EXPECT_EQ(QORImplOf(found.Get()), face);
    EXPECT_EQ(steps, (QORListPtrQORITechnoLinkable{root.Get(), part.Get()}));
    // The list comes back with references that belong to the caller, one for each step.
    for (QORITechnoLinkable* step : steps)
        step->Release();

    EXPECT_EQ(document->GetPathName({}, face, &path), E_FAIL);
    EXPECT_EQ(document->GetPathName({}, face, nullptr), E_POINTER);
}

TEST_P(TechnoLinks, ResolvesEachFormOfPath)
{
    // An unknown or empty protocol is accepted on a later step but not on the first: Unknown:Part
    // and :Part reach the part, while Unknown:DocRoot and :DocRoot reach nothing. Face without a
    // prefix fails because only the Geometry extension knows that name.
    const std::pair<const char*, QORBaseUnknown*> cases[] = {
        {"", m_document},
        {"!DocRoot", m_document},
        {"DocRoot", m_root.Get()},
        {"DocRoot!", m_root.Get()},
        {"default:DocRoot", m_root.Get()},
        {"DocRoot!Unknown:Part", m_root->part.Get()},
        {"DocRoot!:Part!", m_root->part.Get()},
        {"DocRoot!Part!Face", nullptr},
        {"Other", nullptr},
        {":DocRoot", nullptr},
        {"Unknown:DocRoot", nullptr},
        {"Geometry:DocRoot", nullptr},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(Resolve(path), expected) << path;
}

INSTANTIATE_TEST_SUITE_P(Readers, TechnoLinks, testing::Values("TYX_TECH_UNUSED", "TYX_TECH_OLD", "TYX_TECH_COERCE"),
                         [](const auto& info) { return info.param; });

TEST(TechnoTrace, IsOpenedWithTheDescriptionThatItExports)
{
    ASSERT_NE(TechnoTrace_Ptr, nullptr);
    EXPECT_EQ(TechnoTrace_Ptr->GetName(), "TechnoDebug");
    EXPECT_STREQ(TechnoTrace_Desc, "Traces propres au soft de liens technologiques");
    EXPECT_EQ(TechnoTrace_Ptr->GetDescription(), TechnoTrace_Desc);
}

TEST(TechnoPath, SplittingLeavesAnUnusedOutputAlone)
{
    // A "-" left in the result marks an output that was not written. "a" has no '!', so second
    // keeps its mark; in "a!b:c" the ':' comes after a '!', so no protocol is split off and the
    // whole text goes to second.
    const auto split = [](auto function, const char* path) {
        QORUnicodeString first = "-";
        QORUnicodeString second = "-";
        function(path, first, second);
        return (first + " " + second).ToStdString();
    };
    EXPECT_EQ(split(SplitName, "a!b!c"), "a b!c");
    EXPECT_EQ(split(SplitName, "a"), "a -");
    EXPECT_EQ(split(SplitProt, "p:a!b"), "p a!b");
    EXPECT_EQ(split(SplitProt, "a!b:c"), "- a!b:c");
}

}  // namespace
}  // namespace varnholt::test
