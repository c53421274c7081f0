#pragma once

#include <cstdint>

class QORTyxRelationMetaData;

/// Says to which part of its path a virtual object is sensitive, and how many path objects count.
class QORTyxVOUpdateFlavour {
public:
    enum class UpdateFlavour { ContextOnly = 0, TargetOnly = 1, TargetInContext = 2, NA = 3, Neutral = 4 };

    QORTyxVOUpdateFlavour(UpdateFlavour flavour = UpdateFlavour::NA)
        : m_flavour(flavour)
    {
    }
    /// From the synchronisation sensitivity of the relation's category.
    explicit QORTyxVOUpdateFlavour(const QORTyxRelationMetaData& metaData);

    /// `NA` while it is not set.
    UpdateFlavour GetUpdateFlavour() const { return m_flavour; }
    /// `NA` breaks the contract.
    void SetUpdateFlavour(UpdateFlavour flavour);
    std::uint16_t GetLevelSensitivity() const { return m_levelSensitivity; }
    void SetLevelSensitivity(std::uint16_t level) { m_levelSensitivity = level; }

    bool operator==(const QORTyxVOUpdateFlavour&) const = default;

private:
    UpdateFlavour m_flavour;
    std::uint16_t m_levelSensitivity = 0;
};
