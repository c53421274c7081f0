#include "varnholt/streams/descriptors/QORTyxStreamDescriptorFormat.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/base/support/StreamFormatNames.h"
#include "varnholt/platform/errors/Assertions.h"

#include <algorithm>

using varnholt::kStreamFormatNames;
using Format = QORTyxStreamDescriptorFormat;

namespace {

/// The first priority left to programs: the built-in formats are made before any static object that uses them.
constexpr int kBeforeOtherStatics = 101;

}  // namespace

[[gnu::init_priority(kBeforeOtherStatics)]] const Format QORTyxStreamDescriptorFormat_Unknown(0);
[[gnu::init_priority(kBeforeOtherStatics)]] const Format QORTyxStreamDescriptorFormat_Authoring(1);
[[gnu::init_priority(kBeforeOtherStatics)]] const Format QORTyxStreamDescriptorFormat_AuthoringVisu(2);
[[gnu::init_priority(kBeforeOtherStatics)]] const Format QORTyxStreamDescriptorFormat_VisuRep(3);
[[gnu::init_priority(kBeforeOtherStatics)]] const Format QORTyxStreamDescriptorFormat_NavRep(4);
[[gnu::init_priority(kBeforeOtherStatics)]] const Format QORTyxStreamDescriptorFormat_IndexRep(5);
[[gnu::init_priority(kBeforeOtherStatics)]] const Format QORTyxStreamDescriptorFormat_JpegThumbnail(6);
[[gnu::init_priority(kBeforeOtherStatics)]] const Format QORTyxStreamDescriptorFormat_RCA(7);
[[gnu::init_priority(kBeforeOtherStatics)]] const Format QORTyxStreamDescriptorFormat_AuthoringVisu2(8);
[[gnu::init_priority(kBeforeOtherStatics)]] const Format QORTyxStreamDescriptorFormat_Similar(9);

QORTyxStreamDescriptorFormat::QORTyxStreamDescriptorFormat(int digit)
{
    const HRESULT hrFromInteger = FromInteger(digit);
    QOR_ASSERT(SUCCEEDED(hrFromInteger));
}

HRESULT QORTyxStreamDescriptorFormat::FromInteger(int digit)
{
    const bool builtIn = digit >= 0 && digit < std::ssize(kStreamFormatNames);
    const char key = static_cast<char>('0' + (builtIn ? digit : 0));
    *this = put({&key, 1});
    return builtIn ? S_OK : E_FAIL;
}

HRESULT QORTyxStreamDescriptorFormat::ToInteger(int& digit) const
{
    const std::string_view key = View();
    const bool builtIn = key.size() == 1 && key[0] >= '0' && key[0] <= '9';
    digit = builtIn ? key[0] - '0' : 0;
    return builtIn ? S_OK : E_FAIL;
}

QORTyxStreamDescriptorFormat::operator int() const
{
    int digit = 0;
    const HRESULT hrToInteger = ToInteger(digit);
    QOR_ASSERT(SUCCEEDED(hrToInteger));
    return digit;
}

std::string_view QORTyxStreamDescriptorFormat::GetName() const
{
    return varnholt::StreamFormatName(View());
}

HRESULT QORTyxGetFormatAsString(const Format& format, QORUnicodeString& name)
{
    name = format.GetName();
    return S_OK;
}

HRESULT QORTyxGetFormatFromString(const QORUnicodeString& name, Format& format)
{
    const auto known = std::ranges::find(kStreamFormatNames, name.View());
    if (known == kStreamFormatNames.end())
        format = QORQuvKeyString(name);
    else
        // Cannot fail: the number of a built-in name.
        static_cast<void>(format.FromInteger(static_cast<int>(known - kStreamFormatNames.begin())));
    return S_OK;
}

bool QORTyxIsValidStreamDescriptorFormat(const Format& format)
{
    int digit = 0;
    return SUCCEEDED(format.ToInteger(digit)) && format != QORTyxStreamDescriptorFormat_Unknown
           && format != QORTyxStreamDescriptorFormat_Similar;
}

bool QORTyxIsMainSD(const Format& format, const QORUnicodeString& role, bool acceptGub)
{
    return format == QORTyxStreamDescriptorFormat_Authoring
           && (role.IsEmpty() || role == tyx_cst().ZYREXGubINZil || (acceptGub && role == tyx_cst().ZYREXGub));
}
