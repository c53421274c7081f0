/*
 * Keeps one process-wide list of living blocks, joined in the constructor and left in the
 * destructor, and a table of headings by block identifier. DumpAll walks the list in order of
 * construction and gathers what each block's Dump gives.
 */
#include "varnholt/platform/errors/QORAbendInfo.h"
#include "varnholt/platform/object/NeverFreed.h"

#include <map>
#include <vector>

namespace {

struct Blocks {
    std::vector<const QORAbendInfo*> living;
    std::map<int, std::string> headings;
};

// Never destroyed: blocks are statics themselves.
Blocks& TheBlocks()
{
    static auto* blocks = varnholt::NeverFreed<Blocks>();
    return *blocks;
}

}  // namespace

QORAbendInfo::QORAbendInfo(int blockId)
    : m_blockId(blockId)
{
    TheBlocks().living.push_back(this);
}

QORAbendInfo::~QORAbendInfo()
{
    std::erase(TheBlocks().living, this);
}

void QORAbendInfo::SetInformationSpecs(int blockId, const char* name, int version, int revision)
{
    TheBlocks().headings[blockId] = std::string(name) + " " + std::to_string(version) + "." + std::to_string(revision);
}

std::string QORAbendInfo::DumpAll()
{
    std::string text;
    for (const QORAbendInfo* block : TheBlocks().living) {
        // An empty Dump drops the heading too. A block whose identifier has no heading yet is
        // printed under a bare "--- ".
        if (const std::string facts = block->Dump(); !facts.empty())
            text += "--- " + TheBlocks().headings[block->m_blockId] + "\n" + facts + "\n";
    }
    return text;
}
