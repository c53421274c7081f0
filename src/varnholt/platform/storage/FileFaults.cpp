#include "varnholt/platform/storage/FileFaults.h"

#include <atomic>
#include <utility>

namespace varnholt {
namespace {

std::atomic<const FileFaults*> activeFaults = nullptr;

}  // namespace

FileFaults::FileFaults(Function function)
    : m_function(std::move(function))
    , m_previous(activeFaults.exchange(this))
{
}

FileFaults::FileFaults(FileOperation failing, HRESULT result)
    : FileFaults([=](FileOperation operation, const std::string&) { return operation == failing ? result : S_OK; })
{
}

FileFaults::~FileFaults()
{
    activeFaults = m_previous;
}

HRESULT FileFaults::Check(FileOperation operation, const std::string& path)
{
    const FileFaults* faults = activeFaults;
    return faults ? faults->m_function(operation, path) : S_OK;
}

}  // namespace varnholt
