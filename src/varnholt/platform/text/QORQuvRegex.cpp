#include "varnholt/platform/text/QORQuvRegex.h"

#include "varnholt/platform/text/Utf8.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

namespace {

constexpr int kMaxNesting = 64;
constexpr std::size_t kMaxPatternSize = 4096;
constexpr std::size_t kUnset = std::string_view::npos;

struct CharacterSet {
    std::vector<std::pair<char32_t, char32_t>> ranges;
    bool negated = false;

    bool Has(char32_t code) const
    {
        return negated
               != std::ranges::any_of(ranges, [&](auto range) { return code >= range.first && code <= range.second; });
    }
};

enum class Operation {
    Consume,  // one character of the set
    Fork,     // go on at `first`; failing that, at `second`
    Jump,     // go on at `first`
    Mark,     // note the position in the slot `first`
    AtStart,
    AtEnd,
};

/// Targets are distances from the instruction, so that a compiled piece can be moved as it is.
struct Instruction {
    Operation operation;
    int first = 0;
    int second = 0;
    CharacterSet set = {};
};

using Code = std::vector<Instruction>;

/// The start and the end of the match and of each group.
using Slots = std::vector<std::size_t>;

class Compiler {
public:
    explicit Compiler(std::string_view pattern)
        : m_rest(pattern)
    {
    }

    bool Run() { return ReadGroup(0) && m_rest.empty(); }

    Code code;
    int slotCount = 0;

private:
    int Here() const { return static_cast<int>(code.size()); }

    bool Take(char character)
    {
        if (!m_rest.starts_with(character))
            return false;
        m_rest.remove_prefix(1);
        return true;
    }

    bool ReadGroup(int depth)
    {
        const int slot = std::exchange(slotCount, slotCount + 2);
        code.push_back({Operation::Mark, slot});
        if (depth > kMaxNesting || !ReadAlternatives(depth))
            return false;
        code.push_back({Operation::Mark, slot + 1});
        return true;
    }

    bool ReadAlternatives(int depth)
    {
        std::vector<int> exits;
        for (int start = Here();; start = Here()) {
            while (!m_rest.empty() && m_rest.front() != '|' && m_rest.front() != ')') {
                if (!ReadRepetition(depth))
                    return false;
            }
            if (!Take('|'))
                break;
            code.insert(code.begin() + start, {Operation::Fork, 1, Here() - start + 2});
            exits.push_back(Here());
            code.push_back({Operation::Jump});
        }
        for (const int exit : exits)
            code[exit].first = Here() - exit;
        return true;
    }

    bool ReadRepetition(int depth)
    {
        const int start = Here();
        if (!ReadAtom(depth))
            return false;
        const bool star = Take('*');
        const bool repeats = star || Take('+');
        if (repeats)
            code.push_back({Operation::Fork, start - Here(), 1});
        if (star || (!repeats && Take('?')))
            code.insert(code.begin() + start, {Operation::Fork, 1, Here() - start + 1});
        return true;
    }

    bool ReadAtom(int depth)
    {
        if (Take('('))
            return ReadGroup(depth + 1) && Take(')');
        if (Take('*') || Take('+') || Take('?'))
            return false;

        Instruction instruction{Operation::Consume};
        if (Take('^'))
            instruction.operation = Operation::AtStart;
        else if (Take('$'))
            instruction.operation = Operation::AtEnd;
        else if (Take('.'))
            instruction.set.negated = true;
        else if (!(Take('[') ? ReadClass(instruction.set) : ReadCharacter(instruction.set)))
            return false;
        code.push_back(std::move(instruction));
        return true;
    }

    bool ReadClass(CharacterSet& set)
    {
        set.negated = Take('^');
        do {
            const std::size_t before = set.ranges.size();
            if (!ReadCharacter(set))
                return false;
            if (m_rest.starts_with("-]") || !Take('-'))
                continue;
            if (!ReadCharacter(set) || set.ranges.size() != before + 2)
                return false;
            set.ranges[before].second = set.ranges.back().second;
            set.ranges.pop_back();
            if (set.ranges.back().first > set.ranges.back().second)
                return false;
        } while (!Take(']'));
        return true;
    }

    bool ReadCharacter(CharacterSet& set)
    {
        const bool escaped = Take('/');
        if (m_rest.empty())
            return false;
        const char32_t character = varnholt::TakeCodePoint(m_rest);
        const CharacterSet word{{{'0', '9'}, {'A', 'Z'}, {'a', 'z'}, {'_', '_'}}};
        if (!escaped || character == '_' || !word.Has(character))
            set.ranges.emplace_back(character, character);
        else if (character == 's')
            set.ranges.insert(set.ranges.end(), {{'\t', '\r'}, {' ', ' '}});
        else if (character == 'd')
            set.ranges.emplace_back('0', '9');
        else if (character == 'w')
            set.ranges.insert(set.ranges.end(), word.ranges.begin(), word.ranges.end());
        else
            return false;
        return true;
    }

