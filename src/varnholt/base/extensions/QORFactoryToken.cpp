/*
 * Keeps a process-wide registry that maps an object name to the factory tokens declared for it.
 * Tokens enter it in their constructor and leave it in their destructor, so creating or deleting
 * one is all it takes. A lookup on an empty registry first reads the dictionary files, whose lines
 * each give an object name and then a factory name.
 */
#include "varnholt/base/extensions/QORFactoryToken.h"

#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/object/NeverFreed.h"
#include "varnholt/platform/system/QORQuvConcatenationWalker.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <unordered_map>

namespace {

using Registry = std::unordered_map<QORString, QORListPtrQORFactoryToken>;

Registry& Tokens()
{
    static auto* const registry = varnholt::NeverFreed<Registry>();
    return *registry;
}

constexpr std::string_view kBlanks = " \t\n";
constexpr std::size_t kLongestLine = 2047;

void SkipBlanks(std::string_view& line)
{
    line.remove_prefix(std::min(line.find_first_not_of(kBlanks), line.size()));
}

/// Takes the next word off the line; empty when there is none, or no blank ends it.
std::string_view TakeWord(std::string_view& line)
{
    SkipBlanks(line);
    const std::size_t end = line.find_first_of(kBlanks);
    if (end == std::string_view::npos)
        return {};
    // The blank that ends the word stays on the line. A last line "A B" without a newline
    // therefore yields "A" but no second word, and counts as malformed.
    return std::exchange(line, line.substr(end)).substr(0, end);
}

/// False when the line is malformed.
bool DeclareToken(std::string_view line)
{
    SkipBlanks(line);
    if (line.empty() || line.front() == '#')
        return true;

    const std::string_view objectName = TakeWord(line);
    const std::string_view factoryName = TakeWord(line);
    if (objectName.empty() || factoryName.empty()) {
        QORSysLogError(objectName.empty() ? "Problem reading class name" : "Problem reading interface name");
        return false;
    }
    // The token is not lost: its constructor enters it in the registry. The line gives the object
    // first, the constructor takes the factory first.
    new QORFactoryToken(factoryName, objectName);
    return true;
}

void InitFactoryDico()
{
    for (const QORQuvFilePath& path : QORQuvConcatenationWalker("QORDictionaryPath", "", "/.fact$")) {
        std::ifstream file(path.GetPath().ToStdString(), std::ios::binary);
        varnholt::DeclareFactoryTokens(std::string(std::istreambuf_iterator<char>(file), {}));
    }
}

}  // namespace

void varnholt::DeclareFactoryTokens(std::string_view declarations)
{
    while (!declarations.empty()) {
        // A line longer than the limit is cut there, and its remainder is read as a line of its
        // own.
        std::string_view line = declarations.substr(0, kLongestLine);
        if (const std::size_t end = line.find('\n'); end != std::string_view::npos)
            line = line.substr(0, end + 1);
        declarations.remove_prefix(line.size());
        // A malformed line ends this text, but the tokens declared before it stay.
        if (!DeclareToken(line))
            return;
    }
}

QORFactoryToken::QORFactoryToken(const QORString& factoryName, const QORString& objectName)
    : m_factoryName(factoryName)
    , m_objectName(objectName)
{
    QORListPtrQORFactoryToken& tokens = Tokens()[m_objectName];
    const auto replaced = std::ranges::find(tokens, m_factoryName, &QORFactoryToken::m_factoryName);
    // The deleted token removes itself from this same list. The reference stays valid because the
    // destructor leaves the map entry in place, even with an empty list.
    if (replaced != tokens.end())
        delete *replaced;
    tokens.Append(this);
}

QORFactoryToken::~QORFactoryToken()
{
    if (const auto entry = Tokens().find(m_objectName); entry != Tokens().end())
        entry->second.RemoveValue(this);
}

QORListPtrQORFactoryToken QORFactoryToken::GetTokensFromObject2(const QORString& objectName)
{
    if (IsEmpty())
        InitFactoryDico();
    const auto entry = Tokens().find(objectName);
    return entry == Tokens().end() ? QORListPtrQORFactoryToken() : entry->second;
}

QORListPtrQORFactoryToken* QORFactoryToken::GetTokensFromObject(const QORString& objectName)
{
    // The caller owns the new list, but not the tokens it points to.
    return new QORListPtrQORFactoryToken(GetTokensFromObject2(objectName));
}

bool QORFactoryToken::IsEmpty()
{
    return Tokens().empty();
}

const void* QORFactoryToken::GetHead()
{
    return IsEmpty() ? nullptr : &Tokens();
}

void QORFactoryToken::RemoveAll()
{
    // The registry is emptied before the tokens are deleted, so their destructors find no entry
    // and do not alter the list being walked.
    for (const auto& [objectName, tokens] : std::exchange(Tokens(), {})) {
        for (const QORFactoryToken* token : tokens)
            delete token;
    }
}
