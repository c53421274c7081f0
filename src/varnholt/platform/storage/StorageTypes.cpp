/*
 * Carries names across the storage interfaces in malloc memory and fills status records:
 * FillStatus copies the name into a block from CoTaskMemAlloc, which TakeName or CoTaskMemFree
 * later gives back.
 */
#include "varnholt/platform/storage/StorageTypes.h"

#include "varnholt/platform/storage/StatusRecord.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

void* CoTaskMemAlloc(std::size_t size)
{
    // A request for no bytes still takes one, since malloc(0) may answer null and callers read
    // null as memory running out.
    return std::malloc(std::max<std::size_t>(size, 1));
}

void CoTaskMemFree(void* memory)
{
    std::free(memory);
}

QORUnicodeString STATSTG::TakeName()
{
    // Freed however the copy ends, also when memory runs out for it.
    const std::unique_ptr<char16_t, void (*)(void*)> name(std::exchange(pwcsName, nullptr), CoTaskMemFree);
    return name ? QORUnicodeString::FromUtf16(name.get()) : QORUnicodeString();
}

namespace varnholt {

char16_t* CopyToTaskMemory(std::u16string_view text)
{
    auto* copy = static_cast<char16_t*>(CoTaskMemAlloc((text.size() + 1) * sizeof(char16_t)));
    if (copy)
        *std::ranges::copy(text, copy).out = u'\0';
    return copy;
}

HRESULT FillStatus(STATSTG* status, STATFLAG flag, std::u16string_view name, STGTY type, std::uint64_t size)
{
    if (!status)
        return STG_E_INVALIDPOINTER;
    *status = STATSTG{.type = type, .cbSize = size};
    if (flag & STATFLAG_NONAME)
        return S_OK;
    // When this copy fails, the record already holds its type and size beside a null name.
    status->pwcsName = CopyToTaskMemory(name);
    return status->pwcsName ? S_OK : STG_E_INSUFFICIENTMEMORY;
}

}  // namespace varnholt
