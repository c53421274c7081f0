/*
 * Writes technological paths as text and resolves such text to an object, one nested call at a
 * time. GetPathObject has the first token read, and Resolution either answers from it or passes
 * the rest of the path to another linkable object, which does the same in its turn. The file's two
 * variables, `depth` and `comparing`, carry state into those nested calls and get their old values
 * back when the scope that changed them ends.
 */
#include "varnholt/loading/technological/QORTechnoRootExt.h"

#include "varnholt/loading/technological/TechnoPath.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/errors/QORStackTrace.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/object/ScopeExit.h"
#include "varnholt/platform/system/Switches.h"
#include "varnholt/platform/trace/QORTrace.h"

#include <algorithm>
#include <cstdio>

QOR_DEFINE_CLASS(QORTechnoRootExt);

const char TechnoTrace_Desc[] = "Traces propres au soft de liens technologiques";
QORTrace* const TechnoTrace_Ptr = traopen("TechnoDebug", "STDOUT", 50, TechnoTrace_Desc);

namespace {

using varnholt::TechnoToken;
using Kind = TechnoToken::Kind;

/// Each step of a path is a nested call, so the stack sets a limit.
constexpr int kMaxDepth = 1000;

// GetPathObject raises it before any tracing, so the outermost call traces at depth 2. That is why
// TraceEntry and TraceExit test for 2 to print the lines that frame a whole resolution.
int depth = 1;
/// Set while the older reader runs for comparison, so that the steps below it do not compare again.
bool comparing = false;

bool IsTracing()
{
    return varnholt::IsDefined<"TYX_TECH_DEBUG">();
}

void TraceEvent(const char* event, std::string_view path)
{
    if (IsTracing())
        std::fprintf(stderr, "** %s '%s'\n", event, std::string(path).c_str());
}

void TraceEntry(const QORBaseUnknown& context, const std::string& path)
{
    constexpr int kFirstFrame = 3;
    if (depth == 2) {
        std::fprintf(stderr, "-- <%s> entering\n", path.c_str());
        if (varnholt::IsDefined<"TYX_TECH_STACK">()) {
            std::string frames = QORStackTrace::GetTrace().ToText(kFirstFrame);
            // Keeps the whole stack on one line of the trace.
            std::ranges::replace(frames, '\n', ':');
            std::fprintf(stderr, "%s\n", frames.c_str());
        }
    }
    std::fprintf(stderr, "--%*ssolving %s\n", depth, "", context.IsA());
}

void TraceToken(const TechnoToken& token, const std::string& path)
{
    std::fprintf(stderr, "--%*stechno tp=%d path=%s", depth, "", static_cast<int>(token.kind), path.c_str());
    if (!token.name.empty())
        std::fprintf(stderr, " name=%s", token.name.c_str());
    if (!token.rest.empty())
        std::fprintf(stderr, " tail=%s", std::string(token.rest).c_str());
    if (!token.protocol.empty())
        std::fprintf(stderr, " protocol=%s", token.protocol.c_str());
    std::fputc('\n', stderr);

    if (token.protocolInterface)
        std::fprintf(stderr, "-- using protocol '%s' for '%s'\n", token.protocol.c_str(), path.c_str());
    else if (!token.protocol.empty())
        std::fprintf(stderr, "** protocol '%s' not found for '%s'\n", token.protocol.c_str(), path.c_str());
}

void TraceExit(HRESULT result, const void* context, const void* found, const std::string& path)
{
    std::fprintf(stderr, "--%*src=%d ctx=%p out=%p\n", depth, "", result, context, found);
    if (depth == 2)
        std::fprintf(stderr, "-- <%s> done\n", path.c_str());
}

// QueryInterface writes a `void*`, so a local of that type receives the answer before it is cast.
// `answer` is overwritten on failure as well.
[[nodiscard]] HRESULT Query(QORBaseUnknown& object, const IID& interfaceId, QORBaseUnknown*& answer)
{
    void* found = nullptr;
    const HRESULT result = object.QueryInterface(interfaceId, &found);
    answer = static_cast<QORBaseUnknown*>(found);
    return result;
}

/// One step of a resolution, in the object that was asked.
struct Resolution {
    QORTechnoRootExt& context;
    std::string_view path;
    const IID& interfaceId;
    QORListPtrQORITechnoLinkable* steps;
    // Refers to the caller's own output, so the call that ends the path writes the object there
    // and nothing is copied on the way back.
    QORBaseUnknown*& target;

