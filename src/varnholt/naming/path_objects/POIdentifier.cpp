#include "varnholt/naming/path_objects/POIdentifier.h"

namespace {

using UpdateFlavour = QORTyxVOUpdateFlavour::UpdateFlavour;

constexpr std::uint8_t kVersion = 0;
constexpr std::size_t kHeaderSize = 4;
constexpr std::size_t kKeySize = 4;

bool HasWholeElements(_SHAREDSEQUENCE_octet identifier)
{
    return identifier.size() >= kHeaderSize && identifier.size() % kKeySize == 0;
}

}  // namespace

QORTyxPOEncoder::QORTyxPOEncoder(_SEQUENCE_octet& identifier, int count)
    : m_identifier(identifier)
{
    m_identifier = {kVersion};
    m_identifier.max(static_cast<int>(kHeaderSize + kKeySize * static_cast<std::size_t>(count)));
}

void QORTyxPOEncoder::SetUpdateFlavour(const QORTyxVOUpdateFlavour& flavour)
{
    QOR_ASSERT_TEXT(flavour.GetUpdateFlavour() != UpdateFlavour::NA, "Flavour!=QORTyxVOUpdateFlavour::NA");
    m_identifier.Append(static_cast<std::uint8_t>(flavour.GetUpdateFlavour()));
    m_identifier.Append(static_cast<std::uint8_t>(flavour.GetLevelSensitivity()));
    m_identifier.Append(static_cast<std::uint8_t>(flavour.GetLevelSensitivity() >> 8));
}

void QORTyxPOEncoder::AppendSequence(_SHAREDSEQUENCE_octet key)
{
    QOR_ASSERT(key.size() >= kKeySize);
    m_identifier.Append(key.first(kKeySize));
}

bool QORTyxPODecoder::IsWellFormed(_SHAREDSEQUENCE_octet identifier)
{
    if (!HasWholeElements(identifier))
        return false;
    const auto flavour = static_cast<UpdateFlavour>(identifier[1]);
    return flavour != UpdateFlavour::NA && flavour <= UpdateFlavour::Neutral;
}

QORTyxPODecoder::QORTyxPODecoder(_SHAREDSEQUENCE_octet identifier)
    : m_identifier(identifier)
{
    QOR_ASSERT_TEXT(HasWholeElements(identifier), "length % sizeof(int)==0");
}

QORTyxVOUpdateFlavour QORTyxPODecoder::GetUpdateFlavour() const
{
    QORTyxVOUpdateFlavour flavour(static_cast<UpdateFlavour>(m_identifier[1]));
    QOR_ASSERT_TEXT(flavour.GetUpdateFlavour() != UpdateFlavour::NA, "Flavour!=QORTyxVOUpdateFlavour::NA");
    flavour.SetLevelSensitivity(static_cast<std::uint16_t>(m_identifier[2] | m_identifier[3] << 8));
    return flavour;
}

int QORTyxPODecoder::Size() const
{
    return static_cast<int>((m_identifier.size() - kHeaderSize) / kKeySize);
}

_SHAREDSEQUENCE_octet QORTyxPODecoder::GetSequence() const
{
    QOR_ASSERT(m_current < Size());
    return m_identifier.subspan(kHeaderSize + kKeySize * static_cast<std::size_t>(m_current), kKeySize);
}

void QORTyxPODecoder::GoToLast()
{
    if (Size() > 1)
        m_current = Size() - 1;
}
