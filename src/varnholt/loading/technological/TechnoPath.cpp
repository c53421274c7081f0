#include "varnholt/loading/technological/TechnoPath.h"

#include "varnholt/loading/technological/QORITechnoLinkable.h"

#include <optional>

namespace {

using Kind = varnholt::TechnoToken::Kind;

constexpr char kSeparator = '!';
constexpr int kProtocolLength = 39;

/// Takes the protocol and its ":" off the text, when its first segment has one.
std::optional<std::string_view> TakeProtocol(std::string_view& text)
{
    const std::size_t end = text.find_first_of("!:");
    if (end == std::string_view::npos || text[end] == kSeparator)
        return std::nullopt;
    const std::string_view protocol = text.substr(0, end);
    text.remove_prefix(end + 1);
    return protocol;
}

void SetProtocol(varnholt::TechnoToken& token, std::string_view protocol)
{
    token.protocol = protocol;
    token.protocolInterface = varnholt::FindProtocolInterface(protocol);
}

}  // namespace

void SplitName(const QORUnicodeString& path, QORUnicodeString& head, QORUnicodeString& tail)
{
    // A copy, since an output may be the path itself.
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
    const std::string text = path.ToStdString();
    const std::size_t end = text.find(kSeparator);
    head = text.substr(0, end);
    if (end != std::string::npos)
        tail = text.substr(end + 1);
}

void SplitProt(const QORUnicodeString& path, QORUnicodeString& protocol, QORUnicodeString& rest)
{
    // A copy, since an output may be the path itself.
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
    const std::string text = path.ToStdString();
    std::string_view left = text;
    if (const auto found = TakeProtocol(left))
        protocol = *found;
    rest = left;
}

namespace varnholt {

const QORMetaClass* FindProtocolInterface(std::string_view protocol)
{
    if (protocol.empty())
        return nullptr;
    if (protocol == kDefaultTechnoProtocol)
        return QORITechnoLinkable::MetaObject();
    return QueryMetaObject(std::string(QORITechnoLinkable::ClassName()).append(protocol));
}

TechnoToken ReadTechnoToken(std::string_view path)
{
    TechnoToken token{.rest = path};
    const auto readProtocol = [&token] {
        const auto protocol = TakeProtocol(token.rest);
        if (protocol)
            SetProtocol(token, QORUnicodeString(*protocol).SubString(0, kProtocolLength));
        return protocol.has_value();
    };

    if (path.empty() || path.front() == kSeparator)
        return token;
    if (readProtocol()) {
        token.kind = token.protocolInterface ? Kind::Protocol : Kind::BadProtocol;
        return token;
    }

    const std::size_t end = path.find(kSeparator);
    token.name = path.substr(0, end);
    token.rest = end == std::string_view::npos ? std::string_view() : path.substr(end + 1);
    token.kind = token.rest.empty() ? Kind::LastName : Kind::NameWithMore;
    readProtocol();
    return token;
}

TechnoToken ReadTechnoTokenBySplitting(std::string_view path)
{
    TechnoToken token;
    QORUnicodeString protocol;
    QORUnicodeString rest;
    SplitProt(path, protocol, rest);

    if (rest != path) {
        SetProtocol(token, protocol);
        token.kind = token.protocolInterface ? Kind::Protocol : Kind::BadProtocol;
    } else {
        QORUnicodeString name;
        QORUnicodeString tail;
        SplitName(path, name, tail);
        SplitProt(tail, protocol, rest);
        SetProtocol(token, protocol);
        token.name = name.View();
        token.kind = name.IsEmpty() ? Kind::Empty : tail.IsEmpty() ? Kind::LastName : Kind::NameWithMore;
    }
    token.rest = path.substr(path.size() - rest.View().size());
    return token;
}

}  // namespace varnholt
