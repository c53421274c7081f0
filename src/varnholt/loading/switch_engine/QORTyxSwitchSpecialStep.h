#pragma once

#include "varnholt/platform/collections/QORQuvSharable.h"
#include "varnholt/undo/services/QORTyxSpecialStepHandler.h"

/// For as long as it lives, what is loaded or initialised makes no document dirty.
class QORTyxSwitchSpecialStep : public QORQuvSharable {
public:
    static QORRef<QORTyxSwitchSpecialStep> Create();
    ~QORTyxSwitchSpecialStep() override;

private:
    QORTyxSwitchSpecialStep();

    QORTyxSpecialStepHandlerForSwitchInEditMode m_handler;
};