    // Takes the reader as a parameter, so that both readers share one dispatch. A last name is
    // asked for the caller's interface, whereas a name with more behind it is asked for the
    // interface of a link protocol, because that child has to resolve the rest.
    [[nodiscard]] HRESULT Run(TechnoToken (*read)(std::string_view)) const
    {
        const TechnoToken token = read(path);
        if (IsTracing())
            TraceToken(token, std::string(path));

        switch (token.kind) {
        case Kind::Empty:
            return Query(context, interfaceId, target);
        case Kind::Protocol:
            return ThroughProtocol(token);
        case Kind::LastName:
            return context.GetNamedChild(token.name, interfaceId, &target);
        case Kind::BadProtocol:
            return E_FAIL;
        case Kind::NameWithMore:
            return ThroughChild(token);
        }
        return E_NOTIMPL;
    }

    // Changes the interface but not the object: the implementation behind this extension is asked
    // for the protocol's interface, and that answer resolves the rest. Nothing is added to
    // `steps`, since the path has not moved to a child.
    [[nodiscard]] HRESULT ThroughProtocol(const TechnoToken& token) const
    {
        QORBaseUnknown_var answer;
        const HRESULT result = Query(*context.GetImpl(), token.protocolInterface->GetClassId(), answer.Out());
        if (FAILED(result) || !answer) {
            TraceEvent("context not found", path);
            return result;
        }
        auto* const linkable = dynamic_cast<QORITechnoLinkable*>(answer.Get());
        return linkable ? linkable->GetPathObject(token.rest, interfaceId, steps, &target) : E_FAIL;
    }

    [[nodiscard]] HRESULT ThroughChild(const TechnoToken& token) const
    {
        const QORMetaClass* protocolInterface = token.protocolInterface;
        // Without a protocol in the token, the child is asked through the protocol of its parent.
        // This is the counterpart of AppendSegment, which leaves a protocol out for as long as it
        // stays the same.
        if (QORUnicodeString own; !protocolInterface && SUCCEEDED(context.GetLinkProtocol(&own)))
            protocolInterface = varnholt::FindProtocolInterface(own);
        if (!protocolInterface)
            return E_FAIL;

        QORBaseUnknown_var child;
        const HRESULT result = context.GetNamedChild(token.name, protocolInterface->GetClassId(), &child.Out());
        if (FAILED(result) || !child) {
            TraceEvent("chain failure for", path);
            return result;
        }
        auto* const linkable = dynamic_cast<QORITechnoLinkable*>(child.Get());
        if (!linkable)
            return E_FAIL;
        // The list needs a reference of its own, because `child` releases the one it holds on
        // return. Appending before the nested call keeps the steps in path order; if a later
        // segment fails, the steps found so far stay in the list.
        if (steps)
            steps->Append(QORAddRefed(linkable));
        return linkable->GetPathObject(token.rest, interfaceId, steps, &target);
    }

