#include "varnholt/base/settings/QORTyxSessionCapability.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/platform/settings/QORSettingRepository.h"

#include <limits>
#include <unordered_map>

namespace {

constexpr int kUnset = std::numeric_limits<int>::min();
constexpr int kDefaultAccessMode = 2;

QORSettingRepository* Repository()
{
    return QORSysSettingRepository::GetRepository("TYXCapabilities");
}

using Values = std::unordered_map<QORQuvKeyString, int>;

Values ReadValues()
{
    Values values{{tyx_cst().TYX_Outliner, kUnset}, {tyx_cst().TYX_AccessMode, kUnset}};
    if (const QORSettingRepository* repository = Repository()) {
        for (auto& [key, value] : values)
            repository->ReadAttr(key.View(), value);
        if (int& accessMode = values[tyx_cst().TYX_AccessMode]; accessMode == kUnset)
            accessMode = kDefaultAccessMode;
    }
    return values;
}

/// Null for a key that is not declared.
int* FindValue(const QORQuvKeyString& key)
{
    static Values values = ReadValues();
    const auto found = values.find(key);
    return found == values.end() ? nullptr : &found->second;
}

}  // namespace

HRESULT QORTyxSessionCapability::GetCapability(const QORQuvKeyString& key, int& value)
{
    const int* kept = FindValue(key);
    if (!kept || *kept == kUnset)
        return E_FAIL;
    value = *kept;
    return S_OK;
}

HRESULT QORTyxSessionCapability::GetCapability(const QORQuvKeyString& key, unsigned char& on)
{
    int value = 0;
    QOR_RETURN_IF_FAILED(GetCapability(key, value));
    on = value != 0 ? 1 : 0;
    return value > 1 ? S_FALSE : S_OK;
}

HRESULT QORTyxSessionCapability::SetCapability(const QORQuvKeyString& key, int value)
{
    int* kept = FindValue(key);
    if (value == kUnset)
        return E_INVALIDARG;
    if (!kept)
        return E_FAIL;
    *kept = value;

    QORSettingRepository* repository = Repository();
    if (!repository || repository->WriteAttr(key.View(), value) != 1)
        return E_FAIL;
    return repository->SaveRepository();
}