    std::string_view m_rest;
};

/// Follows every way through the code at once, a character at a time, the preferred ways first. Of two ways that
/// reach one instruction at one position only the first goes on, which is what bounds the time.
class Matcher {
public:
    Matcher(const Code& code, std::string_view text)
        : m_code(code)
        , m_text(text)
        , m_reachedAt(code.size() + 1, kUnset)
    {
    }

    std::optional<Slots> Search(int slotCount)
    {
        std::optional<Slots> best;
        std::string_view rest = m_text;
        while (true) {
            if (!best)
                Follow({0, Slots(slotCount, kUnset)}, m_text.size() - rest.size());
            const bool atEnd = rest.empty();
            const char32_t character = atEnd ? 0 : varnholt::TakeCodePoint(rest);
            for (Way& way : std::exchange(m_waiting, {})) {
                if (way.next == m_code.size()) {
                    best = std::move(way.slots);
                    break;
                }
                if (!atEnd && m_code[way.next].set.Has(character))
                    Follow({way.next + 1, std::move(way.slots)}, m_text.size() - rest.size());
            }
            if (atEnd || (best && m_waiting.empty()))
                return best;
        }
    }

private:
    struct Way {
        std::size_t next;
        Slots slots;
    };

    /// Takes a way, and those that fork from it, as far as they go without reading a character.
    void Follow(Way start, std::size_t position)
    {
        m_forks.push_back(std::move(start));
        while (!m_forks.empty()) {
            Way way = std::move(m_forks.back());
            m_forks.pop_back();
            while (std::exchange(m_reachedAt[way.next], position) != position && Step(way, position)) {}
        }
    }

    bool Step(Way& way, std::size_t position)
    {
        if (way.next == m_code.size() || m_code[way.next].operation == Operation::Consume) {
            m_waiting.push_back(std::move(way));
            return false;
        }
        const Instruction& instruction = m_code[way.next];
        switch (instruction.operation) {
        case Operation::Fork:
            m_forks.push_back({way.next + instruction.second, way.slots});
            [[fallthrough]];
        case Operation::Jump:
            way.next += instruction.first;
            return true;
        case Operation::Mark:
            way.slots[instruction.first] = position;
            ++way.next;
            return true;
        default:
            ++way.next;
            return position == (instruction.operation == Operation::AtStart ? 0 : m_text.size());
        }
    }

    const Code& m_code;
    std::string_view m_text;
    std::vector<std::size_t> m_reachedAt;
    std::vector<Way> m_waiting;
    std::vector<Way> m_forks;
};

std::optional<std::string_view> Group(std::string_view text, const Slots& slots, std::size_t number)
{
    if (2 * number >= slots.size() || slots[2 * number + 1] == kUnset)
        return std::nullopt;
    return text.substr(slots[2 * number], slots[2 * number + 1] - slots[2 * number]);
}

}  // namespace

struct QORQuvRegex::Program {
    static std::optional<Slots> Search(const Program* program, std::string_view text)
    {
        return program ? Matcher(program->code, text).Search(program->slotCount) : std::nullopt;
    }

    Code code;
    int slotCount;
};

int QORQuvRegex::Compile(std::string_view pattern, unsigned)
{
    m_program.reset();
    Compiler compiler(pattern);
    if (pattern.size() > kMaxPatternSize || !compiler.Run())
        return 0;
    m_program = std::make_shared<Program>(Program{std::move(compiler.code), compiler.slotCount});
    return 1;
}

bool QORQuvRegex::Match(std::string_view text) const
{
    return Program::Search(m_program.get(), text).has_value();
}

bool QORQuvRegex::Match(std::string_view text, Captures& captures) const
{
    const std::optional<Slots> slots = Program::Search(m_program.get(), text);
    Captures found;
    for (std::size_t number = 0; slots && number < slots->size() / 2; ++number)
        found.emplace_back(Group(text, *slots, number));
    captures = std::move(found);
    return slots.has_value();
}

QORUnicodeString QORQuvRegex::Replace(std::string_view text, std::string_view replacement) const
{
    const std::optional<Slots> slots = Program::Search(m_program.get(), text);
    if (!slots)
        return text;

    std::string replaced(text.substr(0, (*slots)[0]));
    for (std::size_t i = 0; i < replacement.size(); ++i) {
        const char following = i + 1 < replacement.size() ? replacement[i + 1] : '\0';
        if (replacement[i] == '\\' && following >= '0' && following <= '9')
            replaced += Group(text, *slots, replacement[++i] - '0').value_or("");
        else
            replaced += replacement[i];
    }
    return replaced.append(text.substr((*slots)[1]));
}
