#pragma once

#include "varnholt/platform/errors/QORAbendInfo.h"

#include <string>
#include <string_view>

/// What the object modeler was handling last, for the report of a process that ends abnormally.
///
/// The setters that take a `const char*` keep the pointer, so pass a text that lives as long as the process, such as a
/// late type's name. They answer false, and change nothing, for a null text.
class QORTYXAbendInfo : public QORAbendInfo {
public:
    enum class Modification { Logged, Undone, Redone, Purged };

    QORTYXAbendInfo();

    void SetSymbolicLinkRemoveIsA(std::string_view type);
    void SetFatherSymbolicLinkRemoveIsA(std::string_view type);

    bool SetSpecRemoveData(const char* type) { return Keep(m_removedFeature, type); }
    bool SetSpecPhyRemoveData(const char* type) { return Keep(m_physicallyRemovedFeature, type); }
    bool SetSpecContRmData(const char* type) { return Keep(m_removedContainer, type); }
    bool SetSpecStreamData(const char* type) { return Keep(m_streamedFeature, type); }
    bool SetNavigInstData(const char* type) { return Keep(m_navigationInstance, type); }
    bool SetSpecTransacData(Modification kind, const char* featureType, const char* containerType);

    std::string Dump() const override;

private:
    static constexpr const char* kUnset = "<unset>";

    static bool Keep(const char*& field, const char* text);

    std::string m_pointedObject;
    std::string m_father;
    const char* m_removedFeature = kUnset;
    const char* m_physicallyRemovedFeature = kUnset;
    const char* m_removedContainer = kUnset;
    const char* m_streamedFeature = kUnset;
    const char* m_modificationKind = kUnset;
    const char* m_modifiedFeature = kUnset;
    const char* m_modifiedContainer = kUnset;
    const char* m_navigationInstance = kUnset;
};

/// The one block of the process.
QORTYXAbendInfo& GetQORTYXAbendInfo();
