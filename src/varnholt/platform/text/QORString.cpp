#include "varnholt/platform/text/QORString.h"

#include <algorithm>

int QORString::SearchSubString(std::string_view part, int from) const
{
    const std::size_t position = View().find(part, static_cast<std::size_t>(std::max(from, 0)));
    return position == std::string_view::npos ? -1 : static_cast<int>(position);
}

QORString QORString::SubString(int from, int count) const
{
    if (from < 0 || from >= GetLengthInByte())
        return {};
    return View().substr(from, count < 0 ? std::string_view::npos : static_cast<std::size_t>(count));
}
