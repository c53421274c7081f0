#pragma once

#include "varnholt/platform/object/Result.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <string_view>
#include <vector>

class QORComponentId;
class QORPLMID;
class QORQuvAny;

class QORIxoBaseDumpServices {
public:
    static QORUnicodeString ConvertMasterStampForDump(const QORQuvAny& stamp);
};

/// Texts for people to read. None is ever read back.
class QORIxoDumpServices : public QORIxoBaseDumpServices {
public:
    static QORUnicodeString ConvertIdentifierForDump(const QORPLMID& identifier);
    /// The alias of each element, or its physical identity when it has none.
    static QORUnicodeString ConvertExternalIDForDump(const QORComponentId& component);
};

/// Hears of the steps of loading, saving and checking relations.
class QORIxoSessionTraceDumper {
public:
    virtual ~QORIxoSessionTraceDumper() = default;
    virtual void Trace(std::string_view step, const QORComponentId& component, std::string_view detail = {}) = 0;
};

class QORIxoSessionTraceManager {
public:
    /// Null unless an application has set one.
    static QORIxoSessionTraceDumper* GetDumper();
    /// Not owned.
    static void SetDumper(QORIxoSessionTraceDumper* dumper);
};

/// Tells whether two descriptions of a component's relations agree.
class QORPLMRelationalCheckSumComparator {
public:
    virtual ~QORPLMRelationalCheckSumComparator() = default;
    virtual bool IsSame() = 0;
    virtual void PushUnicodeDump(std::vector<QORUnicodeString>& lines) const = 0;
};

enum class QORVrimFailure { Failed = 1, InvalidArgument = 5 };

/// The result code of a failure: E_FAIL or E_INVALIDARG. They are places for a breakpoint.
[[nodiscard]] HRESULT QORVrimDebugIdFct(QORVrimFailure failure);
[[nodiscard]] HRESULT QORVrimFailedIdFct(QORVrimFailure failure);

class QORPLMIsUnderGWIN {
public:
    /// Tells the trace dumper, if there is one, of every component in memory.
    static void DumpRegisters(std::string_view title);
};

class QORPLMLogCollector {
public:
    /// Marks the component's streams changed.
    [[nodiscard]] static HRESULT DispatchStreamModification(const QORComponentId& component);
};

// Marks for scopes that walk the structure. The structure is always open to its own thread, so they hold nothing.

class [[maybe_unused]] QORPLMExtendedNavigationUnlocker {};

class [[maybe_unused]] QORRelationalBrowseTransaction {
public:
    static QORRelationalBrowseTransaction Start() { return {}; }
};