    // Resolves the same path again and asserts the same object and the same result. `comparing`
    // makes the nested calls use the older reader too, so the second run is done with it from end
    // to end. The null `steps` keeps the caller's list from being filled twice, and `other`
    // releases the second answer.
    void CompareWithOlderReader(HRESULT rc) const
    {
        const varnholt::ScopedValue guard(comparing, true);
        QORBaseUnknown_var other;
        const HRESULT crc =
            Resolution{context, path, interfaceId, nullptr, other.Out()}.Run(varnholt::ReadTechnoTokenBySplitting);
        QOR_ASSERT_TEXT(other.Get() == target, "oTarget && tmp == *oTarget");
        QOR_ASSERT(rc == crc);
    }
};

/// Appends the segment that leads from `parent` to `child`. A protocol is written where it changes.
template <class Parent>
[[nodiscard]] HRESULT AppendSegment(Parent& parent, const QORBaseUnknown* child, QORUnicodeString& lastProtocol,
                                    QORUnicodeString& path)
{
    QORUnicodeString protocol;
    QOR_RETURN_IF_FAILED(parent.GetLinkProtocol(&protocol));
    // An empty protocol would equal the initial `lastProtocol` and vanish from the path unnoticed.
    if (protocol.IsEmpty())
        return E_FAIL;
    QORUnicodeString name;
    QOR_RETURN_IF_FAILED(parent.GetChildName(child, &name));
    if (name.IsEmpty())
        return E_FAIL;

    // `lastProtocol` starts empty, so the first segment always names its protocol. Parents with
    // the protocols default, default and Geometry, and children named DocRoot, Body and Face, give
    // "default:DocRoot!Body!Geometry:Face!".
    if (protocol != lastProtocol)
        path += protocol + ":";
    path += name + "!";
    lastProtocol = protocol;
    return S_OK;
}

}  // namespace

HRESULT QORTechnoRootExt::GetPathName(QORListPtrQORITechnoLinkable steps, const QORBaseUnknown* target,
                                      QORUnicodeString* path)
{
    if (!path || steps.Contains(nullptr))
        return E_POINTER;

    // Gives the child of the object at a position, where 0 is this object and the steps count from
    // 1. With two steps, after(0) is the first step, after(1) the second and after(2) the target.
    const auto after = [&](int position) -> const QORBaseUnknown* {
        return position < steps.Size() ? steps[position + 1] : target;
    };
    // Built apart, so that the caller's text changes only once every segment has succeeded.
    QORUnicodeString built;
    QORUnicodeString protocol;
    QOR_RETURN_IF_FAILED(AppendSegment(*this, after(0), protocol, built));
    for (int position = 1; position <= steps.Size(); ++position)
        QOR_RETURN_IF_FAILED(AppendSegment(*steps[position], after(position), protocol, built));
    *path = std::move(built);
    return S_OK;
}

HRESULT QORTechnoRootExt::GetObjectW(std::string_view path, const IID& interfaceId, QORBaseUnknown** object)
{
    return GetPathObject(path, interfaceId, nullptr, object);
}

HRESULT QORTechnoRootExt::GetPathObject(std::string_view path, const IID& interfaceId,
                                        QORListPtrQORITechnoLinkable* steps, QORBaseUnknown** oTarget)
{
    if (!oTarget)
        return E_POINTER;
    *oTarget = nullptr;
    // Tested before the raise below: depths 1 to 1000 pass, and the next nested call fails.
    if (depth > kMaxDepth)
        return E_FAIL;

    const varnholt::ScopedValue nesting(depth, depth + 1);
    if (IsTracing())
        TraceEntry(*this, std::string(path));

    const bool older = comparing || varnholt::IsDefined<"TYX_TECH_OLD">();
    const Resolution resolution{*this, path, interfaceId, steps, *oTarget};
    const HRESULT result = resolution.Run(older ? varnholt::ReadTechnoTokenBySplitting : varnholt::ReadTechnoToken);
    if (!older && varnholt::IsDefined<"TYX_TECH_COERCE">())
        resolution.CompareWithOlderReader(result);

    if (IsTracing())
        TraceExit(result, this, *oTarget, std::string(path));
    return result;
}

HRESULT QORTechnoRootExt::ListenPathObject(std::string_view, const IID&, QORITechnoLinkListener*,
                                           QORListPtrQORITechnoLinkable*, QORBaseUnknown** object)
{
    return object ? S_OK : E_POINTER;
}

HRESULT QORTechnoRootExt::ListenNamedObject(std::string_view, const IID&, QORITechnoLinkListener*,
                                            QORBaseUnknown** object)
{
    return object ? S_OK : E_POINTER;
}
