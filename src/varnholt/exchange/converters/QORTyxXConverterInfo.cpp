/*
 * Keeps the vendor-specific details of a conversion, in the order in which they were added. The
 * dictionary searches them by name when a request asks for a certain vendor.
 */
#include "varnholt/exchange/converters/QORTyxXConverterInfo.h"

#include "varnholt/platform/errors/Assertions.h"

#include <algorithm>

using ApplicativeInfos = QORTyxXConverterApplicativeInfos;

ApplicativeInfos::QORTyxXConverterApplicativeInfos(QORUnicodeString name, QORListValQORUnicodeString extensions,
                                                   std::uint32_t number)
    : m_name(std::move(name))
    , m_extensions(std::move(extensions))
    , m_number(number)
{
    QOR_ASSERT_TEXT(!m_extensions.IsEmpty(), "iListOfExtension.Size()");
}

void QORTyxXConverterInfo::GetApplicativeInfos(std::vector<QORRef<ApplicativeInfos>>& infos) const
{
    // Entries already in the caller's list stay in front. The references are copied, so both lists
    // share the same objects.
    infos.insert(infos.end(), m_applicativeInfos.begin(), m_applicativeInfos.end());
}

QORRef<ApplicativeInfos> QORTyxXConverterInfo::AddApplicativeInfos(const QORUnicodeString& name,
                                                                   const QORListValQORUnicodeString& extensions,
                                                                   std::uint32_t number)
{
    // Names are not compared, so a vendor added twice has two entries.
    return m_applicativeInfos.emplace_back(QORMakeRef<ApplicativeInfos>(name, extensions, number));
}

QORRef<ApplicativeInfos> QORTyxXConverterInfo::FindApplicativeInfos(const QORUnicodeString& name) const
{
    // The comparison is exact and the first match wins; an unknown name gives null, which the
    // dictionary reports as "UnknownVendorID".
    const auto found = std::ranges::find_if(m_applicativeInfos, [&](auto& infos) { return infos->GetName() == name; });
    return found == m_applicativeInfos.end() ? nullptr : *found;
}
