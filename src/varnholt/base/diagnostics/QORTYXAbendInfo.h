#pragma once

#include "varnholt/platform/errors/QORAbendInfo.h"

#include <string>
#include <string_view>

/// What the object modeler was handling last, for the report of a process that ends abnormally.
///
/// The two setters of the pointed object and its father copy at most 255 characters and answer 1. The setters that take
/// a `const char*` keep the pointer, so pass a text that lives as long as the process, such as a late type's name; they
/// answer 0, and 1 with nothing changed for a null text (or, for the modification, a kind outside the four).
class QORTYXAbendInfo : public QORAbendInfo {
public:
    enum class Modification { Logged, Undone, Redone, Purged };

    QORTYXAbendInfo();

    int SetSymbolicLinkRemoveIsA(std::string_view type);
    int SetFatherSymbolicLinkRemoveIsA(std::string_view type);

    int SetSpecRemoveData(const char* type) { return Keep(m_removedFeature, type); }
    int SetSpecPhyRemoveData(const char* type) { return Keep(m_physicallyRemovedFeature, type); }
    int SetSpecContRmData(const char* type) { return Keep(m_removedContainer, type); }
    int SetSpecStreamData(const char* type) { return Keep(m_streamedFeature, type); }
    int SetNavigInstData(const char* type) { return Keep(m_navigationInstance, type); }
    int SetSpecTransacData(Modification kind, const char* featureType, const char* containerType);

    std::string Dump() const override;

private:
    static constexpr const char* kUnset = "<unset>";

    static int Keep(const char*& field, const char* text);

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

/// The one block of the process, made on the first call.
QORTYXAbendInfo& GetQORTYXAbendInfo();
/// Hands out the one block of the process, made on the first call, and answers 1.
int GetQORTYXAbendInfo(QORTYXAbendInfo*& block);
