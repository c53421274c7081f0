/*
 * Remembers the type names of the links, features and containers last handled and prints them as
 * labelled lines. Setters overwrite one entry at a time, Dump reads them all, and both accessors
 * reach the same shared block. Link types are copied; the other texts are held as bare pointers
 * that must stay valid until replaced.
 */
#include "varnholt/base/diagnostics/QORTYXAbendInfo.h"
#include "varnholt/platform/object/NeverFreed.h"

#include <array>
#include <cstdio>

namespace {

constexpr int kBlockId = 3;
constexpr std::size_t kLongestCopiedText = 255;
constexpr std::size_t kLongestDump = 2000;
// What the setters answer: the pointer setters 0 when they keep the text, every setter 1 otherwise.
constexpr int kKept = 0;
constexpr int kDone = 1;

}  // namespace

QORTYXAbendInfo::QORTYXAbendInfo()
    : QORAbendInfo(kBlockId)
{
    SetInformationSpecs(kBlockId, "Dravel", 1, 0);
}

// Copies at most 255 characters, so the caller's text may go away afterwards.
int QORTYXAbendInfo::SetSymbolicLinkRemoveIsA(std::string_view type)
{
    m_pointedObject = type.substr(0, kLongestCopiedText);
    return kDone;
}

int QORTYXAbendInfo::SetFatherSymbolicLinkRemoveIsA(std::string_view type)
{
    m_father = type.substr(0, kLongestCopiedText);
    return kDone;
}

// Stores the pointer, not the characters. A null text leaves the earlier entry in place and
// answers 1.
int QORTYXAbendInfo::Keep(const char*& field, const char* text)
{
    if (!text)
        return kDone;
    field = text;
    return kKept;
}

// Sets all three entries or none, so a dump never pairs a kind with the feature of another call.
// Kind 1 selects " undone"; the cast to an unsigned type lets one comparison reject values past
// either end.
int QORTYXAbendInfo::SetSpecTransacData(Modification kind, const char* featureType, const char* containerType)
{
    static constexpr std::array kWords = {" logged", " undone", " redone", " purged"};
    const auto index = static_cast<std::size_t>(kind);
    if (!featureType || !containerType || index >= kWords.size())
        return kDone;
    m_modificationKind = kWords[index];
    m_modifiedFeature = featureType;
    m_modifiedContainer = containerType;
    return kKept;
}

std::string QORTYXAbendInfo::Dump() const
{
    char text[kLongestDump];
    // snprintf cuts the text at 1999 characters and always terminates it, however long the kept
    // texts are.
    std::snprintf(text, sizeof text,
                  "\n"
                  "SymbolicLink Pointed Object        IsA: %s\n"
                  "SymbolicLink Pointed Object Father IsA: %s\n"
                  "\n"
                  "Last removed Feat.Container        IsA: %s\n"
                  "Last removed Feature               IsA: %s\n"
                  "Last phys.removed Feature          IsA: %s\n"
                  "Last streamed Feature              IsA: %s\n"
                  "Last %s Feat.Modification     IsA: %s in container : %s\n"
                  "Last NavigInstance                 IsA: %s\n",
                  m_pointedObject.c_str(), m_father.c_str(), m_removedContainer, m_removedFeature,
                  m_physicallyRemovedFeature, m_streamedFeature, m_modificationKind, m_modifiedFeature,
                  m_modifiedContainer, m_navigationInstance);
    return text;
}

QORTYXAbendInfo& GetQORTYXAbendInfo()
{
    // Made once, on first use, even if threads race for it. Only a pointer is static, so no
    // destructor runs on the block at exit.
    static auto* const block = varnholt::NeverFreed<QORTYXAbendInfo>();
    return *block;
}

int GetQORTYXAbendInfo(QORTYXAbendInfo*& block)
{
    block = &GetQORTYXAbendInfo();
    return kDone;
}
