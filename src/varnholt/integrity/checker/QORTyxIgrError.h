#pragma once

#include "varnholt/platform/errors/QORError.h"

class QORComponentId;

/// A refusal of the integrity check. A check answers with the code of `GetReturn`.
class QORTyxIgrError : public QORError {
    QOR_ERROR_CLASS(QORTyxIgrError, QORError);

public:
    static constexpr const char* Catalog = "QORTyxIgrErrors";

    static constexpr unsigned ProductStructureError = 1;
    static constexpr unsigned RelationFormatError = 2;
    static constexpr unsigned FailingValidityCondition = 3;
    static constexpr unsigned NonReroutedSupportRelation = 4;
    static constexpr unsigned IncorrectConditionSyntax = 5;
    static constexpr unsigned InvalidCheckCondition = 6;
    static constexpr unsigned InheritanceInconsistencyCondition = 7;

    static constexpr const char* IgrGeneralError_001 = "IgrGeneralError_001";
    static constexpr const char* IgrGeneralError_002 = "IgrGeneralError_002";
    static constexpr const char* IgrGeneralError_003 = "IgrGeneralError_003";
    static constexpr const char* IgrGeneralError_GNR = "IgrGeneralError_GNR";

    /// Its messages come from the catalog alone: the table of descriptions is empty.
    static constexpr unsigned errorTableLength = 0;

    QORTyxIgrError(std::string_view key, unsigned id);

    /// Made by its constructors only, not by name.
    static QORBaseUnknown* CreateItself() { return nullptr; }
    QORTyxIgrError& Self() { return *this; }
    QORTyxIgrError& Setup(const char* file, int line)
    {
        QORError::Setup(file, line);
        return *this;
    }

    /// Makes the error the last one and gives its code.
    [[nodiscard]] static HRESULT Refuse(std::string_view key, unsigned id);
    /// The same for a component of the wrong type. The error names its package and type while XML traces are on.
    [[nodiscard]] static HRESULT RefuseType(std::string_view key, const QORComponentId& component);
};
